/*
 * Names the part files of a spanning blob and works out how many whole steps fit into one part.
 */
#include "blobs/SpanningPartPath.h"

#include <cstdio>

std::string SpanningPartPath(const std::string& path, int index)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    char number[16];
    // Two digits are a minimum: index 7 gives "07." and index 100 gives "100.".
    std::snprintf(number, sizeof(number), "%02d.", index);
    return path.substr(0, nameStart) + number + path.substr(nameStart);
}

int SpanningStepsPerPart(int items, std::uint32_t itemSize)
{
    constexpr std::uint64_t kPartBytes = 1ull << 31;
    // Multiplied in 64 bits, as the product can exceed 32; a negative item count is treated as 0.
    const std::uint64_t stepBytes = std::uint64_t(items < 0 ? 0 : items) * itemSize;
    if (stepBytes == 0 || stepBytes > kPartBytes)
        return 0;
    // 1000 items of 12 bytes give 2147483648 / 12000 = 178956 steps. The cap matters for 1-byte
    // steps, where 2^31 would not fit an int.
    return int(std::min<std::uint64_t>(kPartBytes / stepBytes, 0x7fffffff));
}
