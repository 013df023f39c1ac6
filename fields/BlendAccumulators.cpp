#include "fields/BlendAccumulators.h"

#include "fields/FarScans.h"
#include "fields/RunInParts.h"
#include "fields/SparseDistanceField.h"
#include "toolbox/CProgressPoll.h"

#include <algorithm>
#include <atomic>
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
    const auto& squared = field.GetSquaredDistanceGrid();
    return sides.GetSizeX() == squared.GetSizeX() && sides.GetSizeY() == squared.GetSizeY() &&
           sides.GetSizeZ() == squared.GetSizeZ() && sides.GetSizeX() > 0;
}

// The weighted offset v turned to point out of the mesh (away from the closest point outside, towards it
// inside), as the mesh's normal at the closest point says; where the field has no normal, turned to agree
// with sum instead.
Toolbox::CVector<float> OutwardOffset(const SparseDistanceField& field, const Toolbox::CVector<float>& v,
                                      int x, int y, int z, const Toolbox::CVector<float>& sum)
{
    const auto& sides = field.GetSideGrid();
    const Toolbox::CVector<float> reference =
        HasSides(field) && sides.IsSet(x, y, z) ? sides.Get(x, y, z) : sum;
    return reference.Dot(v) >= 0 ? v : -v;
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

// Adds the node's contribution; the first one sets every sum.
void AddNode(CBlendAccumulators& sums, const SparseDistanceField& field, float meshWeight, bool skipColor,
             int x, int y, int z)
{
    const auto& caps = field.GetCapGrid();
    const bool capped = caps.GetSizeX() > 0 && caps.IsSet(x, y, z);
    const auto& sides = field.GetSideGrid();
    const bool inside = capped && HasSides(field) && sides.IsSet(x, y, z) &&
                        sides.Get(x, y, z).Dot(field.GetClosestOffsetGrid().Get(x, y, z)) > 0;
    const float w = CappedWeight(meshWeight, capped, inside);
    const float q = w * field.GetSquaredDistanceGrid().Get(x, y, z);
    const float s = w * field.GetBlendSeparationGrid().Get(x, y, z);
    const Toolbox::CVector<float> v = w * field.GetClosestOffsetGrid().Get(x, y, z);
    const Color k = skipColor ? Color() : WeightedColor(field.GetColorGrid().Get(x, y, z), w);
    const bool first = !sums.weightSumGrid.IsSet(x, y, z);
    if (first)
    {
        sums.weightSumGrid.GetRef(x, y, z) = w;
        sums.weightedSquaredDistanceGrid.GetRef(x, y, z) = q;
        sums.weightedSeparationGrid.GetRef(x, y, z) = s;
        sums.weightedOffsetGrid.GetRef(x, y, z) = v;
        sums.alignedOffsetGrid.GetRef(x, y, z) = OutwardOffset(field, v, x, y, z, v);
        sums.weightedColorGrid.GetRef(x, y, z) = k;
        sums.coloredWeightSumGrid.GetRef(x, y, z) = skipColor ? 0.0f : w;
        return;
    }
    sums.weightSumGrid.GetRef(x, y, z) += w;
    sums.weightedSquaredDistanceGrid.GetRef(x, y, z) += q;
    sums.weightedSeparationGrid.GetRef(x, y, z) += s;
    sums.weightedOffsetGrid.GetRef(x, y, z) += v;
    Toolbox::CVector<float>& d = sums.alignedOffsetGrid.GetRef(x, y, z);
    d += OutwardOffset(field, v, x, y, z, d);
    if (!skipColor)
    {
        sums.weightedColorGrid.GetRef(x, y, z) += k;
        sums.coloredWeightSumGrid.GetRef(x, y, z) += w;
    }
}
} // namespace

