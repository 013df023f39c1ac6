#include "fields/BlendAccumulators.h"

#include "fields/FarScans.h"
#include "fields/RunInParts.h"
#include "fields/SparseDistanceField.h"
#include "toolbox/CProgressPoll.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace
{
void AllocateLike(CBlendAccumulators& sums, const SparseGridHash<float>& lattice)
{
    const int nx = lattice.GetSizeX(), ny = lattice.GetSizeY(), nz = lattice.GetSizeZ();
    const auto fit = [&](auto& grid)
    {
        grid.Allocate(nx, ny, nz);
        grid.SetCorners(lattice.GetLower(), lattice.GetUpper());
    };
    fit(sums.weightedSquaredDistanceGrid);
    fit(sums.weightedSeparationGrid);
    fit(sums.weightedOffsetGrid);
    fit(sums.alignedOffsetGrid);
    fit(sums.weightedColorGrid);
    fit(sums.weightSumGrid);
    fit(sums.coloredWeightSumGrid);
}

Color WeightedColor(const SparseDistanceField::Color& byteColor, double w)
{
    Color c;
    c.r = w * byteColor.r, c.g = w * byteColor.g, c.b = w * byteColor.b;
    return c;
}

// Whether the field knows the mesh's sides (a 3-D field does) on the lattice of its distances.
bool HasSides(const SparseDistanceField& field)
{
    const auto& sides = field.GetSideGrid();
    const auto& distances = field.GetDistanceGrid();
    return sides.GetSizeX() == distances.GetSizeX() && sides.GetSizeY() == distances.GetSizeY() &&
           sides.GetSizeZ() == distances.GetSizeZ() && sides.GetSizeX() > 0;
}

// The share of a mesh's weight at the nodes nearest to a cap across its open rim: there the meshes whose
// surface reaches the node decide, and the cap only where no such mesh does. A node the cap puts outside
// the mesh lies beyond its opening, where the scan holds nothing: there a mesh that holds the node inside
// its own opening decides (scans cut at different levels: between the cuts the scan cut lower holds the
// surface, and the one cut higher is read as open there, not as closed by its cap).
constexpr float kCapShare = 1e-3f;
constexpr float kBeyondCapShare = kCapShare * kCapShare;

// A mesh's weight at a node: whole where its own surface decides, a share of it where a cap does.
float CappedWeight(float meshWeight, bool capped, bool inside)
{
    return capped ? meshWeight * (inside ? kCapShare : kBeyondCapShare) : meshWeight;
}

template <typename T> using BlockOf = typename SparseGridHash<T>::Block;
constexpr std::uint8_t kSet = SparseGridHash<float>::kSetFlag;

// A cell of a block that may be absent: whether it is set, and its value or the grid's default.
template <typename Block> bool IsSetIn(const Block* block, int cell)
{
    return block && (block->flags[cell] & kSet);
}
template <typename Block, typename T> const T& ValueIn(const Block* block, int cell, const T& otherwise)
{
    return IsSetIn(block, cell) ? block->values[cell] : otherwise;
}

// The field's grids at one block of its lattice (null where the block is absent), read cell by cell as
// AddNode needs them.
struct FieldBlock
{
    const BlockOf<float>* distance;
    const BlockOf<float>* separation;
    const BlockOf<ads::FixedArray<3, float>>* offset;
    const BlockOf<SparseDistanceField::Color>* color;
    const BlockOf<Toolbox::CVector<float>>* sides; // null also for a field without sides
    const BlockOf<bool>* caps;                     // null also for a field without a cap grid

    FieldBlock(const SparseDistanceField& field, bool sided, long long index)
        : distance(field.GetDistanceGrid().FindBlockOfIndex(index)),
          separation(field.GetSeparationGrid().FindBlockOfIndex(index)),
          offset(field.GetClosestPointGrid().FindBlockOfIndex(index)),
          color(field.GetColorGrid().FindBlockOfIndex(index)),
          sides(sided ? field.GetSideGrid().FindBlockOfIndex(index) : nullptr),
          caps(field.GetCapGrid().GetSizeX() > 0 ? field.GetCapGrid().FindBlockOfIndex(index) : nullptr)
    {
    }

    // Whether the cell adds to the sums: set in the band and the closest offsets and, for a field that
    // knows the mesh's sides, given a side.
    bool Reached(int cell, bool sided) const
    {
        return IsSetIn(distance, cell) && IsSetIn(offset, cell) &&
               (!sided || IsSetIn(sides, cell));
    }
};

// The sums' blocks of one index (all made beforehand).
struct SumsBlock
{
    BlockOf<float>* weight;
    BlockOf<float>* squared;
    BlockOf<float>* separation;
    BlockOf<Toolbox::CVector<float>>* offset;
    BlockOf<Toolbox::CVector<float>>* aligned;
    BlockOf<Color>* color;
    BlockOf<float>* colored;

    SumsBlock(CBlendAccumulators& sums, long long index)
        : weight(sums.weightSumGrid.FindBlockOfIndex(index)),
          squared(sums.weightedSquaredDistanceGrid.FindBlockOfIndex(index)),
          separation(sums.weightedSeparationGrid.FindBlockOfIndex(index)),
          offset(sums.weightedOffsetGrid.FindBlockOfIndex(index)),
          aligned(sums.alignedOffsetGrid.FindBlockOfIndex(index)),
          color(sums.weightedColorGrid.FindBlockOfIndex(index)),
          colored(sums.coloredWeightSumGrid.FindBlockOfIndex(index))
    {
    }
};

// A block's cell set, as GetRef sets it: its value.
template <typename Block> auto& SetIn(Block* block, int cell)
{
    block->flags[cell] |= kSet;
    return block->values[cell];
}

// The weighted offset v turned to point out of the mesh (away from the closest point outside, towards it
// inside), as the mesh's side at the node says; where the field has no side there, turned to agree with sum
// instead.
Toolbox::CVector<float> OutwardOffset(const FieldBlock& field, int cell, const Toolbox::CVector<float>& v,
                                      const Toolbox::CVector<float>& sum)
{
    const Toolbox::CVector<float> reference =
        IsSetIn(field.sides, cell) ? field.sides->values[cell] : sum;
    return reference.Dot(v) >= 0 ? v : -v;
}

// Adds the contribution of a reached cell; the first one sets every sum. defaults: the field's separation
// and colour where unset.
void AddNode(SumsBlock& sums, const FieldBlock& field, float meshWeight, bool skipColor, int cell,
             float separationDefault, const SparseDistanceField::Color& colorDefault)
{
    const bool capped = IsSetIn(field.caps, cell);
    const auto& p = field.offset->values[cell];
    const Toolbox::CVector<float> offset(p[0], p[1], p[2]);
    const bool inside = capped && IsSetIn(field.sides, cell) &&
                        field.sides->values[cell].Dot(offset) > 0;
    const float w = CappedWeight(meshWeight, capped, inside);
    const float d = field.distance->values[cell];
    const float squared = d * d;
    const float q = w * squared;
    const float s = w * ValueIn(field.separation, cell, separationDefault);
    const Toolbox::CVector<float> v = w * offset;
    const Color k = skipColor ? Color() : WeightedColor(ValueIn(field.color, cell, colorDefault), w);
    const bool first = !IsSetIn(sums.weight, cell);
    if (first)
    {
        SetIn(sums.weight, cell) = w;
        SetIn(sums.squared, cell) = q;
        SetIn(sums.separation, cell) = s;
        SetIn(sums.offset, cell) = v;
        SetIn(sums.aligned, cell) = OutwardOffset(field, cell, v, v);
        SetIn(sums.color, cell) = k;
        SetIn(sums.colored, cell) = skipColor ? 0.0f : w;
        return;
    }
    SetIn(sums.weight, cell) += w;
    SetIn(sums.squared, cell) += q;
    SetIn(sums.separation, cell) += s;
    SetIn(sums.offset, cell) += v;
    Toolbox::CVector<float>& aligned = SetIn(sums.aligned, cell);
    aligned += OutwardOffset(field, cell, v, aligned);
    if (!skipColor)
    {
        SetIn(sums.color, cell) += k;
        SetIn(sums.colored, cell) += w;
    }
}

} // namespace

