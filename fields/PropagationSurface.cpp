#include "fields/PropagationSurface.h"

#include "fields/CloseAtBandEdge.h"
#include "fields/PropagationMethod.h"
#include "fields/RunInParts.h"
#include "toolbox/CProgressPoll.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

namespace
{
// Calls f(x, y, z) for every set node of grid, as ForEachSet orders them; asks poll (may be null) once per
// block and passes over the rest once it asked to stop. Its cost follows the band, not the lattice.
template <typename Grid, typename F> void ForEachSetNode(const Grid& grid, CProgressPoll* poll, F f)
{
    grid.ForEachSetWhile([poll] { return CProgressPoll::GoOn(poll); },
                         [&](int x, int y, int z, const auto&) { f(x, y, z); });
}

template <typename Grid> void AllocateLike(Grid& grid, const SparseGridHash<Toolbox::CVector<float>>& like)
{
    grid.Allocate(like.GetSizeX(), like.GetSizeY(), like.GetSizeZ());
    grid.SetCorners(like.GetLower(), like.GetUpper());
}

// The values of the set nodes among the 26 around (x, y, z) inside the grid.
void GatherSetNeighbours(const SparseGridHash<float>& s, int x, int y, int z, std::vector<float>& values)
{
    values.clear();
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int nx = x + dx, ny = y + dy, nz = z + dz;
                if ((dx || dy || dz) && nx >= 0 && ny >= 0 && nz >= 0 && nx < s.GetSizeX() &&
                    ny < s.GetSizeY() && nz < s.GetSizeZ() && s.IsSet(nx, ny, nz))
                    values.push_back(s.Get(nx, ny, nz));
            }
}

// S at a node: half the dot product of the unit copy of the oriented vector u with the reference vector c.
float SignedValue(Toolbox::CVector<float> u, const Toolbox::CVector<float>& c)
{
    const float length = std::sqrt(u.Dot(u));
    if (length != 0)
        u *= 1.0f / length;
    return 0.5f * u.Dot(c);
}

double SignedVolume(const std::vector<Toolbox::CPoint<float>>& points,
                    const std::vector<IsoTriangleIndices>& tris)
{
    double volume = 0;
    for (const IsoTriangleIndices& t : tris)
    {
        const auto &a = points[t[0]], &b = points[t[1]], &c = points[t[2]];
        volume += a.x * (double(b.y) * c.z - double(b.z) * c.y) -
                  a.y * (double(b.x) * c.z - double(b.z) * c.x) +
                  a.z * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return volume;
}
} // namespace

PropagationSurface::PropagationSurface(SparseGridHashWithDefault<float>& a,
                                       const SparseGridHashWithDefault<float>& b, const VectorGrid& c,
                                       const VectorGrid& p, const VectorGrid* d)
    : m_a(a), m_givenB(b), m_c(c), m_p(p), m_d(d ? *d : c)
{
    AllocateLike(m_oriented, c);
}

// A is divided by its largest value and B mapped to 1 - (v - lo) / (hi - lo). They only rank the nodes for
// the propagation: a field that cannot be rescaled (largest A not above 0, B constant) keeps A as it is and
// gives B the value 1 throughout, instead of dividing by zero.
void PropagationSurface::NormaliseFields()
{
    m_b = m_givenB;
    float largest = 0;
    bool any = false;
    ForEachSetNode(m_a, m_poll,
                [&](int x, int y, int z)
                {
                    if (m_a.IsSet(x, y, z))
                        largest = any ? std::max(largest, m_a.Get(x, y, z)) : m_a.Get(x, y, z), any = true;
                });
    if (any && largest > 0)
        ForEachSetNode(m_a, m_poll,
                    [&](int x, int y, int z)
                    {
                        if (m_a.IsSet(x, y, z))
                            m_a.GetRef(x, y, z) /= largest;
                    });
    float lo = 0, hi = 0;
    any = false;
    ForEachSetNode(m_b, m_poll,
                [&](int x, int y, int z)
                {
                    if (!m_b.IsSet(x, y, z))
                        return;
                    const float v = m_b.Get(x, y, z);
                    lo = any ? std::min(lo, v) : v, hi = any ? std::max(hi, v) : v, any = true;
                });
    hi = std::max(hi, m_b.GetDefault());
    const auto rescale = [&](float v) { return hi > lo ? 1 - (v - lo) / (hi - lo) : 1.0f; };
    ForEachSetNode(m_b, m_poll,
                [&](int x, int y, int z)
                {
                    if (m_b.IsSet(x, y, z))
                        m_b.GetRef(x, y, z) = rescale(m_b.Get(x, y, z));
                });
    m_b.SetDefault(rescale(m_b.GetDefault()));
}

