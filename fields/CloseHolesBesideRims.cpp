#include "fields/CloseHolesBesideRims.h"

#include "fields/CapOpenRims.h"
#include "fields/VertexForest.h"
#include "toolbox/CMesh.h"
#include "toolbox/OpenRimEdges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <set>
#include <unordered_map>

namespace
{

// The rims of the kept triangles (those whose remove is 0), each known by its least vertex, kept up to date
// as holes close: a closing changes only the rims through the corners of the triangles it keeps again.
class CHoleCloser
{
public:
    CHoleCloser(const CMesh& surface, const std::vector<std::vector<int>>& around, std::vector<char>& remove,
                float voxel)
        : m_surface(surface), m_around(around), m_remove(remove), m_voxel(voxel),
          m_cell(kBesideVoxels * voxel), m_rim(around.size(), -1), m_size(around.size(), 0),
          m_pieces(around.size()), m_inCells(around.size(), 0), m_mark(around.size(), 0)
    {
        std::iota(m_pieces.begin(), m_pieces.end(), 0);
        std::vector<int> kept;
        for (int t = 0; t < surface.GetTriangleCount(); ++t)
            if (surface.IsTriangleSet(t) && !remove[static_cast<std::size_t>(t)])
            {
                const auto& triangle = surface.GetTriangle(t);
                kept.insert(kept.end(),
                            {triangle.GetVertex(0), triangle.GetVertex(1), triangle.GetVertex(2)});
                Join(m_pieces, triangle.GetVertex(0), triangle.GetVertex(1));
                Join(m_pieces, triangle.GetVertex(0), triangle.GetVertex(2));
            }
        std::vector<int> rims(around.size());
        std::iota(rims.begin(), rims.end(), 0);
        const std::vector<std::pair<int, int>> edges = OpenRimEdges(kept);
        for (const auto& [a, b] : edges)
            Join(rims, a, b);
        for (const auto& [a, b] : edges)
            for (const int v : {a, b})
                if (const auto at = static_cast<std::size_t>(v); m_rim[at] < 0)
                {
                    m_rim[at] = Root(rims, v);
                    ++m_size[static_cast<std::size_t>(m_rim[at])];
                    AddToCells(v);
                    m_queue.insert(m_rim[at]);
                }
    }

    // Tries every hole, in the order of their least vertex, and again those near a hole that closed.
    // Returns the holes left at most kLeftHoleVoxels across, each in loops as a cap runs them (CapLoop), in
    // the order of their least vertex.
    std::vector<std::vector<int>> Run()
    {
        while (!m_queue.empty())
        {
            const int least = *m_queue.begin();
            m_queue.erase(m_queue.begin());
            if (m_rim[static_cast<std::size_t>(least)] != least)
                continue; // no longer a rim's least vertex
            const std::vector<int> hole = SmallRim(least);
            if (hole.empty() || !Beside(hole) || !Close(hole))
                m_passed.insert(least);
        }
        std::vector<std::vector<int>> left;
        for (const int least : m_passed)
            if (m_rim[static_cast<std::size_t>(least)] == least)
                if (const std::vector<int> hole = RimThrough(least, kLeftHoleVoxels * m_voxel); !hole.empty())
                    for (std::vector<int>& loop : CapOrder(hole))
                        left.push_back(std::move(loop));
        return left;
    }

private:
    // The hole's rim in loops as a cap runs them (CapLoops of its kept triangles, a rim passing a vertex
    // twice split there).
    std::vector<std::vector<int>> CapOrder(const std::vector<int>& hole) const
    {
        std::vector<int> triangles;
        std::set<int> seen;
        for (const int v : hole)
            for (const int t : m_around[static_cast<std::size_t>(v)])
                if (!m_remove[static_cast<std::size_t>(t)] && seen.insert(t).second)
                    for (int k = 0; k < 3; ++k)
                        triangles.push_back(m_surface.GetTriangle(t).GetVertex(k));
        const std::set<int> onTheHole(hole.begin(), hole.end());
        std::vector<std::vector<int>> loops = CapLoops(triangles, m_around.size());
        std::erase_if(
            loops, [&](const std::vector<int>& loop)
            { return !std::all_of(loop.begin(), loop.end(), [&](int v) { return onTheHole.count(v); }); });
        return loops;
    }

