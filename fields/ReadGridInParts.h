#pragma once

#include "fields/RunInParts.h"
#include "fields/SparseGridHash.h"
#include "toolbox/CMemoryFile.h"

#include <vector>

// Reads a grid stream with its default into grid, as grid.Read(file) does, with the blocks decoded on up to
// threadCount threads (0: one per core): the calling thread reads the stream's block records a few thousand
// at a time into buffers it reuses, one per thread, the threads decode each buffer into a grid of its own,
// and those grids' blocks then join grid (on one thread, the calling thread decodes them between reads). A
// stream whose block indices do not rise (a repeated index replaces the earlier block), or one too small to
// share out, is read by grid.Read itself. The same grid and the same answer; grid is left as it was when the
// stream fails (emptied when the memory for its table cannot be had). poll (may be null) is asked on the
// calling thread between the pieces; a stop answer ends the read with false, grid as it was. Throws
// std::bad_alloc when memory runs out.
template <typename T>
bool ReadGridInParts(Toolbox::CGenericFile& file, SparseGridHashWithDefault<T>& grid, int threadCount,
                     CProgressPoll* poll = nullptr)
{
    constexpr int kHeaderBytes = 36; // sizes and corners, then the block count
    constexpr long kBlockBytes = 4 + 64 * SparseGridCellStream<T>::kStreamBytes + 64;
    constexpr int kPieceBlocks = 2048;
    const long start = file.Tell();
    const auto readWhole = [&]
    { return file.Seek(start, Toolbox::CGenericFile::kSeekSet) && grid.Read(file); };
    char header[kHeaderBytes];
    int count = 0;
    if (start < 0 || !file.ReadCharArray(header, kHeaderBytes) || !file.ReadInt(&count))
        return readWhole();
    const long remaining = file.GetRemaining();
    const int threads = ResolveThreadCount(threadCount);
    if (count < 2 * kPieceBlocks || remaining < 0 || count > remaining / kBlockBytes)
        return readWhole();
    // Each piece as a grid stream of its own: the header with the piece's block count, then its records.
    std::vector<Toolbox::CMemoryFile> buffers(static_cast<std::size_t>(threads));
    for (Toolbox::CMemoryFile& buffer : buffers)
    {
        buffer.SetLittleEndian(file.IsLittleEndian());
        if (!buffer.Grow(static_cast<unsigned>(kHeaderBytes + 4 + kPieceBlocks * kBlockBytes)))
            throw std::bad_alloc();
    }
    std::vector<SparseGridHash<T>> decoded;
    decoded.reserve(static_cast<std::size_t>((count + kPieceBlocks - 1) / kPieceBlocks));
    int previous = -1;
    for (int first = 0; first < count; first += threads * kPieceBlocks)
    {
        const int pieces = std::min(threads, (count - first + kPieceBlocks - 1) / kPieceBlocks);
        for (int p = 0; p < pieces; ++p)
        {
            Toolbox::CMemoryFile& buffer = buffers[static_cast<std::size_t>(p)];
            const int blocks = std::min(kPieceBlocks, count - first - p * kPieceBlocks);
            if (!buffer.Seek(0, Toolbox::CGenericFile::kSeekSet) ||
                !buffer.WriteCharArray(header, kHeaderBytes) || !buffer.WriteInt(&blocks) ||
                !file.ReadCharArray(reinterpret_cast<char*>(buffer.GetBuffer()) + kHeaderBytes + 4,
                                    static_cast<unsigned>(blocks * kBlockBytes)))
                return readWhole();
            for (int b = 0; b < blocks; ++b)
            {
                int index = 0;
                if (!buffer.Seek(kHeaderBytes + 4 + b * kBlockBytes, Toolbox::CGenericFile::kSeekSet) ||
                    !buffer.ReadInt(&index) || index <= previous)
                    return readWhole();
                previous = index;
            }
            buffer.Seek(0, Toolbox::CGenericFile::kSeekSet);
        }
        const std::size_t base = decoded.size();
        decoded.resize(base + static_cast<std::size_t>(pieces));
        std::vector<char> read(static_cast<std::size_t>(pieces), 0);
        if (!RunInParts(pieces, threadCount, poll,
                        [&](int p, const CPartsGoOn&)
                        {
                            const auto i = static_cast<std::size_t>(p);
                            read[i] = decoded[base + i].Read(buffers[i]);
                        }))
            return false;
        for (const char done : read)
            if (!done)
                return false;
    }
    if (!grid.Allocate(decoded[0].GetSizeX(), decoded[0].GetSizeY(), decoded[0].GetSizeZ()))
        return false;
    grid.SetCorners(decoded[0].GetLower(), decoded[0].GetUpper());
    for (SparseGridHash<T>& piece : decoded)
        grid.AdoptBlocks(piece);
    // The default after the blocks; a stream that ends before it still reads, as in Read.
    T value{};
    if (SparseGridCellStream<T>::Read(file, &value, 1))
        grid.SetDefault(value);
    return true;
}

// Passes over a grid stream with its default (as SparseGridHashWithDefault<T> writes it) without reading its
// blocks: lattice becomes an empty grid of the stream's size and corners. False when the stream ends early
// or states more blocks than it holds.
template <typename T> bool PassOverGridStream(Toolbox::CGenericFile& file, SparseGridHash<T>& lattice)
{
    int size[3], count = 0;
    float lower[3], upper[3];
    if (!file.ReadIntArray(size, 3) || !file.ReadFloatArray(lower, 3) || !file.ReadFloatArray(upper, 3) ||
        !file.ReadInt(&count) || count < 0)
        return false;
    constexpr long kBlockBytes = 4 + 64 * SparseGridCellStream<T>::kStreamBytes + 64;
    const long remaining = file.GetRemaining();
    if (remaining < 0 || count > remaining / kBlockBytes)
        return false;
    const long skipped = std::min(remaining, count * kBlockBytes + SparseGridCellStream<T>::kStreamBytes);
    for (int k = 0; k < 3; ++k)
        if (size[k] < 0 || size[k] > SparseGridHash<T>::kMaxSize)
            return false;
    if (!lattice.Allocate(size[0], size[1], size[2]) || !file.Seek(skipped, Toolbox::CGenericFile::kSeekCur))
        return false;
    lattice.SetCorners(lower, upper);
    return true;
}
