#pragma once

#include "fields/BlockChunks.h"
#include "fields/SparseGridCell.h"
#include "toolbox/CGenericFile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// A sparse 3-D lattice of values of type T kept in blocks of 4 x 4 x 4 cells that are created on first
// write. Node (i, j, k) lies at lower + (i, j, k) * (upper - lower) / (size - 1).
//
// Blocks are addressed by block index ((z >> 2) * by + (y >> 2)) * bx + (x >> 2) through a paged table:
// pages of kPageBlocks block pointers are made only where a block exists, so a large, empty lattice costs
// one pointer per page. Each block holds 64 values and 64 flag bytes in cell order
// (x & 3) | (y & 3) << 2 | (z & 3) << 4. Flag bit 0 (kSetFlag) marks a cell written through GetRef;
// bit 2 (kExcludeFlag) is carried for surface extraction and never set here.
//
// A grid is used by one thread at a time.
template <typename T> class SparseGridHash
{
public:
    static constexpr int kMaxSize = 2048;
    static constexpr std::uint8_t kSetFlag = 1;
    static constexpr std::uint8_t kExcludeFlag = 4;

    struct Block
    {
        T values[64]{};
        std::uint8_t flags[64]{};
    };

    SparseGridHash() = default;
    SparseGridHash(const SparseGridHash& other) { CopyFrom(other); }
    SparseGridHash& operator=(const SparseGridHash& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    virtual ~SparseGridHash() { Free(); }

    // The stored value when the node's block exists (set or not), else a shared zero value.
    // Precondition: 0 <= x < nx, 0 <= y < ny, 0 <= z < nz.
    virtual const T& Get(int x, int y, int z) const
    {
        const Block* block = FindBlock(x, y, z);
        return block ? block->values[CellIndex(x, y, z)] : Zero();
    }

    // Creates the node's block when absent, sets the node's flag and answers its value. Throws
    // std::bad_alloc when a block cannot be had. Precondition as Get.
    virtual T& GetRef(int x, int y, int z)
    {
        Block* block = MakeBlock(BlockIndex(x, y, z));
        const int cell = CellIndex(x, y, z);
        block->flags[cell] |= kSetFlag;
        return block->values[cell];
    }

    // Creates the block of the given index (as ForEachBlock gives it, of a grid of this size) when absent;
    // its flags and values stay as they are. Throws std::bad_alloc when a block cannot be had. Grids whose
    // blocks are all made beforehand may then be written through GetRef on several threads at once, one
    // thread per block.
    void MakeBlockOfIndex(long long index) { MakeBlock(index); }

    // The index of the block holding node (x, y, z) and the node's cell in it; GetRefAt(BlockIndexOf(x, y, z),
    // CellOf(x, y, z)) is GetRef(x, y, z): grids of one lattice find a node's block and cell once for all.
    long long BlockIndexOf(int x, int y, int z) const { return BlockIndex(x, y, z); }
    static int CellOf(int x, int y, int z) { return CellIndex(x, y, z); }
    T& GetRefAt(long long index, int cell)
    {
        Block* block = MakeBlock(index);
        block->flags[cell] |= kSetFlag;
        return block->values[cell];
    }

    // Node (x, y, z) of a cell of the block of the given index (an edge block's cells may lie beyond the
    // lattice: CellsInside).
    void NodeOf(long long index, int cell, int& x, int& y, int& z) const
    {
        x = static_cast<int>(index % m_blocks[0]) * 4 + (cell & 3);
        y = static_cast<int>((index / m_blocks[0]) % m_blocks[1]) * 4 + ((cell >> 2) & 3);
        z = static_cast<int>(index / (static_cast<long long>(m_blocks[0]) * m_blocks[1])) * 4 + (cell >> 4);
    }
    // The cells of the block of the given index that lie inside the lattice, as a mask over the cell order.
    std::uint64_t CellsInside(long long index) const
    {
        std::uint64_t mask = 0;
        for (int cell = 0; cell < 64; ++cell)
        {
            int x = 0, y = 0, z = 0;
            NodeOf(index, cell, x, y, z);
            if (x < m_size[0] && y < m_size[1] && z < m_size[2])
                mask |= std::uint64_t{1} << cell;
        }
        return mask;
    }

    // The block of the given index (as ForEachBlock gives it), or null when absent: a walk over the cells of
    // a block reads and writes several grids of one lattice without a lookup per cell. Writing a cell's value
    // through it leaves its flag alone.
    const Block* FindBlockOfIndex(long long index) const
    {
        Block* const* page = m_pages[static_cast<std::size_t>(index >> kPageShift)];
        return page ? page[index & (kPageBlocks - 1)] : nullptr;
    }
    Block* FindBlockOfIndex(long long index)
    {
        return const_cast<Block*>(std::as_const(*this).FindBlockOfIndex(index));
    }

    // Reads a grid stream (size, corners, block count, blocks). Sizes above kMaxSize or below 0, block
    // indexes outside the table, more blocks than the table or than the bytes left in the stream fail.
    // On failure the grid is left as it was.
    virtual bool Read(Toolbox::CGenericFile& file)
    {
        SparseGridHash incoming;
        if (!incoming.ReadStream(file))
            return false;
        Swap(incoming);
        return true;
    }

    // Writes the grid stream: only present blocks, in increasing block index.
    bool Write(Toolbox::CGenericFile& file) const { return WriteWhile(file, nullptr); }
    // Write asking goOn (when given) before every block: its first false answer ends the writing, the
    // record cut short, and the answer is false.
    virtual bool WriteWhile(Toolbox::CGenericFile& file, const std::function<bool()>* goOn) const
    {
        return WriteStream(file, goOn);
    }

    // The copy of other (its size, blocks and corners; a default is not the base's), asking goOn before
    // every block: its first false answer ends the copy, which then holds the blocks copied so far, and the
    // answer is false.
    template <typename GoOn> bool CopyFromWhile(const SparseGridHash& other, GoOn&& goOn)
    {
        Allocate(other.m_size[0], other.m_size[1], other.m_size[2]);
        SetCorners(other.m_lower, other.m_upper);
        bool going = true;
        other.ForEachBlock(
            [&](long long index, const Block& block)
            {
                if (going && (going = goOn()))
                    *MakeBlock(index) = block;
            });
        return going;
    }

    // Drops every block; then clamps each count to 0..kMaxSize and makes an empty table. The corners are
    // zero after it. False (grid left empty) when the table cannot be had.
    bool Allocate(int nx, int ny, int nz)
    {
        Free();
        m_size[0] = std::clamp(nx, 0, kMaxSize);
        m_size[1] = std::clamp(ny, 0, kMaxSize);
        m_size[2] = std::clamp(nz, 0, kMaxSize);
        for (int k = 0; k < 3; ++k)
            m_blocks[k] = (m_size[k] >> 2) + ((m_size[k] & 3) ? 1 : 0);
        const long long count = GetBlockTableSize();
        if (count == 0)
            return true;
        try
        {
            m_pages.assign(static_cast<std::size_t>((count + kPageBlocks - 1) / kPageBlocks), nullptr);
        }
        catch (const std::bad_alloc&)
        {
            Free();
            return false;
        }
        return true;
    }

    // Deletes every block and the table; sizes, block counts and corners become zero.
    void Free()
    {
        for (Block** page : m_pages)
            delete[] page;
        std::vector<Block**>().swap(m_pages);
        std::vector<Chunk>().swap(m_chunks);
        m_chunkLeft = 0;
        m_blockCount = 0;
        for (int k = 0; k < 3; ++k)
            m_size[k] = m_blocks[k] = 0;
        for (int k = 0; k < 3; ++k)
            m_lower[k] = m_upper[k] = 0.0f;
    }

    int GetSizeX() const { return m_size[0]; }
    int GetSizeY() const { return m_size[1]; }
    int GetSizeZ() const { return m_size[2]; }
    int GetSize(int axis) const { return m_size[axis]; }
    int GetBlocks(int axis) const { return m_blocks[axis]; }
    long long GetBlockTableSize() const
    {
        return static_cast<long long>(m_blocks[0]) * m_blocks[1] * m_blocks[2];
    }

    // World positions of node (0, 0, 0) and node (nx - 1, ny - 1, nz - 1).
    void SetCorners(const float lower[3], const float upper[3])
    {
        std::copy(lower, lower + 3, m_lower);
        std::copy(upper, upper + 3, m_upper);
    }
    const float* GetLower() const { return m_lower; }
    const float* GetUpper() const { return m_upper; }

    // The node's flag byte; 0 when its block is absent. Precondition as Get.
    std::uint8_t GetFlags(int x, int y, int z) const
    {
        const Block* block = FindBlock(x, y, z);
        return block ? block->flags[CellIndex(x, y, z)] : 0;
    }
    bool IsSet(int x, int y, int z) const { return (GetFlags(x, y, z) & kSetFlag) != 0; }
    // Whether the block holding the node exists. Precondition as Get.
    bool IsBlockPresent(int x, int y, int z) const { return FindBlock(x, y, z) != nullptr; }
    // Clears the node's set flag where its block exists (the value stays). Precondition as Get.
    void ClearSet(int x, int y, int z)
    {
        if (Block* block = const_cast<Block*>(FindBlock(x, y, z)))
            block->flags[CellIndex(x, y, z)] &= static_cast<std::uint8_t>(~kSetFlag);
    }

    // Moves every block of other (a grid of the same size) into this grid, leaving other empty at its
    // size: the blocks of a lattice computed in parts join without a copy. Precondition: no block of other
    // is present here. Throws std::bad_alloc when a page of the table cannot be had.
    void AdoptBlocks(SparseGridHash& other)
    {
        // Every page and the chunk list are had first, so that a failure leaves both grids as they were.
        for (std::size_t p = 0; p < other.m_pages.size(); ++p)
            if (other.m_pages[p] && !m_pages[p])
                m_pages[p] = new Block* [kPageBlocks] {};
        m_chunks.reserve(m_chunks.size() + other.m_chunks.size());
        for (std::size_t p = 0; p < other.m_pages.size(); ++p)
        {
            if (!other.m_pages[p])
                continue;
            for (int i = 0; i < kPageBlocks; ++i)
                if (Block* block = other.m_pages[p][i])
                    m_pages[p][i] = block;
            delete[] other.m_pages[p];
            other.m_pages[p] = nullptr;
        }
        m_blockCount += other.m_blockCount;
        // The last chunk keeps handing out blocks, so the adopted chunks go before it.
        m_chunks.insert(m_chunks.empty() ? m_chunks.end() : m_chunks.end() - 1,
                        std::make_move_iterator(other.m_chunks.begin()),
                        std::make_move_iterator(other.m_chunks.end()));
        other.m_chunks.clear();
        other.m_chunkLeft = 0;
        other.m_blockCount = 0;
    }

    // Number of present blocks and the bytes they and the table take.
    long long GetPresentBlockCount() const { return m_blockCount; }
    std::size_t GetMemoryBytes() const
    {
        std::size_t pages = 0;
        for (Block** page : m_pages)
            pages += page ? 1 : 0;
        return static_cast<std::size_t>(m_blockCount) * sizeof(Block) + pages * kPageBlocks * sizeof(Block*) +
               m_pages.size() * sizeof(Block*);
    }

    // Calls visit(x, y, z, value) for every set cell, blocks in increasing index, cells in cell order.
    template <typename Visit> void ForEachSet(Visit&& visit) const
    {
        ForEachSetWhile([] { return true; }, visit);
    }

    // ForEachSet asking goOn() before each block: the first false answer ends the walk, and the answer is
    // false. The cost follows the present blocks, not the lattice.
    template <typename GoOn, typename Visit> bool ForEachSetWhile(GoOn&& goOn, Visit&& visit) const
    {
        return ForEachSetInBlocksWhile(0, GetBlockTableSize(), goOn, visit);
    }

    // ForEachSetWhile over the blocks of index first .. last - 1 alone: ranges of blocks may be walked on
    // separate threads at once (while nobody writes the grid).
    template <typename GoOn, typename Visit>
    bool ForEachSetInBlocksWhile(long long first, long long last, GoOn&& goOn, Visit&& visit) const
    {
        bool going = true;
        ForEachBlockIn(
            first, last,
            [&](long long index, const Block& block)
            {
                if (!going || !(going = goOn()))
                    return;
                for (int cell = 0; cell < 64; ++cell)
                {
                    if (!(block.flags[cell] & kSetFlag))
                        continue;
                    int x = 0, y = 0, z = 0;
                    NodeOf(index, cell, x, y, z);
                    if (x < m_size[0] && y < m_size[1] && z < m_size[2])
                        visit(x, y, z, block.values[cell]);
                }
            });
        return going;
    }

    // Calls visit(block index, block) for every present block in increasing index.
    template <typename Visit> void ForEachBlock(Visit&& visit) const
    {
        ForEachBlockIn(0, GetBlockTableSize(), visit);
    }
    // The same over the blocks of index first .. last - 1.
    template <typename Visit> void ForEachBlockIn(long long first, long long last, Visit&& visit) const
    {
        first = std::max(first, 0LL), last = std::min(last, GetBlockTableSize());
        for (long long index = first; index < last;)
        {
            const std::size_t p = static_cast<std::size_t>(index >> kPageShift);
            const long long pageEnd = std::min(last, static_cast<long long>(p + 1) << kPageShift);
            if (m_pages[p])
                for (; index < pageEnd; ++index)
                    if (const Block* block = m_pages[p][index & (kPageBlocks - 1)])
                        visit(index, *block);
            index = pageEnd;
        }
    }

    // Trilinear sample at a world position (corners through the virtual Get; corners beyond the upper
    // face count as absent). T must be float, unsigned int or a vector of floats. Callers keep at least two
    // nodes and distinct corners on every axis.
    T Interpolate(float x, float y, float z) const;
    // The same over the set corners only, their weights rescaled to sum to one: unset corners do not pull
    // the value towards the grid's default. False (value untouched) when no corner of weight above 0 is set.
    bool InterpolateSet(float x, float y, float z, T& value) const;

protected:
    static constexpr int kPageShift = 12;
    static constexpr int kPageBlocks = 1 << kPageShift;

    static int CellIndex(int x, int y, int z) { return (x & 3) | (y & 3) << 2 | (z & 3) << 4; }
    long long BlockIndex(int x, int y, int z) const
    {
        return (static_cast<long long>(z >> 2) * m_blocks[1] + (y >> 2)) * m_blocks[0] + (x >> 2);
    }
    const Block* FindBlock(int x, int y, int z) const
    {
        const long long index = BlockIndex(x, y, z);
        Block** page = m_pages[static_cast<std::size_t>(index >> kPageShift)];
        return page ? page[index & (kPageBlocks - 1)] : nullptr;
    }
    Block* MakeBlock(long long index)
    {
        Block**& page = m_pages[static_cast<std::size_t>(index >> kPageShift)];
        if (!page)
            page = new Block* [kPageBlocks] {};
        Block*& block = page[index & (kPageBlocks - 1)];
        if (!block)
        {
            block = NewBlock();
            ++m_blockCount;
        }
        return block;
    }
    // What a cell outside the lattice reads as.
    virtual const T& GetAbsent() const { return Zero(); }

    static const T& Zero()
    {
        static const T zero{};
        return zero;
    }

    // A zeroed block from the grid's chunks: blocks are made in chunks that grow with the grid (from 8 blocks
    // to kChunkBlocks), so that a grid of many blocks costs few allocations and, through BlockChunks, few
    // page faults; freed with the grid. A block is made where it is handed out, so the memory of a chunk's
    // blocks not yet handed out is not touched.
    Block* NewBlock()
    {
        if (m_chunkLeft == 0)
        {
            const int size = static_cast<int>(std::clamp<long long>(m_blockCount, 8, kChunkBlocks));
            m_chunks.emplace_back(static_cast<std::size_t>(size));
            m_chunkLeft = size;
            m_chunkSize = size;
        }
        return new (m_chunks.back().blocks + (m_chunkSize - m_chunkLeft--)) Block();
    }

    void Swap(SparseGridHash& other)
    {
        m_chunks.swap(other.m_chunks);
        std::swap(m_chunkLeft, other.m_chunkLeft);
        std::swap(m_chunkSize, other.m_chunkSize);
        std::swap(m_size, other.m_size);
        std::swap(m_blocks, other.m_blocks);
        std::swap(m_lower, other.m_lower);
        std::swap(m_upper, other.m_upper);
        m_pages.swap(other.m_pages);
        std::swap(m_blockCount, other.m_blockCount);
    }

    void LocateCell(const float p[3], int i0[3], float f[3]) const;

    // The stream without the default; the grid must be empty and unshared (a temporary) when reading.
    bool ReadStream(Toolbox::CGenericFile& file);
    bool WriteStream(Toolbox::CGenericFile& file, const std::function<bool()>* goOn = nullptr) const;


private:
    static_assert(std::is_trivially_destructible_v<Block>, "a chunk's blocks are given back without destruction");
    // The most blocks of a chunk: about 4 MB of them, and at least 512.
    static constexpr int kChunkBlocks =
        static_cast<int>(std::max<std::size_t>(512, (std::size_t{4} << 20) / sizeof(Block)));

    // Memory for blocks, from BlockChunks, given back when the chunk goes.
    struct Chunk
    {
        Block* blocks = nullptr;
        std::size_t bytes = 0;

        explicit Chunk(std::size_t count)
            : blocks(static_cast<Block*>(BlockChunks::Take(count * sizeof(Block)))), bytes(count * sizeof(Block))
        {
        }
        Chunk(Chunk&& other) noexcept : blocks(std::exchange(other.blocks, nullptr)), bytes(other.bytes) {}
        Chunk& operator=(Chunk&& other) noexcept
        {
            std::swap(blocks, other.blocks);
            std::swap(bytes, other.bytes);
            return *this;
        }
        ~Chunk() { BlockChunks::Give(blocks, bytes); }
    };

    void CopyFrom(const SparseGridHash& other)
    {
        Allocate(other.m_size[0], other.m_size[1], other.m_size[2]);
        other.ForEachBlock([&](long long index, const Block& block) { *MakeBlock(index) = block; });
        SetCorners(other.m_lower, other.m_upper);
    }

    int m_size[3] = {0, 0, 0};
    int m_blocks[3] = {0, 0, 0};
    float m_lower[3] = {0, 0, 0};
    float m_upper[3] = {0, 0, 0};
    std::vector<Block**> m_pages;
    std::vector<Chunk> m_chunks; // every block lies in one of them
    int m_chunkLeft = 0;                            // blocks not yet handed out of the last chunk
    int m_chunkSize = 0;                            // blocks in the last chunk
    long long m_blockCount = 0;
};

// A sparse grid whose never-written cells read as a default value.
template <typename T> class SparseGridHashWithDefault : public SparseGridHash<T>
{
public:
    using Base = SparseGridHash<T>;

    SparseGridHashWithDefault() : m_default{} {}
    explicit SparseGridHashWithDefault(const T& value) : m_default(value) {}
    SparseGridHashWithDefault(const SparseGridHashWithDefault&) = default;
    SparseGridHashWithDefault& operator=(const SparseGridHashWithDefault& other)
    {
        if (this != &other)
        {
            Base::operator=(other);
            m_default = other.m_default;
        }
        return *this;
    }

    // The stored value when the cell was set, else the default.
    const T& Get(int x, int y, int z) const override
    {
        const typename Base::Block* block = this->FindBlock(x, y, z);
        const int cell = Base::CellIndex(x, y, z);
        return block && (block->flags[cell] & Base::kSetFlag) ? block->values[cell] : m_default;
    }

    // The grid stream, then the default. A stream that ends before the default still reads (the default
    // keeps its value), as the default does not decide the result.
    bool Read(Toolbox::CGenericFile& file) override
    {
        if (!Base::Read(file))
            return false;
        T value{};
        if (SparseGridCellStream<T>::Read(file, &value, 1))
            m_default = value;
        return true;
    }
    bool WriteWhile(Toolbox::CGenericFile& file, const std::function<bool()>* goOn) const override
    {
        const bool result = Base::WriteWhile(file, goOn);
        if (!result && goOn)
            return false; // stopped, or a write failed: the record is cut short either way
        SparseGridCellStream<T>::Write(file, &m_default, 1);
        return result;
    }

    // Drops every block keeping size and corners, and sets a new default.
    bool Reset(const T& value)
    {
        float lower[3], upper[3];
        std::copy(this->GetLower(), this->GetLower() + 3, lower);
        std::copy(this->GetUpper(), this->GetUpper() + 3, upper);
        const bool done = this->Allocate(this->GetSizeX(), this->GetSizeY(), this->GetSizeZ());
        this->SetCorners(lower, upper);
        m_default = value;
        return done;
    }

    const T& GetDefault() const { return m_default; }
    void SetDefault(const T& value) { m_default = value; }

protected:
    const T& GetAbsent() const override { return m_default; }

private:
    T m_default;
};

// The grid that the closest point transform fills; final, so that its accessors inline in the transform.
template <typename T> class CPTSparseGrid final : public SparseGridHashWithDefault<T>
{
public:
    using SparseGridHashWithDefault<T>::SparseGridHashWithDefault;
};

template <typename T>
bool SparseGridHash<T>::WriteStream(Toolbox::CGenericFile& file, const std::function<bool()>* goOn) const
{
    bool result = true;
    for (int k = 0; k < 3 && result; ++k)
        result = file.WriteInt(&m_size[k]);
    if (result)
        result = file.WriteFloatArray(m_lower, 3) && file.WriteFloatArray(m_upper, 3);
    if (!result)
        return false;
    const long countPosition = file.Tell();
    int count = 0;
    if (countPosition < 0 || !file.WriteInt(&count))
        return false;
    ForEachBlock(
        [&](long long index, const Block& block)
        {
            const int blockIndex = static_cast<int>(index);
            if (!result || (goOn && !(result = (*goOn)())))
                return;
            result = file.WriteInt(&blockIndex) && SparseGridCellStream<T>::Write(file, block.values, 64) &&
                     file.WriteUCharArray(block.flags, 64);
            ++count;
        });
    const long endPosition = file.Tell();
    return result && endPosition >= 0 && file.Seek(countPosition, Toolbox::CGenericFile::kSeekSet) &&
           file.WriteInt(&count) && file.Seek(endPosition, Toolbox::CGenericFile::kSeekSet);
}

template <typename T> bool SparseGridHash<T>::ReadStream(Toolbox::CGenericFile& file)
{
    int size[3];
    float lower[3], upper[3];
    if (!file.ReadIntArray(size, 3) || !file.ReadFloatArray(lower, 3) || !file.ReadFloatArray(upper, 3))
        return false;
    for (int k = 0; k < 3; ++k)
        if (size[k] < 0 || size[k] > kMaxSize)
            return false;
    int count = 0;
    if (!file.ReadInt(&count) || count < 0)
        return false;
    // The blocks must fit the bytes left, so a short stream never makes a large grid.
    const long blockBytes = 4 + 64 * SparseGridCellStream<T>::kStreamBytes + 64;
    const long remaining = file.GetRemaining();
    if (remaining >= 0 && count > remaining / blockBytes)
        return false;
    if (!Allocate(size[0], size[1], size[2]))
        return false;
    SetCorners(lower, upper);
    try
    {
        for (int b = 0; b < count; ++b)
        {
            int index = 0;
            if (!file.ReadInt(&index) || index < 0 || index >= GetBlockTableSize())
                return false;
            Block block;
            if (!SparseGridCellStream<T>::Read(file, block.values, 64) ||
                !file.ReadUCharArray(block.flags, 64))
                return false;
            *MakeBlock(index) = block; // a repeated index replaces the earlier block
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

namespace SparseGridDetail
{
template <typename T> struct Lerp
{
    using Value = T;
    static Value From(const T& v) { return v; }
    static T To(const Value& v) { return v; }
};
template <> struct Lerp<unsigned int>
{
    using Value = float;
    static Value From(unsigned v) { return static_cast<float>(v); }
    static unsigned To(float v) { return v > 0.0f ? static_cast<unsigned>(v) : 0u; }
};
} // namespace SparseGridDetail

// The lower corner i0 of the lattice cell around a world position and the position's fractions f in it.
template <typename T> void SparseGridHash<T>::LocateCell(const float p[3], int i0[3], float f[3]) const
{
    for (int k = 0; k < 3; ++k)
    {
        float u = (p[k] - m_lower[k]) / (m_upper[k] - m_lower[k]) * static_cast<float>(m_size[k] - 1);
        if (!std::isfinite(u))
            u = 0.0f;
        i0[k] = std::clamp(static_cast<int>(std::clamp(u, -1.0f, static_cast<float>(kMaxSize))), 0,
                           m_size[k] - 1);
        f[k] = u - static_cast<float>(i0[k]);
    }
}

template <typename T> T SparseGridHash<T>::Interpolate(float px, float py, float pz) const
{
    using L = SparseGridDetail::Lerp<T>;
    const float p[3] = {px, py, pz};
    int i0[3];
    float f[3];
    LocateCell(p, i0, f);
    const auto corner = [&](int a, int b, int c) -> typename L::Value
    {
        const int x = i0[0] + a, y = i0[1] + b, z = i0[2] + c;
        if (x >= m_size[0] || y >= m_size[1] || z >= m_size[2])
        {
            // Beyond the upper face: the absent value (its weight is 0 on the face itself).
            return L::From(GetAbsent());
        }
        return L::From(Get(x, y, z));
    };
    const auto line = [&](int b, int c) { return (1.0f - f[0]) * corner(0, b, c) + f[0] * corner(1, b, c); };
    const auto plane = [&](int c) { return (1.0f - f[1]) * line(0, c) + f[1] * line(1, c); };
    return L::To((1.0f - f[2]) * plane(0) + f[2] * plane(1));
}

template <typename T> bool SparseGridHash<T>::InterpolateSet(float px, float py, float pz, T& value) const
{
    using L = SparseGridDetail::Lerp<T>;
    const float p[3] = {px, py, pz};
    int i0[3];
    float f[3];
    LocateCell(p, i0, f);
    typename L::Value sum{};
    float weights = 0;
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < 2; ++b)
            for (int a = 0; a < 2; ++a)
            {
                const int x = i0[0] + a, y = i0[1] + b, z = i0[2] + c;
                const float w = (a ? f[0] : 1 - f[0]) * (b ? f[1] : 1 - f[1]) * (c ? f[2] : 1 - f[2]);
                if (w > 0 && x < m_size[0] && y < m_size[1] && z < m_size[2] && IsSet(x, y, z))
                {
                    sum = sum + w * L::From(Get(x, y, z));
                    weights += w;
                }
            }
    if (!(weights > 0))
        return false;
    value = L::To((1.0f / weights) * sum);
    return true;
}