namespace
{
// How far beyond its band a mesh's distance is measured, in bands at most: beyond, the weighted distance of
// a mesh of a small share would outweigh every other mesh's there anyway.
constexpr float kFarReach = 8;

// Adds a mesh's signed distance sd (positive inside) with weight w at a node it did not reach: along the
// node's aligned direction D (C where D is zero, else x), so that D . C gains w * sd and D keeps its way.
void AddFarNode(CBlendAccumulators& sums, float w, float sd, float separation, int x, int y, int z)
{
    Toolbox::CVector<float>& d = sums.alignedOffsetGrid.GetRef(x, y, z);
    Toolbox::CVector<float> way = d;
    if (way.Dot(way) == 0)
        way = sums.weightedOffsetGrid.Get(x, y, z);
    const float length = std::sqrt(way.Dot(way));
    way = length > 0 ? (1.0f / length) * way : Toolbox::CVector<float>(1, 0, 0);
    d += (w * std::abs(sd)) * way;
    sums.weightedOffsetGrid.GetRef(x, y, z) += (w * sd) * way;
    sums.weightSumGrid.GetRef(x, y, z) += w;
    sums.weightedSquaredDistanceGrid.GetRef(x, y, z) += w * sd * sd;
    sums.weightedSeparationGrid.GetRef(x, y, z) += w * separation;
}

// Calls visit(x, y, z, value) for the set cells of the block of the given index, in cell order.
template <typename Visit> void ForSetCells(const SparseGridHash<float>& grid, long long index, Visit&& visit)
{
    grid.ForEachSetInBlocksWhile(index, index + 1, [] { return true; }, visit);
}

// The table indices of a grid's present blocks, in increasing index.
std::vector<long long> BlocksOf(const SparseGridHash<float>& grid)
{
    std::vector<long long> blocks;
    blocks.reserve(static_cast<std::size_t>(grid.GetPresentBlockCount()));
    grid.ForEachBlock([&](long long index, const SparseGridHash<float>::Block&) { blocks.push_back(index); });
    return blocks;
}

// Runs visit(b) for b = bounds[r] .. bounds[r + 1] - 1 for every range r on up to threadCount threads (see
// RunInParts), asking goOn before each b. advance: the poll's step moves on by one as each range ends. False
// when the poll asked to stop (the ranges then end early).
template <typename Visit>
bool ForBlockRanges(const std::vector<std::size_t>& bounds, int threadCount, CProgressPoll* poll,
                    bool advance, Visit&& visit)
{
    return RunInParts(static_cast<int>(bounds.size()) - 1, threadCount, poll,
                      [&](int range, const CPartsGoOn& goOn)
                      {
                          const std::size_t last = bounds[static_cast<std::size_t>(range) + 1];
                          std::size_t b = bounds[static_cast<std::size_t>(range)];
                          for (; b < last && goOn(); ++b)
                              visit(b);
                          if (advance && poll && b == last)
                              poll->Advance();
                      });
}

// Runs visit(b) for b = 0 .. count - 1 in ranges (four a thread) on up to threadCount threads (see
// ForBlockRanges). False when the poll asked to stop (the ranges then end early).
template <typename Visit>
bool ForBlocksOnThreads(std::size_t count, int threadCount, CProgressPoll* poll, Visit&& visit)
{
    const std::size_t slices = std::min(count, static_cast<std::size_t>(ResolveThreadCount(threadCount)) * 4);
    std::vector<std::size_t> bounds;
    for (std::size_t s = 0; s <= slices; ++s)
        bounds.push_back(slices > 0 ? count * s / slices : 0);
    return ForBlockRanges(bounds, threadCount, poll, false, visit);
}

// Cuts blocks 0 .. work.size() - 1 into parts ranges of about equal work each (some empty where one block
// holds much): range r is bounds[r] .. bounds[r + 1] - 1.
std::vector<std::size_t> SplitByWork(const std::vector<long long>& work, int parts)
{
    long long total = 0;
    for (const long long w : work)
        total += w;
    std::vector<std::size_t> bounds{0};
    long long sum = 0;
    std::size_t b = 0;
    for (int r = 1; r < parts; ++r)
    {
        const long long target = total * r / parts;
        while (b < work.size() && sum + work[b] <= target)
            sum += work[b++];
        bounds.push_back(b);
    }
    bounds.push_back(work.size());
    return bounds;
}
} // namespace

