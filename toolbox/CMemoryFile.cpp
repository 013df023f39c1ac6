/*
 * Keeps a binary stream in one heap buffer, with m_offset as the cursor and m_size as both the
 * allocated length and the end of the data. Growth runs from Grow or a write to GrowTo, which
 * picks the new size, and on to Resize, which reallocates. The members change only once the memory
 * is there. The cursor is kept at or below m_size, so the bounds checks can subtract the two
 * unsigned values without wrapping.
 */
#include "toolbox/CMemoryFile.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Toolbox
{

namespace
{
constexpr std::uint64_t kMaxSize = std::numeric_limits<unsigned>::max();
} // namespace

CMemoryFile::CMemoryFile()
{
    m_access = kAccessReadWrite;
}

CMemoryFile::~CMemoryFile()
{
    delete[] m_buffer;
}

bool CMemoryFile::GrowTo(std::uint64_t n)
{
    // Computed in 64 bits, so doubling cannot wrap. At size 100, a need of 130 gives 200 and a
    // need of 250 gives 250. Doubling keeps a long run of small writes from reallocating each
    // time.
    const std::uint64_t target = std::min(std::max(n, 2 * std::uint64_t(m_size)), kMaxSize);
    if (target < n)
        return false; // more than 2^32 - 1 bytes
    return Resize(static_cast<unsigned>(target));
}

bool CMemoryFile::Resize(unsigned n)
{
    if (n == m_size && m_buffer)
        return true;
    unsigned char* buffer = nullptr;
    if (n > 0)
    {
        buffer = new (std::nothrow) unsigned char[n];
        if (!buffer)
            return false;
    }
    // Keep every byte held so far, not only those before the cursor: a buffer filled and then rewound
    // must not lose its tail when it grows.
    const unsigned keep = std::min(n, m_size);
    if (keep > 0)
        std::memcpy(buffer, m_buffer, keep);
    delete[] m_buffer;
    m_buffer = buffer;
    m_size = n;
    // After a shrink the cursor may lie past the new end and is pulled back to it.
    m_offset = std::min(m_offset, m_size);
    return true;
}

bool CMemoryFile::Grow(unsigned n)
{
    return GrowTo(n);
}

bool CMemoryFile::Assign(const void* data, std::size_t size)
{
    if (size > kMaxSize)
        return false;
    unsigned char* buffer = nullptr;
    if (size > 0)
    {
        buffer = new (std::nothrow) unsigned char[size];
        if (!buffer)
            return false;
        std::memcpy(buffer, data, size);
    }
    // Freed only after the copy, so data may point into this file's own buffer.
    delete[] m_buffer;
    m_buffer = buffer;
    m_size = static_cast<unsigned>(size);
    m_offset = 0;
    return true;
}

bool CMemoryFile::Close()
{
    if (!m_buffer)
        return true;
    delete[] m_buffer;
    m_buffer = nullptr;
    m_size = 0;
    m_offset = 0;
    // The machine's order (as for Toolbox::CFile): a reused file writes and reads its own order.
    m_littleEndian = IsLittleEndianMachine();
    return true;
}

bool CMemoryFile::WriteByteOrderMark()
{
    if (!Reserve(4))
        return false;
    m_littleEndian = IsLittleEndianMachine();
    ::Toolbox::WriteByteOrderMark(static_cast<void*>(m_buffer + m_offset));
    m_offset += 4;
    return true;
}

bool CMemoryFile::ReadByteOrderMark()
{
    if (m_size - m_offset < 4)
        return false;
    // Only the first of the four bytes decides: 4 clears the little-endian flag, any other value
    // sets it.
    m_littleEndian = m_buffer[m_offset] != 4;
    m_offset += 4;
    return true;
}

bool CMemoryFile::IsMemoryFile() const
{
    return true;
}

bool CMemoryFile::ReadBoolArray(bool* values, unsigned count)
{
    if (!ReadArray(reinterpret_cast<unsigned char*>(values), count))
        return false;
    // The file may hold any byte value, but a bool must be 0 or 1, so the bytes are normalised
    // before anyone reads them as bool.
    auto* bytes = reinterpret_cast<unsigned char*>(values);
    for (unsigned i = 0; i < count; ++i)
        bytes[i] = bytes[i] != 0 ? 1 : 0;
    return true;
}

bool CMemoryFile::ReadString(std::string& text)
{
    // ReadValue moves the cursor past the length, so a rejected length has to put it back here.
    const unsigned start = m_offset;
    unsigned length = 0;
    if (!ReadValue(&length))
        return false;
    if (length == 0)
    {
        text.clear();
        return true;
    }
    if (length > kMaxStringLength || length > m_size - m_offset)
    {
        m_offset = start;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(m_buffer + m_offset), length);
    m_offset += length;
    return true;
}

bool CMemoryFile::Seek(long offset, int origin)
{
    // Wider than the unsigned cursor, so a negative result shows up as such. With size 10, an
    // offset of -4 from the end gives 6.
    long long position;
    switch (origin)
    {
    case kSeekSet:
        position = offset;
        break;
    case kSeekCur:
        position = static_cast<long long>(offset) + m_offset;
        break;
    case kSeekEnd:
        position = static_cast<long long>(offset) + m_size;
        break;
    default:
        return false;
    }
    if (position < 0 || position > static_cast<long long>(m_size))
        return false;
    m_offset = static_cast<unsigned>(position);
    return true;
}

} // namespace Toolbox