namespace
{
// Whether the node adds to the sums: set in the field's band and its closest offsets and, for a field that
// knows the mesh's sides, given a side.
bool Reached(const SparseDistanceField& field, bool sided, int x, int y, int z)
{
    return field.GetClosestOffsetGrid().IsSet(x, y, z) && (!sided || field.GetSideGrid().IsSet(x, y, z));
}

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
    const SparseGridHashWithDefault<float>& squared = field.GetSquaredDistanceGrid();
    const bool sided = HasSides(field);
    // The band's blocks, and per block whether it holds a node reached.
    std::vector<long long> blocks;
    std::vector<std::uint8_t> reached;
    // Each node's sums take the meshes in the caller's order; the order of the nodes within one mesh changes
    // nothing. So the blocks that the mesh reaches are made in every sum first (a sum to a thread), and the
    // nodes then added by block ranges on several threads, each writing only into blocks that exist.
    try
    {
        if (sums.weightedSquaredDistanceGrid.GetSizeX() != squared.GetSizeX())
        {
            if (log)
                *log << "***** Initializing the blended surfaceDef.\n";
            AllocateLike(sums, squared);
        }
        blocks = BlocksOf(squared);
        reached.assign(blocks.size(), 0);
        if (!ForBlocksOnThreads(blocks.size(), threadCount, poll,
                                [&](std::size_t b)
                                {
                                    ForSetCells(squared, blocks[b],
                                                [&](int x, int y, int z, float)
                                                { reached[b] = reached[b] || Reached(field, sided, x, y, z); });
                                }))
            return false;
        // Making a band's blocks takes a while at the finest lattices: goOn is asked every few hundred.
        const auto make = [&](auto& grid, const CPartsGoOn& goOn)
        {
            for (std::size_t b = 0; b < blocks.size() && ((b & 255) != 0 || goOn()); ++b)
                if (reached[b])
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
    if (!ForBlocksOnThreads(blocks.size(), threadCount, poll,
                            [&](std::size_t b)
                            {
                                if (reached[b])
                                    ForSetCells(squared, blocks[b],
                                                [&](int x, int y, int z, float)
                                                {
                                                    if (Reached(field, sided, x, y, z))
                                                        AddNode(sums, field, w, skipColor, x, y, z);
                                                });
                            }))
        return false;
    auto& separation = sums.weightedSeparationGrid;
    separation.SetDefault(std::max(separation.GetDefault(), w * field.GetBlendSeparationGrid().GetDefault()));
    return true;
}

bool ReachesNode(const SparseDistanceField& field, int x, int y, int z)
{
    return field.GetSquaredDistanceGrid().IsSet(x, y, z) && Reached(field, HasSides(field), x, y, z);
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
    // Whether mesh i is measured at node (x, y, z).
    const auto measured = [&](std::size_t i, int x, int y, int z)
    { return far[i] && weights[i] > 0 && !far[i]->Reached(x, y, z); };
    // The parts hold about as many measures each, so that the share of parts done is the share of the work.
    std::vector<long long> work(blocks.size(), 0);
    if (!ForBlocksOnThreads(blocks.size(), threadCount, poll,
                            [&](std::size_t b)
                            {
                                ForSetCells(lattice, blocks[b],
                                            [&](int x, int y, int z, float reached)
                                            {
                                                for (std::size_t i = 0; i < far.size() && i < weights.size();
                                                     ++i)
                                                    work[b] += reached > 0 && measured(i, x, y, z) ? 1 : 0;
                                            });
                            }))
        return -1;
    std::atomic<long long> added{0};
    const bool done = ForBlockRanges(
        SplitByWork(work, kFarScanParts), threadCount, poll, true,
        [&](std::size_t b)
        {
            long long here = 0;
            ForSetCells(lattice, blocks[b],
                        [&](int x, int y, int z, float reached)
                        {
                            if (!(reached > 0))
                                return; // reached by meshes of no weight alone: dropped by the rescaling
                            bool any = false;
                            for (std::size_t i = 0; i < far.size() && i < weights.size(); ++i)
                            {
                                if (!measured(i, x, y, z))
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

bool NormalizeBlendFields(CBlendAccumulators& sums, float totalWeight, CProgressPoll* poll, int threadCount)
{
    // Every node set in the weights is set in every sum but the colours, so only flags and values of blocks
    // that exist change: the blocks go on several threads.
    const auto blocks = BlocksOf(sums.weightSumGrid);
    return ForBlocksOnThreads(
        blocks.size(), threadCount, poll,
        [&](std::size_t b)
        {
            ForSetCells(sums.weightSumGrid, blocks[b],
                        [&](int x, int y, int z, float f)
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
                        });
        });
}
