#include "fields/FarScans.h"

#include "fields/BlendAccumulators.h"
#include "fields/CapOpenRims.h"
#include "fields/RunInParts.h"
#include "fields/SparseDistanceField.h"
#include "toolbox/LiesInsideSurface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace
{
// How much farther than its reach a node beyond it is asked whether the scan's caps lie nearer than its
// own surface.
constexpr float kWiderReach = 4;

int CellOf(int x, int y, int z)
{
    return (x & 3) | (y & 3) << 2 | (z & 3) << 4;
}
} // namespace

CFarScan::CFarScan(SparseDistanceField& field, int threadCount)
{
    const auto& distances = field.GetDistanceGrid();
    for (int k = 0; k < 3; ++k)
        m_blocks[k] = distances.GetBlocks(k);
    m_band = static_cast<float>(field.GetMaximumDistance());
    // Ranges of blocks on the threads, each listing its reached blocks in increasing index; joined in range
    // order, the list is the same on any thread count.
    const std::vector<long long> bounds = SplitPresentBlocks(distances, 4 * ResolveThreadCount(threadCount));
    std::vector<std::vector<std::pair<long long, std::uint64_t>>> ranges(bounds.size() - 1);
    RunInParts(static_cast<int>(ranges.size()), threadCount, nullptr,
               [&](int range, const CPartsGoOn&)
               {
                   auto& reached = ranges[static_cast<std::size_t>(range)];
                   distances.ForEachBlockIn(bounds[static_cast<std::size_t>(range)],
                                            bounds[static_cast<std::size_t>(range) + 1],
                                            [&](long long index, const auto&)
                                            {
                                                if (const std::uint64_t cells = ::ReachedCells(field, index))
                                                    reached.emplace_back(index, cells);
                                            });
               });
    for (auto& range : ranges)
        m_reached.insert(m_reached.end(), range.begin(), range.end());
    for (const auto& [index, cells] : m_reached)
        m_reachedCount += std::popcount(cells);
    SparseDistanceField::BlendGeometry geometry = field.TakeBlendGeometry();
    m_vertices = std::move(geometry.vertices);
    m_triangles = std::move(geometry.triangles);
    m_capTriangles = geometry.capTriangles;
    m_winding = std::move(geometry.winding); // built beside the field's sides when the capped scan is closed
    // The search structures are built here, beside the other scans' fields, rather than at the first
    // question, where every thread would wait for each scan's build in turn.
    std::call_once(m_built, [&] { Build(); });
}

long long CFarScan::BlockOf(int x, int y, int z) const
{
    return (static_cast<long long>(z >> 2) * m_blocks[1] + (y >> 2)) * m_blocks[0] + (x >> 2);
}

bool CFarScan::Reached(int x, int y, int z) const
{
    return (ReachedCells(BlockOf(x, y, z)) >> CellOf(x, y, z) & std::uint64_t{1}) != 0;
}

std::uint64_t CFarScan::ReachedCells(long long index) const
{
    const auto found = std::lower_bound(m_reached.begin(), m_reached.end(), index,
                                        [](const auto& entry, long long i) { return entry.first < i; });
    return found != m_reached.end() && found->first == index ? found->second : 0;
}

void CFarScan::Build() const
{
    // Cells of the band's size: a node beyond the band finds the scan a cell or two away.
    const float cell = m_band > 0 ? m_band : 1.0f;
    m_own = std::make_unique<CTriangleCells>(m_vertices, m_triangles, cell);
    m_caps = std::make_unique<CTriangleCells>(m_vertices, m_triangles, cell);
    const int count = static_cast<int>(m_triangles.size() / 3);
    for (int t = 0; t < count; ++t)
        (t < count - m_capTriangles ? *m_own : *m_caps).Add(t);
    if (!m_winding.IsBuilt())
    {
        m_all.resize(static_cast<std::size_t>(count));
        std::iota(m_all.begin(), m_all.end(), 0);
        m_lines =
            std::make_unique<CTriangleLineSearch>(m_vertices, m_triangles, m_all, InsideLineDirections());
    }
}

float CFarScan::SignedDistance(const Toolbox::CPoint<float>& p, float reach, bool& capped, int x, int y,
                               int z) const
{
    std::call_once(m_built, [&] { Build(); });
    // The caps matter only where they lie nearer than the scan's own surface. Nearest the rim itself
    // (which cap and scan share) counts as capped: the scan's field leaves such nodes sideless, and the cap
    // decides beyond them. So does a node whose nearest own point lies on the wall just past the rim, the
    // rim hardly farther (kRimTie): it lies beyond the opening, where the scan holds nothing.
    const float own = m_own->Distance(p, reach);
    const float cap = m_capTriangles > 0 ? m_caps->Distance(p, std::min(own * kRimTie, reach)) : INFINITY;
    const auto nearerTheCap = [](float toCap, float toOwn)
    { return std::isfinite(toCap) && toCap <= toOwn * kRimTie; };
    capped = nearerTheCap(cap, own);
    if (m_capTriangles > 0 && !std::isfinite(own) && !std::isfinite(cap))
    {
        // Both beyond reach: which lies nearer is looked for farther out (the distance stays reach).
        const float wider = kWiderReach * reach, ownFar = m_own->Distance(p, wider);
        capped = nearerTheCap(m_caps->Distance(p, std::min(ownFar * kRimTie, wider)), ownFar);
    }
    const float distance = std::min({own, cap, reach});
    bool inside = false;
    if (m_winding.IsBuilt())
        inside = m_winding.WindingAt(x, y, z) > 0;
    else
    {
        // An open scan (a rim left uncapped, a bowl) tells its side only where every line agrees.
        std::vector<CTriangleLineSearch::Hit> hits;
        const int odd = OddHalfLines(
            *m_lines, p, [](int) { return true; }, hits);
        if (odd != 0 && odd != 6)
            return NAN;
        inside = odd == 6;
    }
    return inside ? distance : -distance;
}