bool AccumulateBlendField(CBlendAccumulators& sums, const SparseDistanceField& field, float w, bool skipColor,
                          std::ostream* log, CProgressPoll* poll, int threadCount)
{
    if (log)
        *log << (skipColor ? "Skipping color on this mesh\r\n" : "Using color from this mesh\r\n");
    const auto& distances = field.GetDistanceGrid();
    // The band's blocks, and per block its cells reached.
    std::vector<long long> blocks;
    std::vector<std::uint64_t> reached;
    // Each node's sums take the meshes in the caller's order; the order of the nodes within one mesh changes
    // nothing. So the blocks that the mesh reaches are made in every sum first (a sum to a thread), and the
    // nodes then added by block ranges on several threads, each writing only into blocks that exist. A
    // block's cells are walked through the blocks of every grid at once, not looked up cell by cell.
    try
    {
        if (sums.weightedSquaredDistanceGrid.GetSizeX() != distances.GetSizeX())
        {
            if (log)
                *log << "***** Initializing the blended surfaceDef.\n";
            AllocateLike(sums, distances);
        }
        blocks = BlocksOf(distances);
        reached.assign(blocks.size(), 0);
        if (!ForBlocksOnThreads(blocks.size(), threadCount, poll,
                                [&](std::size_t b) { reached[b] = ReachedCells(field, blocks[b]); }))
            return false;
        // Making a band's blocks takes a while at the finest lattices: goOn is asked every few hundred.
        const auto make = [&](auto& grid, const CPartsGoOn& goOn)
        {
            for (std::size_t b = 0; b < blocks.size() && ((b & 255) != 0 || goOn()); ++b)
                if (reached[b] != 0)
                    grid.MakeBlockOfIndex(blocks[b]);
        };
        const auto makeIn = [&](int sum, const CPartsGoOn& goOn)
        {
            switch (sum)
            {
            case 0: make(sums.weightSumGrid, goOn); break;
            case 1: make(sums.weightedSquaredDistanceGrid, goOn); break;
            case 2: make(sums.weightedSeparationGrid, goOn); break;
            case 3: make(sums.weightedOffsetGrid, goOn); break;
            case 4: make(sums.alignedOffsetGrid, goOn); break;
            case 5: make(sums.weightedColorGrid, goOn); break;
            default: make(sums.coloredWeightSumGrid, goOn); break;
            }
        };
        constexpr int kSums = 7;
        if (!RunInParts(kSums, threadCount, poll, makeIn))
            return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    const bool sided = HasSides(field);
    const float separationDefault = field.GetSeparationGrid().GetDefault();
    const SparseDistanceField::Color colorDefault = field.GetColorGrid().GetDefault();
    if (!ForBlocksOnThreads(blocks.size(), threadCount, poll,
                            [&](std::size_t b)
                            {
                                if (reached[b] == 0)
                                    return;
                                const FieldBlock in(field, sided, blocks[b]);
                                SumsBlock out(sums, blocks[b]);
                                for (std::uint64_t cells = reached[b]; cells != 0; cells &= cells - 1)
                                    AddNode(out, in, w, skipColor, std::countr_zero(cells), separationDefault,
                                            colorDefault);
                            }))
        return false;
    auto& separation = sums.weightedSeparationGrid;
    separation.SetDefault(std::max(separation.GetDefault(), w * separationDefault));
    return true;
}

bool ReachesNode(const SparseDistanceField& field, int x, int y, int z)
{
    const auto& grid = field.GetDistanceGrid();
    const long long index =
        (static_cast<long long>(z >> 2) * grid.GetBlocks(1) + (y >> 2)) * grid.GetBlocks(0) + (x >> 2);
    const int cell = (x & 3) | (y & 3) << 2 | (z & 3) << 4;
    return (ReachedCells(field, index) >> cell & 1) != 0;
}

std::uint64_t ReachedCells(const SparseDistanceField& field, long long index)
{
    const bool sided = HasSides(field);
    const FieldBlock in(field, sided, index);
    if (!in.distance)
        return 0;
    const auto& grid = field.GetDistanceGrid();
    std::uint64_t cells = 0;
    for (int cell = 0; cell < 64; ++cell)
        if (in.Reached(cell, sided))
            cells |= std::uint64_t{1} << cell;
    // Cells beyond the lattice's upper faces are never set; masked all the same.
    return cells == 0 ? 0 : cells & grid.CellsInside(index);
}

long long AddFarScans(CBlendAccumulators& sums, const std::vector<const CFarScan*>& far,
                      const std::vector<float>& weights, float band, CProgressPoll* poll, int threadCount)
{
    const auto& lattice = sums.weightSumGrid;
    const int size[3] = {lattice.GetSizeX(), lattice.GetSizeY(), lattice.GetSizeZ()};
    float lower[3], upper[3], step[3];
    for (int k = 0; k < 3; ++k)
    {
        lower[k] = lattice.GetLower()[k], upper[k] = lattice.GetUpper()[k];
        step[k] = size[k] > 1 ? (upper[k] - lower[k]) / static_cast<float>(size[k] - 1) : 0.0f;
    }
    float total = 0, largest = 0;
    for (std::size_t i = 0; i < far.size() && i < weights.size(); ++i)
        if (far[i] && weights[i] > 0)
            total += weights[i], largest = std::max(largest, weights[i]);
    // B's default is the largest weighted wall half-height: a far mesh adds its weight's share of it.
    const float separation = largest > 0 ? sums.weightedSeparationGrid.GetDefault() / largest : 0.0f;
    const auto blocks = BlocksOf(lattice);
    // Per mesh, the cells of block index it reached (all where it is not measured): mesh i is measured at
    // cell c when bit c is clear.
    const std::size_t meshes = std::min(far.size(), weights.size());
    const auto reachedIn = [&](long long index, std::vector<std::uint64_t>& cells)
    {
        cells.resize(meshes);
        for (std::size_t i = 0; i < meshes; ++i)
            cells[i] = far[i] && weights[i] > 0 ? far[i]->ReachedCells(index) : ~std::uint64_t{0};
    };
    // The parts hold about as many measures each, so that the share of parts done is the share of the work.
    std::vector<long long> work(blocks.size(), 0);
    if (!ForBlocksOnThreads(blocks.size(), threadCount, poll,
                            [&](std::size_t b)
                            {
                                thread_local std::vector<std::uint64_t> cells; // one allocation a thread
                                reachedIn(blocks[b], cells);
                                ForSetCells(lattice, blocks[b],
                                            [&](int x, int y, int z, float reached)
                                            {
                                                const int cell = (x & 3) | (y & 3) << 2 | (z & 3) << 4;
                                                for (std::size_t i = 0; i < meshes; ++i)
                                                    work[b] += reached > 0 && !(cells[i] >> cell & 1) ? 1 : 0;
                                            });
                            }))
        return -1;
    std::atomic<long long> added{0};
    const bool done = ForBlockRanges(
        SplitByWork(work, kFarScanParts), threadCount, poll, true,
        [&](std::size_t b)
        {
            long long here = 0;
            thread_local std::vector<std::uint64_t> cells;
            reachedIn(blocks[b], cells);
            ForSetCells(lattice, blocks[b],
                        [&](int x, int y, int z, float reached)
                        {
                            if (!(reached > 0))
                                return; // reached by meshes of no weight alone: dropped by the rescaling
                            bool any = false;
                            const int cell = (x & 3) | (y & 3) << 2 | (z & 3) << 4;
                            for (std::size_t i = 0; i < meshes; ++i)
                            {
                                if (cells[i] >> cell & 1)
                                    continue;
                                const Toolbox::CPoint<float> p(lower[0] + x * step[0], lower[1] + y * step[1],
                                                               lower[2] + z * step[2]);
                                bool capped = false;
                                const float sd =
                                    far[i]->SignedDistance(p, band * std::min(total / weights[i], kFarReach),
                                                           capped, x, y, z);
                                if (std::isnan(sd))
                                    continue; // its side cannot be told there: the others speak for it
                                const float w = CappedWeight(weights[i], capped, sd > 0);
                                AddFarNode(sums, w, sd, separation * w, x, y, z);
                                any = true;
                            }
                            here += any ? 1 : 0;
                        });
            added += here;
        });
    return done ? added.load() : -1;
}

namespace
{
// Rescales the sums at one node of weight f (see NormalizeBlendFields), through the grids' lookups.
void NormalizeNode(CBlendAccumulators& sums, float totalWeight, int x, int y, int z, float f)
{
    if (f <= 0)
    {
        sums.weightSumGrid.ClearSet(x, y, z);
        sums.weightedSquaredDistanceGrid.ClearSet(x, y, z);
        sums.weightedSeparationGrid.ClearSet(x, y, z);
        sums.weightedOffsetGrid.ClearSet(x, y, z);
        sums.alignedOffsetGrid.ClearSet(x, y, z);
        sums.weightedColorGrid.ClearSet(x, y, z);
        sums.coloredWeightSumGrid.ClearSet(x, y, z);
        return;
    }
    const float r = totalWeight / f;
    const float colored = sums.coloredWeightSumGrid.Get(x, y, z);
    sums.weightedSquaredDistanceGrid.GetRef(x, y, z) *= r;
    sums.weightedSeparationGrid.GetRef(x, y, z) *= r;
    sums.weightedOffsetGrid.GetRef(x, y, z) *= r;
    sums.alignedOffsetGrid.GetRef(x, y, z) *= r;
    // A node no coloured mesh reached carries no colour: left unset.
    if (colored > 0)
        sums.weightedColorGrid.GetRef(x, y, z) *= totalWeight / double(colored);
    else
        sums.weightedColorGrid.ClearSet(x, y, z);
}
} // namespace

bool NormalizeBlendFields(CBlendAccumulators& sums, float totalWeight, CProgressPoll* poll, int threadCount)
{
    // Every node set in the weights is set in every sum but the colours, so only flags and values of blocks
    // that exist change: the blocks go on several threads, each walked through the blocks of every sum.
    const auto blocks = BlocksOf(sums.weightSumGrid);
    const float coloredDefault = sums.coloredWeightSumGrid.GetDefault();
    return ForBlocksOnThreads(
        blocks.size(), threadCount, poll,
        [&](std::size_t b)
        {
            SumsBlock in(sums, blocks[b]);
            if (!(in.squared && in.separation && in.offset && in.aligned && in.color && in.colored))
            {
                // A sum without the weights' block (not one of AccumulateBlendField's): node by node.
                ForSetCells(sums.weightSumGrid, blocks[b],
                            [&](int x, int y, int z, float f) { NormalizeNode(sums, totalWeight, x, y, z, f); });
                return;
            }
            const std::uint64_t inside = sums.weightSumGrid.CellsInside(blocks[b]);
            for (int cell = 0; cell < 64; ++cell)
            {
                if (!IsSetIn(in.weight, cell) || !(inside >> cell & 1))
                    continue;
                const float f = in.weight->values[cell];
                const auto clear = [cell](auto* block)
                {
                    if (block)
                        block->flags[cell] &= static_cast<std::uint8_t>(~kSet);
                };
                if (f <= 0)
                {
                    clear(in.weight), clear(in.squared), clear(in.separation), clear(in.offset);
                    clear(in.aligned), clear(in.color), clear(in.colored);
                    continue;
                }
                const float r = totalWeight / f;
                const float colored = ValueIn(in.colored, cell, coloredDefault);
                SetIn(in.squared, cell) *= r;
                SetIn(in.separation, cell) *= r;
                SetIn(in.offset, cell) *= r;
                SetIn(in.aligned, cell) *= r;
                // A node no coloured mesh reached carries no colour: left unset.
                if (colored > 0)
                    SetIn(in.color, cell) *= totalWeight / double(colored);
                else
                    clear(in.color);
            }
        });
}
