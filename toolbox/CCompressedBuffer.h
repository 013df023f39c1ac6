#pragma once

#include "toolbox/CMemoryFile.h"

#include <cstdint>
#include <functional>

namespace Toolbox
{

// A memory file whose buffer holds zlib-compressed data with its compressed and raw sizes.
// Stored record (WriteTo / ReadFrom), in the byte order of the stream written to: int32 compressed size
// n, int32 raw size, n bytes of zlib data (RFC 1950) as produced by compress2.
class CCompressedBuffer : public CMemoryFile
{
public:
    // zlib's largest expansion ratio (deflate cannot exceed about 1032:1); Uncompress rejects a raw size
    // above this many times the compressed size plus a margin, before allocating.
    static constexpr long long kMaxExpansion = 1032;

    // An empty memory file with both sizes 0.
    CCompressedBuffer();
    ~CCompressedBuffer() override;

    // Compresses the bytes from the start of source's buffer to its cursor with the level clamped to
    // -1..9. On success the compressed data starts the own buffer, the cursor is at its end and the sizes
    // are set; on a zlib error the own buffer is freed (Close) and the answer is false.
    bool Compress(CMemoryFile& source, int level);
    // Compress that asks keepGoing(bytes done, bytes in all) between slices of a few megabytes, so that a
    // big payload can be stopped: a false answer ends it like a zlib error (own buffer freed, false).
    // The bytes are those of Compress.
    using KeepGoing = std::function<bool(long long done, long long total)>;
    bool Compress(CMemoryFile& source, int level, const KeepGoing& keepGoing);

    // Decompresses into target: grows it to max(raw size, 2 x its size), decompresses to its start and
    // rewinds it. False (target keeps its grown buffer and cursor) on corrupt data, on sizes that do not
    // fit the own buffer, or when zlib's output length differs from the raw size.
    bool Uncompress(CMemoryFile& target);

    // WriteInt of both sizes, WriteUCharArray of the compressed bytes; true when all three succeeded.
    bool WriteTo(CGenericFile& stream);

    // ReadInt of both sizes, then the compressed bytes into the start of the own buffer; the cursor is not
    // moved. Fails on a failed read, a negative size, or a compressed size beyond the bytes left in stream
    // (when stream can tell) - before allocating.
    bool ReadFrom(CGenericFile& stream);

    int GetCompressedSize() const { return m_compressedSize; }
    int GetRawSize() const { return m_rawSize; }

private:
    // Deflates n bytes of input into the own buffer of bound bytes; sets the compressed size. False on a
    // zlib error or when keepGoing answered false.
    bool Deflate(const unsigned char* input, std::uint64_t n, std::uint64_t bound, int level,
                 const KeepGoing& keepGoing);

    int m_compressedSize = 0;
    int m_rawSize = 0;
};

} // namespace Toolbox