    // Whether the edge a-b is used by one kept triangle.
    bool OnARim(int a, int b) const
    {
        int uses = 0;
        for (const int t : m_around[static_cast<std::size_t>(a)])
            if (!m_remove[static_cast<std::size_t>(t)])
            {
                const auto& triangle = m_surface.GetTriangle(t);
                uses +=
                    triangle.GetVertex(0) == b || triangle.GetVertex(1) == b || triangle.GetVertex(2) == b;
            }
        return uses == 1;
    }

    // Calls visit(w) for each w joined to v by an edge used by one kept triangle.
    template <typename Visit> void ForRimNeighbours(int v, Visit visit) const
    {
        for (const int t : m_around[static_cast<std::size_t>(v)])
            if (!m_remove[static_cast<std::size_t>(t)])
                for (int k = 0; k < 3; ++k)
                    if (const int w = m_surface.GetTriangle(t).GetVertex(k); w != v && OnARim(v, w))
                        visit(w);
    }

    // The vertices of the rim through v, joined through rim edges as the kept triangles stand; reach: how far
    // across it may reach (its box's widest side), beyond which the walk stops and returns nothing.
    std::vector<int> RimThrough(int v, float reach = INFINITY)
    {
        std::vector<int> rim{v};
        m_mark[static_cast<std::size_t>(v)] |= kOnWalk;
        Toolbox::CPoint<float> low = m_surface.GetVertex(v), high = low;
        bool within = true;
        for (std::size_t next = 0; next < rim.size() && within; ++next)
            ForRimNeighbours(
                rim[next],
                [&](int w)
                {
                    if (m_mark[static_cast<std::size_t>(w)] & kOnWalk)
                        return;
                    m_mark[static_cast<std::size_t>(w)] |= kOnWalk;
                    rim.push_back(w);
                    for (int i = 0; i < 3; ++i)
                        low[i] = std::min(low[i], m_surface.GetVertex(w)[i]),
                        high[i] = std::max(high[i], m_surface.GetVertex(w)[i]);
                    within = within && std::max({high.x - low.x, high.y - low.y, high.z - low.z}) <= reach;
                });
        for (const int w : rim)
            m_mark[static_cast<std::size_t>(w)] &= ~kOnWalk;
        return within ? rim : std::vector<int>();
    }

    // The rim whose least vertex is least when it reaches at most kHoleVoxels across, else nothing.
    std::vector<int> SmallRim(int least) { return RimThrough(least, kHoleVoxels * m_voxel); }

    // Whether a wide rim (reaching farther than kHoleVoxels across, an opening's) of the hole's piece lies
    // within kBesideVoxels of it; such rims are listed in m_wide. Another small hole beside it is none: a
    // closing that joined the two would leave one larger hole where the scans hold surface.
    bool Beside(const std::vector<int>& hole)
    {
        const int piece = Root(m_pieces, hole.front()), own = m_rim[static_cast<std::size_t>(hole.front())];
        m_wide.clear();
        std::set<int> small;
        for (const int v : hole)
            ForNear(m_surface.GetVertex(v), 1,
                    [&](int w)
                    {
                        const int rim = m_rim[static_cast<std::size_t>(w)];
                        if (rim < 0 || rim == own || m_wide.count(rim) || small.count(rim) ||
                            m_size[static_cast<std::size_t>(rim)] <= static_cast<int>(hole.size()) ||
                            Root(m_pieces, w) != piece ||
                            (m_surface.GetVertex(w) - m_surface.GetVertex(v)).Length() > m_cell)
                            return;
                        (SmallRim(rim).empty() ? m_wide : small).insert(rim);
                    });
        return !m_wide.empty();
    }

