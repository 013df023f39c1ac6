#include "toolbox/CCompressedBuffer.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace Toolbox
{

namespace
{

// Sizes that a compressed record can have: both non-negative, and a raw size that zlib could produce from
// the compressed size (deflate expands at most about 1032:1; the margin covers tiny streams).
bool PlausibleSizes(long long compressedSize, long long rawSize)
{
    if (compressedSize < 0 || rawSize < 0)
        return false;
    return rawSize <= compressedSize * CCompressedBuffer::kMaxExpansion + 64;
}

} // namespace

CCompressedBuffer::CCompressedBuffer() = default;

CCompressedBuffer::~CCompressedBuffer() = default;

bool CCompressedBuffer::Compress(CMemoryFile& source, int level)
{
    level = std::clamp(level, -1, 9);
    const long tell = source.Tell();
    const std::uint64_t n = tell > 0 ? static_cast<std::uint64_t>(tell) : 0;
    // The bound of Part 2.161, never below zlib's own bound.
    const std::uint64_t bound = std::max<std::uint64_t>(n + n / 10 + 12, compressBound(static_cast<uLong>(n)));
    if (n > static_cast<std::uint64_t>(INT_MAX) || bound > static_cast<std::uint64_t>(UINT_MAX) ||
        !GrowTo(bound))
    {
        Close();
        m_compressedSize = 0;
        m_rawSize = 0;
        return false;
    }
    static const unsigned char kEmpty = 0;
    const unsigned char* input = n > 0 ? source.GetBuffer() : &kEmpty;
    uLongf outputLength = static_cast<uLongf>(bound);
    const int result = compress2(m_buffer, &outputLength, input, static_cast<uLong>(n), level);
    if (result != Z_OK || outputLength > INT_MAX)
    {
        Close();
        m_compressedSize = 0;
        m_rawSize = 0;
        return false;
    }
    m_compressedSize = static_cast<int>(outputLength);
    m_rawSize = static_cast<int>(n);
    Seek(m_compressedSize, kSeekSet);
    return true;
}

bool CCompressedBuffer::Uncompress(CMemoryFile& target)
{
    if (!PlausibleSizes(m_compressedSize, m_rawSize))
        return false;
    if (m_compressedSize == 0 || static_cast<unsigned>(m_compressedSize) > m_size)
        return false;
    if (!target.Grow(static_cast<unsigned>(m_rawSize)))
        return false;
    unsigned char scratch = 0;
    unsigned char* output = m_rawSize > 0 ? target.GetBuffer() : &scratch;
    uLongf outputLength = static_cast<uLongf>(m_rawSize);
    const int result = uncompress(output, &outputLength, m_buffer, static_cast<uLong>(m_compressedSize));
    // Every byte of the raw size must have been produced; a shorter stream would leave an uninitialised
    // tail in the target.
    if (result != Z_OK || outputLength != static_cast<uLongf>(m_rawSize))
        return false;
    target.Seek(0, kSeekSet);
    return true;
}

bool CCompressedBuffer::WriteTo(CGenericFile& stream)
{
    if (m_compressedSize < 0 || static_cast<unsigned>(m_compressedSize) > m_size)
        return false;
    const int compressedSize = m_compressedSize;
    const int rawSize = m_rawSize;
    return stream.WriteInt(&compressedSize) && stream.WriteInt(&rawSize) &&
           stream.WriteUCharArray(m_buffer, static_cast<unsigned>(compressedSize));
}

bool CCompressedBuffer::ReadFrom(CGenericFile& stream)
{
    int compressedSize = 0;
    int rawSize = 0;
    m_compressedSize = 0;
    m_rawSize = 0;
    if (!stream.ReadInt(&compressedSize) || !stream.ReadInt(&rawSize))
        return false;
    if (!PlausibleSizes(compressedSize, rawSize))
        return false;
    // Never allocate for bytes that the stream cannot hold.
    const long remaining = stream.GetRemaining();
    if (remaining >= 0 && static_cast<long long>(compressedSize) > remaining)
        return false;
    if (!Grow(static_cast<unsigned>(compressedSize)))
        return false;
    if (!stream.ReadUCharArray(m_buffer, static_cast<unsigned>(compressedSize)))
        return false;
    m_compressedSize = compressedSize;
    m_rawSize = rawSize;
    return true;
}

} // namespace Toolbox
