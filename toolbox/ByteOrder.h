#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Byte-order functions of Part 2.160: the machine's byte order, byte swapping of 2-, 4- and 8-byte values
// and the byte-order mark 0x04030201 that opens the program's binary files.
namespace Toolbox
{

// The byte-order mark, written in the writer's machine order.
constexpr std::uint32_t kByteOrderMark = 0x04030201u;

// The machine's byte order (a compile-time constant).
constexpr bool IsBigEndianMachine() { return std::endian::native == std::endian::big; }
constexpr bool IsLittleEndianMachine() { return std::endian::native == std::endian::little; }

// Reverse the bytes of one value in place (the pointer need not be aligned).
inline void SwapBytes16(void* value)
{
    std::uint16_t v;
    std::memcpy(&v, value, 2);
    v = static_cast<std::uint16_t>((v >> 8) | (v << 8));
    std::memcpy(value, &v, 2);
}
inline void SwapBytes32(void* value)
{
    std::uint32_t v;
    std::memcpy(&v, value, 4);
    v = __builtin_bswap32(v);
    std::memcpy(value, &v, 4);
}
inline void SwapBytes64(void* value)
{
    std::uint64_t v;
    std::memcpy(&v, value, 8);
    v = __builtin_bswap64(v);
    std::memcpy(value, &v, 8);
}

// Array forms: reverse the bytes of every one of count elements in place.
void SwapBytes16(void* values, std::size_t count);
void SwapBytes32(void* values, std::size_t count);
void SwapBytes64(void* values, std::size_t count);

// Swaps count elements of elementSize bytes (1, 2, 4 or 8; 1 changes nothing) in place.
void SwapBytes(void* values, std::size_t elementSize, std::size_t count);

// Writes the mark in machine order to a run-time file; true when 4 bytes went out.
bool WriteByteOrderMark(std::FILE* file);
// Stores the mark in machine order at address (4 bytes); answers true.
bool WriteByteOrderMark(void* address);

// Reads 4 bytes from a run-time file; when firstByteIsFour is given, stores whether the first byte is 4
// (the data is big-endian). Answers whether 4 bytes were read.
bool ReadByteOrderMark(std::FILE* file, bool* firstByteIsFour = nullptr);
// Examines the 4 bytes at address the same way; answers true.
bool ReadByteOrderMark(const void* address, bool* firstByteIsFour = nullptr);

// Returns its argument unchanged: values passed through it travel and are stored in machine order.
constexpr int NativeOrder(int value) { return value; }

} // namespace Toolbox
