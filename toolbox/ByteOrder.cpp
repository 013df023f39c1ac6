/*
 * Reverses the bytes of array elements in place and writes or examines the byte-order mark.
 * Elements pass through a local by memcpy, so the array need not be aligned. The mark is stored as
 * a machine-order integer, so its first byte is 4 from a big-endian writer and 1 from a
 * little-endian one, and the readers look at that byte alone.
 */
#include "toolbox/ByteOrder.h"

namespace Toolbox
{

void SwapBytes16(void* values, std::size_t count)
{
    auto* p = static_cast<unsigned char*>(values);
    for (std::size_t i = 0; i < count; ++i, p += 2)
    {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        // The shifts work on an int, so the cast drops the excess: 0x1234 gives 0x123412, then
        // 0x3412.
        v = static_cast<std::uint16_t>((v >> 8) | (v << 8));
        std::memcpy(p, &v, 2);
    }
}

void SwapBytes32(void* values, std::size_t count)
{
    auto* p = static_cast<unsigned char*>(values);
    for (std::size_t i = 0; i < count; ++i, p += 4)
    {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        v = __builtin_bswap32(v);
        std::memcpy(p, &v, 4);
    }
}

void SwapBytes64(void* values, std::size_t count)
{
    auto* p = static_cast<unsigned char*>(values);
    for (std::size_t i = 0; i < count; ++i, p += 8)
    {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        v = __builtin_bswap64(v);
        std::memcpy(p, &v, 8);
    }
}

void SwapBytes(void* values, std::size_t elementSize, std::size_t count)
{
    switch (elementSize)
    {
    case 2:
        SwapBytes16(values, count);
        break;
    case 4:
        SwapBytes32(values, count);
        break;
    case 8:
        SwapBytes64(values, count);
        break;
    // Single bytes have no order to reverse; other sizes are left unchanged without a report.
    default:
        break;
    }
}

bool WriteByteOrderMark(std::FILE* file)
{
    if (!file)
        return false;
    const std::uint32_t mark = kByteOrderMark;
    return std::fwrite(&mark, 4, 1, file) == 1;
}

bool WriteByteOrderMark(void* address)
{
    const std::uint32_t mark = kByteOrderMark;
    std::memcpy(address, &mark, 4);
    return true;
}

bool ReadByteOrderMark(std::FILE* file, bool* firstByteIsFour)
{
    if (!file)
        return false;
    unsigned char bytes[4];
    // A short read returns before firstByteIsFour is written, so the caller's value stays as it
    // was.
    if (std::fread(bytes, 1, 4, file) != 4)
        return false;
    if (firstByteIsFour)
        *firstByteIsFour = bytes[0] == 4;
    return true;
}

bool ReadByteOrderMark(const void* address, bool* firstByteIsFour)
{
    if (firstByteIsFour)
        *firstByteIsFour = static_cast<const unsigned char*>(address)[0] == 4;
    return true;
}

} // namespace Toolbox