void PropagationSurface::OrientVectorField(std::ostream* log)
{
    AllocateLike(m_signed, m_c);
    if (m_orientedInput)
    {
        // S straight from D where C is set, on the threads by ranges of blocks.
        AllocateLike(m_order, m_c); // no propagation: every point has the same order
        MapSetCellsInParts(m_signed, m_d, m_threads, m_poll,
                           [&](int x, int y, int z, const Toolbox::CVector<float>& u, auto& out)
                           {
                               if (m_c.IsSet(x, y, z))
                                   out.GetRef(x, y, z) = SignedValue(u, m_c.Get(x, y, z));
                           });
        return;
    }
    AllocateLike(m_mask, m_c);
    AllocateLike(m_oriented, m_c);
    ForEachSetNode(m_p, m_poll,
                [&](int x, int y, int z)
                {
                    if (m_p.IsSet(x, y, z))
                        m_mask.GetRef(x, y, z) = true;
                });
    int counter = 0;
    CreatePropagationMethod(4)->Propagate(m_a, m_c, m_p, m_d, m_b, m_oriented, m_mask, m_order, counter, true,
                                          log);
    ForEachSetNode(m_oriented, m_poll,
                [&](int x, int y, int z)
                {
                    if (m_oriented.IsSet(x, y, z))
                        m_signed.GetRef(x, y, z) = SignedValue(m_oriented.Get(x, y, z), m_c.Get(x, y, z));
                });
}

// Extends S over C's band, nodes with the most set neighbours first, each taking the mean of its set
// neighbours at its turn. A node that has none then stays unset (a mean of nothing is undefined).
void PropagationSurface::FillUnsetNodes()
{
    using Candidate = std::pair<int, std::array<int, 3>>;
    std::priority_queue<Candidate> queue;
    std::vector<float> values;
    ForEachSetNode(m_c, m_poll,
                [&](int x, int y, int z)
                {
                    if (!m_c.IsSet(x, y, z) || m_signed.IsSet(x, y, z))
                        return;
                    GatherSetNeighbours(m_signed, x, y, z, values);
                    queue.push({static_cast<int>(values.size()), {-z, -y, -x}});
                });
    while (!queue.empty() && CProgressPoll::GoOn(m_poll))
    {
        const auto [count, key] = queue.top();
        queue.pop();
        const int x = -key[2], y = -key[1], z = -key[0];
        GatherSetNeighbours(m_signed, x, y, z, values);
        if (values.empty())
            continue;
        float sum = 0;
        for (const float v : values)
            sum += v;
        m_signed.GetRef(x, y, z) = sum / static_cast<float>(values.size());
        if (!m_orientedInput)
            m_mask.GetRef(x, y, z) = true;
    }
}

// Hue (1 - t) * 320 with t the point's propagation order scaled to 0..1 (0 throughout when every point has
// the same order).
void PropagationSurface::ColourByOrder(const std::vector<Toolbox::CPoint<float>>& points,
                                       std::vector<Color>& colors) const
{
    std::vector<unsigned> order(points.size());
    unsigned lo = ~0u, hi = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        order[i] = m_order.Interpolate(points[i].x, points[i].y, points[i].z);
        lo = std::min(lo, order[i]), hi = std::max(hi, order[i]);
    }
    colors.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const double t = hi > lo ? std::clamp(double(order[i] - lo) / double(hi - lo), 0.0, 1.0) : 0.0;
        colors[i] = Color((1 - t) * 320, 0.5, 0.8, Color::kHls);
    }
}

bool PropagationSurface::ExtractSurface(double iso, std::vector<Toolbox::CPoint<float>>& points,
                                        std::vector<Color>& colors,
                                        std::vector<IsoTriangleIndices>& triangles, std::ostream* log)
{
    points.clear(), colors.clear(), triangles.clear();
    if (!m_orientedInput)
        NormaliseFields(); // A and B rank the nodes for the propagation alone
    OrientVectorField(log);
    FillUnsetNodes();
    if (log)
        *log << "Signed field formed.\n";
    // With one given orientation the sides are known everywhere: a surface that runs into the band's edge
    // (where a scan's open rim leaves a region sideless) is capped there instead of left open.
    if (m_orientedInput && CProgressPoll::GoOn(m_poll))
        CloseAtBandEdge(m_signed, log, m_poll, m_threads);
    if (!CProgressPoll::GoOn(m_poll))
        return false;
    const bool any = PolygonizeGrid(iso, m_signed, points, colors, triangles, log, !m_orientedInput, m_poll,
                                    m_threads);
    ColourByOrder(points, colors);
    // Which side S is positive on depends on the orientation the propagation chose from its seed; turn the
    // triangles once so that the surface faces out of the volume it encloses.
    if (SignedVolume(points, triangles) < 0)
        for (IsoTriangleIndices& t : triangles)
            std::swap(t[0], t[1]);
    return any;
}
