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
    return Compress(source, level, KeepGoing());
}

bool CCompressedBuffer::Compress(CMemoryFile& source, int level, const KeepGoing& keepGoing)
{
    level = std::clamp(level, -1, 9);
    const long tell = source.Tell();
    const std::uint64_t n = tell > 0 ? static_cast<std::uint64_t>(tell) : 0;
    // The bound n + n/10 + 12, never below zlib's own bound.
    const std::uint64_t bound =
        std::max<std::uint64_t>(n + n / 10 + 12, compressBound(static_cast<uLong>(n)));
    if (n > static_cast<std::uint64_t>(INT_MAX) || bound > static_cast<std::uint64_t>(UINT_MAX) ||
        !GrowTo(bound) || !Deflate(source.GetBuffer(), n, bound, level, keepGoing))
    {
        Close();
        m_compressedSize = 0;
        m_rawSize = 0;
        return false;
    }
    m_rawSize = static_cast<int>(n);
    Seek(m_compressedSize, kSeekSet);
    return true;
}

bool CCompressedBuffer::Deflate(const unsigned char* input, std::uint64_t n, std::uint64_t bound, int level,
                                const KeepGoing& keepGoing)
{
    // Slices small enough that a stop is seen within a fraction of a second.
    constexpr std::uint64_t kSlice = 4u << 20;
    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK)
        return false;
    static unsigned char empty = 0;
    stream.next_in = n > 0 ? const_cast<unsigned char*>(input) : &empty;
    stream.next_out = m_buffer;
    stream.avail_out = static_cast<uInt>(bound);
    std::uint64_t done = 0;
    int result = Z_OK;
    while (result == Z_OK)
    {
        if (keepGoing && !keepGoing(static_cast<long long>(done), static_cast<long long>(n)))
            break;
        const std::uint64_t slice = std::min(kSlice, n - done);
        stream.avail_in = static_cast<uInt>(slice);
        done += slice;
        result = deflate(&stream, done == n ? Z_FINISH : Z_NO_FLUSH);
        // The output has room for every byte (the bound), so a slice is always taken whole.
        if (result == Z_OK && stream.avail_in != 0)
            result = Z_BUF_ERROR;
    }
    const bool finished = result == Z_STREAM_END && stream.total_out <= INT_MAX;
    m_compressedSize = finished ? static_cast<int>(stream.total_out) : 0;
    deflateEnd(&stream);
    return finished;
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