    // Keeps again the removed triangles with a corner on the hole, then if need be those with a corner on
    // them, until the rims are fewer and the hole closed or joined a wide rim beside it (m_wide; JoinWide);
    // leaves them removed when they never are. Whether they stay.
    bool Close(const std::vector<int>& hole)
    {
        std::vector<std::pair<int, char>> kept; // the triangles kept again, and what they were
        std::vector<int> front = hole, corners;
        for (const int v : hole)
            m_mark[static_cast<std::size_t>(v)] |= kReached;
        bool fewer = false;
        std::vector<std::vector<int>> after;
        for (int ring = 0; ring < kHoleRings && !fewer; ++ring)
        {
            std::vector<int> next;
            for (const int v : front)
                for (const int t : m_around[static_cast<std::size_t>(v)])
                    if (char& part = m_remove[static_cast<std::size_t>(t)]; part != 0)
                    {
                        kept.emplace_back(t, part);
                        part = 0;
                        for (int k = 0; k < 3; ++k)
                            if (const int c = m_surface.GetTriangle(t).GetVertex(k);
                                !(m_mark[static_cast<std::size_t>(c)] & kCorner))
                            {
                                m_mark[static_cast<std::size_t>(c)] |= kCorner;
                                corners.push_back(c);
                                if (!(m_mark[static_cast<std::size_t>(c)] & kReached))
                                    m_mark[static_cast<std::size_t>(c)] |= kReached, next.push_back(c);
                            }
                    }
            front = std::move(next);
            after = RimsThrough(corners);
            fewer = after.size() < RimsBefore(corners) &&
                    JoinWide(after, m_rim[static_cast<std::size_t>(hole.front())]);
        }
        for (const int v : hole)
            m_mark[static_cast<std::size_t>(v)] &= ~(kReached | kCorner);
        for (const int v : corners)
            m_mark[static_cast<std::size_t>(v)] &= ~(kReached | kCorner);
        if (!fewer)
        {
            for (const auto& [t, part] : kept)
                m_remove[static_cast<std::size_t>(t)] = part;
            return false;
        }
        Closed(kept, corners, after);
        return true;
    }

    // Whether each of the rims (as the kept triangles stand) that holds a vertex of the hole's rim own holds
    // a vertex of a wide rim of m_wide too, as the rims were listed: the hole closed, or joined the opening.
    bool JoinWide(const std::vector<std::vector<int>>& rims, int own) const
    {
        const auto on = [&](const std::vector<int>& rim, const auto& which)
        {
            return std::any_of(rim.begin(), rim.end(),
                               [&](int v) { return which(m_rim[static_cast<std::size_t>(v)]); });
        };
        return std::all_of(rims.begin(), rims.end(),
                           [&](const std::vector<int>& rim) {
                               return !on(rim, [&](int r) { return r == own; }) ||
                                      on(rim, [&](int r) { return m_wide.count(r) > 0; });
                           });
    }

    // How many rims pass through the vertices, as the rims were listed.
    std::size_t RimsBefore(const std::vector<int>& vertices) const
    {
        std::set<int> rims;
        for (const int v : vertices)
            if (const int rim = m_rim[static_cast<std::size_t>(v)]; rim >= 0)
                rims.insert(rim);
        return rims.size();
    }

    // The rims through the vertices as the kept triangles stand, each once. Only they differ from the rims
    // listed when the triangles kept again have their corners among the vertices.
    std::vector<std::vector<int>> RimsThrough(const std::vector<int>& vertices)
    {
        std::vector<std::vector<int>> rims;
        for (const int v : vertices)
        {
            if (m_mark[static_cast<std::size_t>(v)] & kListed)
                continue;
            bool onARim = false;
            ForRimNeighbours(v, [&](int) { onARim = true; });
            if (!onARim)
                continue;
            rims.push_back(RimThrough(v));
            for (const int w : rims.back())
                m_mark[static_cast<std::size_t>(w)] |= kListed;
        }
        for (const auto& rim : rims)
            for (const int w : rim)
                m_mark[static_cast<std::size_t>(w)] &= ~kListed;
        return rims;
    }

