// Reads arbitrary bytes as a morph sequence. A failed read must leave both lists empty; a successful
// one must hold only frames whose points the bytes could carry.

#include "editor/CMorphSequence.h"

#include "toolbox/CMemoryFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(true);
    if (!file.Assign(data, size))
        return 0;
    CMorphSequence sequence;
    const bool read = sequence.Read(file);
    long points = 0;
    for (int list = 0; list < 2; ++list)
        for (int k = 0; k < sequence.GetFrameCount(list); ++k)
            points += sequence.GetFrame(list, k).points.GetCount();
    if (!read && (sequence.GetFrameCount(0) != 0 || sequence.GetFrameCount(1) != 0))
        std::abort();
    if (read && static_cast<std::size_t>(points) * 12 > size)
        std::abort();
    sequence.Fits(3, 3);
    return 0;
}
