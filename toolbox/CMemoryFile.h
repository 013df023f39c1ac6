#pragma once

#include "toolbox/CGenericFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Toolbox
{

// The binary stream over a growable byte buffer in memory (Part 2.161). The size is the length of the
// buffer and the end of the data for Seek from the end, IsEOF and the bounds of every read; after writes
// it is the allocated length, which can exceed the number of bytes written (Tell at the end of writing).
//
// Reads past the size answer false and change nothing. A write past the size grows the buffer to
// max(Tell + n, 2 x size); growth keeps every byte the buffer held. The access mode is always 3.
//
// Single-value reads and writes are inline and the overrides are final, so that code holding a
// CMemoryFile (rather than a CGenericFile) gets them without a virtual call.
class CMemoryFile : public CGenericFile
{
public:
    // Size 0, no buffer, cursor at 0, access 3, little-endian flag at the machine's order, version 0.
    CMemoryFile();
    ~CMemoryFile() override;

    // Reallocates the buffer to max(n, 2 x size) bytes (capped at 2^32 - 1) and makes that the size,
    // keeping the cursor's offset and every byte held before. False when the memory cannot be had (the
    // file is then unchanged).
    bool Grow(unsigned n);

    // Replaces the contents with a copy of size bytes, makes size the file's size and rewinds. False when
    // size exceeds 2^32 - 1 or the memory cannot be had (the file is then unchanged). Keeps the
    // little-endian flag and version.
    bool Assign(const void* data, std::size_t size);

    unsigned char* GetBuffer() { return m_buffer; }
    const unsigned char* GetBuffer() const { return m_buffer; }
    unsigned GetSize() const { return m_size; }

    // Frees the buffer; size and cursor become 0 and the little-endian flag the machine's order. With no
    // buffer changes nothing. Answers true.
    bool Close() override;

    bool WriteByteOrderMark() override;
    bool ReadByteOrderMark() override;
    bool IsMemoryFile() const override;

    bool ReadDoubleArray(double* values, unsigned count) final { return ReadArray(values, count); }
    bool ReadFloatArray(float* values, unsigned count) final { return ReadArray(values, count); }
    bool ReadIntArray(int* values, unsigned count) final { return ReadArray(values, count); }
    bool ReadUIntArray(unsigned int* values, unsigned count) final { return ReadArray(values, count); }
    bool ReadShortArray(short* values, unsigned count) final { return ReadArray(values, count); }
    bool ReadUShortArray(unsigned short* values, unsigned count) final { return ReadArray(values, count); }
    bool ReadUCharArray(unsigned char* values, unsigned count) final { return ReadArray(values, count); }
    bool ReadCharArray(char* values, unsigned count) final { return ReadArray(values, count); }
    bool ReadBoolArray(bool* values, unsigned count) final;

    bool ReadDouble(double* value) final { return ReadValue(value); }
    bool ReadFloat(float* value) final { return ReadValue(value); }
    bool ReadInt(int* value) final { return ReadValue(value); }
    bool ReadUInt(unsigned int* value) final { return ReadValue(value); }
    bool ReadShort(short* value) final { return ReadValue(value); }
    bool ReadUShort(unsigned short* value) final { return ReadValue(value); }
    bool ReadUChar(unsigned char* value) final { return ReadValue(value); }
    bool ReadChar(char* value) final { return ReadValue(value); }
    bool ReadBool(bool* value) final
    {
        unsigned char byte;
        if (!ReadValue(&byte))
            return false;
        *value = byte != 0;
        return true;
    }

    // Also fails, consuming nothing, when the length exceeds the bytes left.
    bool ReadString(std::string& text) final;

    bool WriteDoubleArray(const double* values, unsigned count) final { return WriteArray(values, count); }
    bool WriteFloatArray(const float* values, unsigned count) final { return WriteArray(values, count); }
    bool WriteIntArray(const int* values, unsigned count) final { return WriteArray(values, count); }
    bool WriteUIntArray(const unsigned int* values, unsigned count) final { return WriteArray(values, count); }
    bool WriteShortArray(const short* values, unsigned count) final { return WriteArray(values, count); }
    bool WriteUShortArray(const unsigned short* values, unsigned count) final
    {
        return WriteArray(values, count);
    }
    bool WriteUCharArray(const unsigned char* values, unsigned count) final { return WriteArray(values, count); }
    bool WriteCharArray(const char* values, unsigned count) final { return WriteArray(values, count); }
    bool WriteBoolArray(const bool* values, unsigned count) final { return WriteArray(values, count); }

    bool WriteDouble(const double* value) final { return WriteValue(value); }
    bool WriteFloat(const float* value) final { return WriteValue(value); }
    bool WriteInt(const int* value) final { return WriteValue(value); }
    bool WriteUInt(const unsigned int* value) final { return WriteValue(value); }
    bool WriteShort(const short* value) final { return WriteValue(value); }
    bool WriteUShort(const unsigned short* value) final { return WriteValue(value); }
    bool WriteUChar(const unsigned char* value) final { return WriteValue(value); }
    bool WriteChar(const char* value) final { return WriteValue(value); }
    bool WriteBool(const bool* value) final { return WriteValue(value); }

    // A position below 0 or above the size fails and leaves the cursor; the size itself is allowed.
    bool Seek(long offset, int origin) override;
    long Tell() const override { return static_cast<long>(m_offset); }
    bool IsEOF() const override { return m_offset >= m_size; }

protected:
    // Makes room for n more bytes at the cursor by the growth rule; false when impossible.
    bool Reserve(std::uint64_t n)
    {
        if (n <= m_size - m_offset)
            return true;
        return GrowTo(m_offset + n);
    }
    // Reallocates to max(n, 2 x size) (capped at 2^32 - 1), keeping every byte held.
    bool GrowTo(std::uint64_t n);
    // Sets the size to n exactly (n may be below the size), keeping min(n, size) bytes.
    bool Resize(unsigned n);

    unsigned char* m_buffer = nullptr;
    unsigned m_size = 0;
    unsigned m_offset = 0; // the cursor, as an offset into the buffer

private:
    template <typename T> static void SwapValue(T* value)
    {
        if constexpr (sizeof(T) == 2)
            SwapBytes16(value);
        else if constexpr (sizeof(T) == 4)
            SwapBytes32(value);
        else if constexpr (sizeof(T) == 8)
            SwapBytes64(value);
    }

    template <typename T> bool ReadValue(T* value)
    {
        if (m_size - m_offset < sizeof(T))
            return false;
        std::memcpy(value, m_buffer + m_offset, sizeof(T));
        if constexpr (sizeof(T) > 1)
        {
            if (SwapNeeded())
                SwapValue(value);
        }
        m_offset += sizeof(T);
        return true;
    }

    template <typename T> bool WriteValue(const T* value)
    {
        if (m_size - m_offset < sizeof(T) && !GrowTo(std::uint64_t(m_offset) + sizeof(T)))
            return false;
        T copy;
        std::memcpy(&copy, value, sizeof(T));
        if constexpr (sizeof(T) > 1)
        {
            if (SwapNeeded())
                SwapValue(&copy);
        }
        std::memcpy(m_buffer + m_offset, &copy, sizeof(T));
        m_offset += sizeof(T);
        return true;
    }

    template <typename T> bool ReadArray(T* values, unsigned count)
    {
        const std::uint64_t n = std::uint64_t(count) * sizeof(T);
        if (n > m_size - m_offset)
            return false;
        if (n == 0)
            return true;
        std::memcpy(values, m_buffer + m_offset, n);
        if constexpr (sizeof(T) > 1)
        {
            if (SwapNeeded())
                SwapBytes(values, sizeof(T), count);
        }
        m_offset += static_cast<unsigned>(n);
        return true;
    }

    template <typename T> bool WriteArray(const T* values, unsigned count)
    {
        const std::uint64_t n = std::uint64_t(count) * sizeof(T);
        if (n == 0)
            return true;
        if (!Reserve(n))
            return false;
        std::memcpy(m_buffer + m_offset, values, n);
        // Swapping in place in the file's own buffer is the one temporary copy of Part 2.161.
        if constexpr (sizeof(T) > 1)
        {
            if (SwapNeeded())
                SwapBytes(m_buffer + m_offset, sizeof(T), count);
        }
        m_offset += static_cast<unsigned>(n);
        return true;
    }
};

} // namespace Toolbox