    // Lists the rims a closing changed (through the corners of the triangles it kept, rims now), joins the
    // pieces it joined, and queues again those rims and the holes passed near them.
    void Closed(const std::vector<std::pair<int, char>>& kept, const std::vector<int>& corners,
                const std::vector<std::vector<int>>& rims)
    {
        bool joined = false;
        for (const auto& [t, part] : kept)
            for (int k = 1; k < 3; ++k)
            {
                const int a = m_surface.GetTriangle(t).GetVertex(0),
                          b = m_surface.GetTriangle(t).GetVertex(k);
                joined = joined || Root(m_pieces, a) != Root(m_pieces, b);
                Join(m_pieces, a, b);
            }
        for (const int v : corners)
            m_rim[static_cast<std::size_t>(v)] = -1;
        std::vector<int> near = corners;
        for (const auto& rim : rims)
        {
            const int least = *std::min_element(rim.begin(), rim.end());
            m_size[static_cast<std::size_t>(least)] = static_cast<int>(rim.size());
            for (const int v : rim)
                m_rim[static_cast<std::size_t>(v)] = least, AddToCells(v), near.push_back(v);
            m_queue.insert(least);
        }
        // A hole passed may now lie beside a longer rim, or close where the surface around it changed; when
        // pieces joined, a hole may lie beside a rim of its piece anywhere.
        for (const int v : near)
            ForNear(m_surface.GetVertex(v), 2,
                    [&](int w)
                    {
                        if (const int rim = m_rim[static_cast<std::size_t>(w)];
                            rim >= 0 && m_passed.erase(rim))
                            m_queue.insert(rim);
                    });
        if (joined)
            m_queue.insert(m_passed.begin(), m_passed.end()), m_passed.clear();
    }

    std::array<std::int64_t, 3> CellOf(const Toolbox::CPoint<float>& p) const
    {
        return {static_cast<std::int64_t>(std::floor(p.x / m_cell)),
                static_cast<std::int64_t>(std::floor(p.y / m_cell)),
                static_cast<std::int64_t>(std::floor(p.z / m_cell))};
    }

    static std::uint64_t Key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        return (static_cast<std::uint64_t>(x) & 0x1fffff) << 42 |
               (static_cast<std::uint64_t>(y) & 0x1fffff) << 21 | (static_cast<std::uint64_t>(z) & 0x1fffff);
    }

    void AddToCells(int v)
    {
        if (m_inCells[static_cast<std::size_t>(v)])
            return;
        m_inCells[static_cast<std::size_t>(v)] = 1;
        const auto c = CellOf(m_surface.GetVertex(v));
        m_cells[Key(c[0], c[1], c[2])].push_back(v);
    }

    // Calls visit(w) for the vertices once on a rim in the cells within cells of p's.
    template <typename Visit> void ForNear(const Toolbox::CPoint<float>& p, int cells, Visit visit) const
    {
        const auto c = CellOf(p);
        for (std::int64_t x = c[0] - cells; x <= c[0] + cells; ++x)
            for (std::int64_t y = c[1] - cells; y <= c[1] + cells; ++y)
                for (std::int64_t z = c[2] - cells; z <= c[2] + cells; ++z)
                    if (const auto it = m_cells.find(Key(x, y, z)); it != m_cells.end())
                        for (const int w : it->second)
                            visit(w);
    }

    // Marks of vertices during a walk or a closing, cleared after.
    static constexpr char kOnWalk = 1, kReached = 2, kCorner = 4, kListed = 8;

    const CMesh& m_surface;
    const std::vector<std::vector<int>>& m_around;
    std::vector<char>& m_remove;
    float m_voxel;
    float m_cell;              // the cells of rim vertices: kBesideVoxels
    std::vector<int> m_rim;    // each vertex's rim (its least vertex), -1 for none
    std::vector<int> m_size;   // by a rim's least vertex: its vertex count
    std::vector<int> m_pieces; // the kept triangles' corners joined
    std::unordered_map<std::uint64_t, std::vector<int>> m_cells; // vertices on a rim now or once
    std::vector<char> m_inCells;
    std::vector<char> m_mark;
    std::set<int> m_queue;  // the rims to try, by least vertex
    std::set<int> m_passed; // the rims tried and passed
    std::set<int> m_wide;   // the wide rims beside the hole tried
};

} // namespace

std::vector<std::vector<int>> CloseHolesBesideRims(const CMesh& surface,
                                                   const std::vector<std::vector<int>>& around,
                                                   std::vector<char>& remove, float voxel)
{
    return CHoleCloser(surface, around, remove, voxel).Run();
}
