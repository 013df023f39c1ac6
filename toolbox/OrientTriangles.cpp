#include "toolbox/OrientTriangles.h"

#include "toolbox/CMesh.h"
#include "toolbox/ForEachSlice.h"
#include "toolbox/LiesInsideSurface.h"
#include "toolbox/TriangleLineSearch.h"
#include "toolbox/VoteOutsideByRays.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace
{

using Point = std::array<double, 3>;

// Corners of a closed part tested against another closed part that may hold it.
constexpr std::size_t kInsideSamples = 200;
// A loose flake holds under this share of the mesh's area.
constexpr double kLooseShare = 0.01;
// A part whose triangles facing against the rest are at most this share of it has the facing of the rest
// as its file's facing: the few others are strays (as decimation and scanner software leave them).
constexpr double kStrayShare = 0.1;
// Triangles whose edges one thread looks up at least: fewer are not worth a thread.
constexpr std::size_t kTrianglesPerSlice = 16384;

// How the triangles around one triangle's edge use it: how many there are (the triangle's own included; 3
// for three or more) and, of one other, which it is and whether it runs the edge the same way as the
// triangle. Eight bytes: one is kept for every edge of every triangle.
struct EdgeUse
{
    int other = -1;
    std::uint8_t count = 0;
    bool sameWay = false;
};

bool HasRepeatedCorner(const int* c)
{
    return c[0] == c[1] || c[1] == c[2] || c[2] == c[0];
}

Point VertexAt(const std::vector<float>& vertices, int v)
{
    return {vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]};
}

Point Minus(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point Cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A part of the mesh: its triangles, whether each is to be turned, and what is known of it.
// A box around points.
struct Box
{
    Point lower{INFINITY, INFINITY, INFINITY}, upper{-INFINITY, -INFINITY, -INFINITY};

    bool Holds(const Point& p) const
    {
        for (int k = 0; k < 3; ++k)
            if (p[k] < lower[k] || p[k] > upper[k])
                return false;
        return true;
    }
    double BoxVolume() const
    {
        const Point size = Minus(upper, lower);
        return size[0] * size[1] * size[2];
    }
};

struct Part : Box
{
    std::vector<int> triangles;
    bool closed = true;
    bool orientable = true;
    int turned = 0;
};

// Parts that share corners: one surface as a scan gives it, however its edges split it into parts.
struct Body : Box
{
    std::vector<int> parts;
};

// What holds a closed part: another closed part, or a body (an index into either; -1 for neither).
struct Holder
{
    int part = -1;
    int body = -1;
};

class Orienter
{
public:
    Orienter(const std::vector<float>& vertices, std::vector<int>& triangles)
        : m_vertices(vertices), m_triangles(triangles), m_turn(triangles.size() / 3, 0),
          m_partOf(triangles.size() / 3, -1)
    {
        // Each vertex's triangles, in one array.
        m_first.assign(vertices.size() / 3 + 1, 0);
        for (std::size_t t = 0; t < m_turn.size(); ++t)
            for (int k = 0; k < 3 && !HasRepeatedCorner(Corners(t)); ++k)
                ++m_first[static_cast<std::size_t>(Corners(t)[k]) + 1];
        for (std::size_t v = 1; v < m_first.size(); ++v)
            m_first[v] += m_first[v - 1];
        m_around.resize(static_cast<std::size_t>(m_first.back()));
        std::vector<int> next(m_first.begin(), m_first.end() - 1);
        for (std::size_t t = 0; t < m_turn.size(); ++t)
            for (int k = 0; k < 3 && !HasRepeatedCorner(Corners(t)); ++k)
                m_around[static_cast<std::size_t>(next[static_cast<std::size_t>(Corners(t)[k])]++)] =
                    static_cast<int>(t);
        // How each edge of each triangle is used, looked up once: each triangle's entries are its own, so
        // the slices write apart and the table does not depend on how many threads fill it.
        m_edges.resize(3 * m_turn.size());
        ForEachSlice(m_turn.size(), kTrianglesPerSlice,
                     [&](std::size_t first, std::size_t last)
                     {
                         for (std::size_t t = first; t < last; ++t)
                             for (int k = 0; k < 3 && !HasRepeatedCorner(Corners(t)); ++k)
                                 m_edges[3 * t + static_cast<std::size_t>(k)] = UseOf(t, k);
                     });
    }

    CTriangleOrientation Run()
    {
        CTriangleOrientation outcome;
        for (std::size_t t = 0; t < m_turn.size(); ++t)
            for (int k = 0; k < 3 && !HasRepeatedCorner(Corners(t)); ++k)
                outcome.rimEdges += Edge(t, k).count == 1 ? 1 : 0;
        for (std::size_t t = 0; t < m_turn.size(); ++t)
            if (m_partOf[t] < 0 && !HasRepeatedCorner(Corners(t)))
                Grow(static_cast<int>(t));
        GroupIntoBodies();
        std::vector<int>& sides = m_sides;
        sides.assign(m_parts.size(), 0);
        m_enclosing.assign(m_parts.size(), 0);
        // Open parts first: a closed part held inside a surface of open parts (a scan split at
        // non-manifold edges or open at rims) faces as its file sets it against that surface's facing.
        for (const bool closed : {false, true})
            for (std::size_t p = 0; p < m_parts.size(); ++p)
                if (m_parts[p].closed == closed && m_parts[p].orientable)
                    sides[p] = Side(p);
        FollowTheSurfaceAround(sides);
        std::vector<double> areas(m_parts.size());
        double area = 0;
        for (std::size_t p = 0; p < m_parts.size(); ++p)
            area += areas[p] = Area(m_parts[p]);
        for (std::size_t p = 0; p < m_parts.size(); ++p)
        {
            const int turned = outcome.turned;
            Apply(m_parts[p], sides[p], outcome);
            if (IsLooseFlake(p, areas[p], area))
            {
                outcome.turnedLoose += outcome.turned - turned;
                outcome.loose += static_cast<int>(m_parts[p].triangles.size());
            }
        }
        return outcome;
    }

private:
    // The triangle's normal (not unit) as it is to face once its part is turned to side.
    Toolbox::CVector<double> FinalNormal(std::size_t t, int side) const
    {
        const int* c = Corners(t);
        const Point a = VertexAt(m_vertices, c[0]);
        const Point n = Cross(Minus(VertexAt(m_vertices, c[1]), a), Minus(VertexAt(m_vertices, c[2]), a));
        const double sign = (m_turn[t] != 0) == (side < 0) ? 1.0 : -1.0;
        return {sign * n[0], sign * n[1], sign * n[2]};
    }

    // Joins parts that share a corner into bodies: a surface split at non-manifold edges, its strays
    // and its rims' pieces are one body; a separate ball inside it is another.
    void GroupIntoBodies()
    {
        std::vector<int> root(m_parts.size());
        for (std::size_t p = 0; p < root.size(); ++p)
            root[p] = static_cast<int>(p);
        const auto find = [&](int p)
        {
            while (root[static_cast<std::size_t>(p)] != p)
                p = root[static_cast<std::size_t>(p)] = root[static_cast<std::size_t>(root[static_cast<std::size_t>(p)])];
            return p;
        };
        for (std::size_t v = 0; v + 1 < m_first.size(); ++v)
            for (int i = m_first[v] + 1; i < m_first[v + 1]; ++i)
            {
                const int a = find(m_partOf[static_cast<std::size_t>(m_around[static_cast<std::size_t>(i - 1)])]);
                const int b = find(m_partOf[static_cast<std::size_t>(m_around[static_cast<std::size_t>(i)])]);
                root[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
            }
        m_bodyOf.assign(m_parts.size(), -1);
        for (std::size_t p = 0; p < m_parts.size(); ++p)
        {
            const auto r = static_cast<std::size_t>(find(static_cast<int>(p)));
            if (m_bodyOf[r] < 0)
                m_bodyOf[r] = static_cast<int>(m_bodies.size()), m_bodies.emplace_back();
            Body& body = m_bodies[static_cast<std::size_t>(m_bodyOf[r])];
            m_bodyOf[p] = m_bodyOf[r];
            body.parts.push_back(static_cast<int>(p));
            for (int k = 0; k < 3; ++k)
                body.lower[k] = std::min(body.lower[k], m_parts[p].lower[k]),
                body.upper[k] = std::max(body.upper[k], m_parts[p].upper[k]);
        }
    }

    // A part no line decides (a stray triangle folded onto the surface, whose lines the surface beside it
    // blocks) faces as the decided triangles around it face: its side is the one whose normals agree more,
    // weighted by area, with those of the decided triangles that share a corner with it.
    void FollowTheSurfaceAround(std::vector<int>& sides) const
    {
        if (std::find(sides.begin(), sides.end(), 0) == sides.end())
            return;
        const std::vector<int> decided = sides;
        for (std::size_t p = 0; p < m_parts.size(); ++p)
        {
            if (decided[p] != 0 || !m_parts[p].orientable)
                continue;
            double agreement = 0;
            for (const int t : m_parts[p].triangles)
            {
                const Toolbox::CVector<double> own = FinalNormal(static_cast<std::size_t>(t), 1);
                for (int k = 0; k < 3; ++k)
                {
                    const auto v = static_cast<std::size_t>(Corners(static_cast<std::size_t>(t))[k]);
                    for (int i = m_first[v]; i < m_first[v + 1]; ++i)
                    {
                        const auto u = static_cast<std::size_t>(m_around[static_cast<std::size_t>(i)]);
                        const int side = decided[static_cast<std::size_t>(m_partOf[u])];
                        if (side != 0)
                            agreement += own.Dot(FinalNormal(u, side));
                    }
                }
            }
            sides[p] = agreement > 0 ? 1 : agreement < 0 ? -1 : 0;
        }
    }

    // Turns the part's triangles to face the side decided; a part no rule decides is left as it is, and
    // counted when it faces both ways.
    void Apply(const Part& part, int side, CTriangleOrientation& outcome)
    {
        const int count = static_cast<int>(part.triangles.size());
        outcome.triangles += count;
        if (side == 0)
        {
            const int against = std::min(part.turned, count - part.turned);
            if (against > 0 || !part.orientable)
                outcome.mixedOpen += count, outcome.mixedAgainst += std::max(against, 1);
            return;
        }
        for (const int t : part.triangles)
            if ((m_turn[static_cast<std::size_t>(t)] != 0) != (side < 0))
            {
                std::swap(m_triangles[3 * static_cast<std::size_t>(t) + 1],
                          m_triangles[3 * static_cast<std::size_t>(t) + 2]);
                ++outcome.turned;
            }
    }

    const int* Corners(std::size_t t) const { return &m_triangles[3 * t]; }

    // How the triangles around triangle t's edge from corner k to corner k + 1 use it.
    EdgeUse UseOf(std::size_t t, int k) const
    {
        const int a = Corners(t)[k], b = Corners(t)[(k + 1) % 3];
        EdgeUse use;
        for (int i = m_first[static_cast<std::size_t>(a)]; i < m_first[static_cast<std::size_t>(a) + 1]; ++i)
        {
            const auto u = static_cast<std::size_t>(m_around[static_cast<std::size_t>(i)]);
            const int* d = Corners(u);
            const int at = d[0] == b ? 0 : d[1] == b ? 1 : d[2] == b ? 2 : -1;
            if (at < 0)
                continue;
            if (use.count < 3)
                ++use.count;
            if (u != t)
                use.other = static_cast<int>(u), use.sameWay = d[(at + 2) % 3] == a; // u runs a to b
        }
        return use;
    }

    // How the triangles around triangle t's edge from corner k to corner k + 1 use it, as looked up once.
    const EdgeUse& Edge(std::size_t t, int k) const { return m_edges[3 * t + static_cast<std::size_t>(k)]; }

    // Collects the part of seed across edges of two triangles, each neighbour marked to be turned when it
    // runs the shared edge the same way as the triangle that reached it (after that one's own turn).
    void Grow(int seed)
    {
        const int id = static_cast<int>(m_parts.size());
        m_parts.emplace_back();
        Part& part = m_parts.back();
        m_partOf[static_cast<std::size_t>(seed)] = id;
        std::vector<int> queue{seed};
        while (!queue.empty())
        {
            const int f = queue.back();
            queue.pop_back();
            part.triangles.push_back(f);
            part.turned += m_turn[static_cast<std::size_t>(f)];
            const int* c = Corners(static_cast<std::size_t>(f));
            for (int k = 0; k < 3; ++k)
            {
                const Point p = VertexAt(m_vertices, c[k]);
                for (int axis = 0; axis < 3; ++axis)
                    part.lower[axis] = std::min(part.lower[axis], p[axis]),
                    part.upper[axis] = std::max(part.upper[axis], p[axis]);
                const EdgeUse& edge = Edge(static_cast<std::size_t>(f), k);
                if (edge.count != 2)
                {
                    part.closed = false;
                    continue;
                }
                const int g = edge.other;
                const char turn = edge.sameWay != (m_turn[static_cast<std::size_t>(f)] != 0) ? 1 : 0;
                int& partOfG = m_partOf[static_cast<std::size_t>(g)];
                if (partOfG < 0)
                {
                    partOfG = id;
                    m_turn[static_cast<std::size_t>(g)] = turn;
                    queue.push_back(g);
                }
                else if (m_turn[static_cast<std::size_t>(g)] != turn)
                    part.orientable = false;
            }
        }
    }

    // Twice the part's area.
    double Area(const Part& part) const
    {
        double sum = 0;
        for (const int t : part.triangles)
        {
            const int* c = Corners(static_cast<std::size_t>(t));
            const Point a = VertexAt(m_vertices, c[0]);
            const Point n = Cross(Minus(VertexAt(m_vertices, c[1]), a), Minus(VertexAt(m_vertices, c[2]), a));
            sum += std::sqrt(Dot(n, n));
        }
        return sum;
    }

    // Whether part p is a loose flake: open, sharing no corner with another part, and holding under a
    // hundredth of the whole area (own and area: twice the area of the part and of every part, as Area
    // gives them).
    bool IsLooseFlake(std::size_t p, double own, double area) const
    {
        const Part& part = m_parts[p];
        if (part.closed || !(own < kLooseShare * area))
            return false;
        for (const int t : part.triangles)
            for (int k = 0; k < 3; ++k)
            {
                const auto v = static_cast<std::size_t>(Corners(static_cast<std::size_t>(t))[k]);
                for (int i = m_first[v]; i < m_first[v + 1]; ++i)
                    if (m_partOf[static_cast<std::size_t>(m_around[static_cast<std::size_t>(i)])] !=
                        static_cast<int>(p))
                        return false;
            }
        return true;
    }

    // Six times the volume the part encloses with its triangles as they will be turned.
    double Volume(const Part& part) const
    {
        const Point origin = part.lower;
        double sum = 0;
        for (const int t : part.triangles)
        {
            const int* c = Corners(static_cast<std::size_t>(t));
            const bool turn = m_turn[static_cast<std::size_t>(t)] != 0;
            const Point a = Minus(VertexAt(m_vertices, c[0]), origin);
            const Point b = Minus(VertexAt(m_vertices, c[turn ? 2 : 1]), origin);
            const Point d = Minus(VertexAt(m_vertices, c[turn ? 1 : 2]), origin);
            sum += Dot(a, Cross(b, d));
        }
        return sum;
    }

    // +1 when the part as its neighbours were made to agree faces outward, -1 when turned over it does, 0
    // when no rule tells. A closed part faces as Enclosing says. An open part, or one enclosing nothing, is
    // decided by lines cast through it where it encloses something (a scan open at its base); one that
    // encloses little (most lines reach outside on both sides: a shallow vault, a mould, a loose flake)
    // keeps the facing its file gives it when its triangles agree, since no line tells its outside.
    int Side(std::size_t p)
    {
        const Part& part = m_parts[p];
        if (part.closed)
        {
            const double volume = Volume(part);
            if (volume != 0)
                return (volume > 0) == (Enclosing(p) > 0) ? 1 : -1;
        }
        const CSideVotes votes =
            VoteOutsideByRays(Search(), m_vertices, m_triangles, part.triangles, m_turn, m_tolerance);
        const int count = static_cast<int>(part.triangles.size());
        const int against = std::min(part.turned, count - part.turned);
        if (part.orientable && against <= kStrayShare * count && votes.EnclosesLittle())
            return 2 * part.turned <= count ? 1 : -1; // the facing of all but its strays
        return votes.Decision();
    }

    // The sign of the volume a closed part is to enclose: positive, unless it lies wholly inside another
    // closed part and its file makes it face against that part (a cavity's wall faces into the cavity; a
    // solid held inside another, as a tooth in a jaw, faces out). The relation is taken from the file, so
    // a scan inside out as a whole keeps its cavities and its nested solids. Memoised per part.
    int Enclosing(std::size_t p)
    {
        if (m_enclosing[p] != 0)
            return m_enclosing[p];
        m_enclosing[p] = 1;
        const Holder holder = Container(p);
        if (holder.part >= 0)
            m_enclosing[p] = Enclosing(static_cast<std::size_t>(holder.part)) * FileSign(p) *
                             FileSign(static_cast<std::size_t>(holder.part));
        else if (holder.body >= 0)
            m_enclosing[p] = FileSign(p) * BodyFileSign(m_bodies[static_cast<std::size_t>(holder.body)]);
        return m_enclosing[p];
    }

    // Whether most triangles of a body of open parts keep the facing their file gives them once their
    // parts face as decided (+1: its file faces outward), or most are turned (-1). A closed part of the
    // body not yet decided is decided first, so that the answer does not depend on the order of the
    // file's parts; open parts no rule decides do not count.
    int BodyFileSign(const Body& body)
    {
        long kept = 0;
        for (const int q : body.parts)
        {
            const auto at = static_cast<std::size_t>(q);
            if (m_sides[at] == 0 && m_parts[at].closed && m_parts[at].orientable)
                m_sides[at] = Side(at);
            const int side = m_sides[at];
            if (side != 0)
                for (const int t : m_parts[static_cast<std::size_t>(q)].triangles)
                    kept += (m_turn[static_cast<std::size_t>(t)] != 0) == (side < 0) ? 1 : -1;
        }
        return kept >= 0 ? 1 : -1;
    }

    // The sign of the volume a closed part encloses as its file gives most of its triangles.
    int FileSign(std::size_t p) const
    {
        const Part& part = m_parts[p];
        const bool agreed = 2 * part.turned <= static_cast<int>(part.triangles.size());
        return (Volume(part) > 0) == agreed ? 1 : -1;
    }

    // What holds part p wholly and most nearly (the smallest box): a closed part enclosing a volume, or a
    // body of other parts that is no single closed part (a scan split at non-manifold edges or open at a
    // few rims), p lying inside it by most lines; neither when nothing holds it.
    Holder Container(std::size_t p)
    {
        Holder container;
        double smallest = INFINITY;
        const Part& part = m_parts[p];
        for (std::size_t b = 0; b < m_bodies.size(); ++b)
        {
            const Body& body = m_bodies[b];
            if (static_cast<int>(b) == m_bodyOf[p] || !body.Holds(part.lower) || !body.Holds(part.upper) ||
                (body.parts.size() == 1 && m_parts[static_cast<std::size_t>(body.parts[0])].closed))
                continue;
            const double box = body.BoxVolume();
            if (box < smallest && WhollyInsideBody(part, static_cast<int>(b)))
                container = {-1, static_cast<int>(b)}, smallest = box;
        }
        for (std::size_t other = 0; other < m_parts.size(); ++other)
        {
            const Part& holder = m_parts[other];
            if (other == p || !holder.closed || !holder.Holds(m_parts[p].lower) ||
                !holder.Holds(m_parts[p].upper))
                continue;
            const double box = holder.BoxVolume();
            if (box < smallest && Volume(holder) != 0 && WhollyInside(m_parts[p], static_cast<int>(other)))
                container = {static_cast<int>(other), -1}, smallest = box;
        }
        return container;
    }

    // Whether every one of up to kInsideSamples corners spread over the part lies inside the closed part
    // other (a part that only overlaps it has corners outside).
    bool WhollyInside(const Part& part, int other)
    {
        const std::size_t step = std::max<std::size_t>(1, part.triangles.size() / kInsideSamples);
        for (std::size_t i = 0; i < part.triangles.size(); i += step)
            if (!Inside(other, VertexAt(m_vertices, Corners(static_cast<std::size_t>(part.triangles[i]))[0])))
                return false;
        return true;
    }

    // Whether every one of up to kInsideSamples corners spread over the part lies inside the body by most
    // lines from it.
    bool WhollyInsideBody(const Part& part, int body)
    {
        const std::size_t step = std::max<std::size_t>(1, part.triangles.size() / kInsideSamples);
        const auto belongs = [&](int t)
        { return m_bodyOf[static_cast<std::size_t>(m_partOf[static_cast<std::size_t>(t)])] == body; };
        for (std::size_t i = 0; i < part.triangles.size(); i += step)
        {
            const Point q = VertexAt(m_vertices, Corners(static_cast<std::size_t>(part.triangles[i]))[0]);
            const Toolbox::CPoint<float> at(static_cast<float>(q[0]), static_cast<float>(q[1]),
                                            static_cast<float>(q[2]));
            if (!LiesMostlyInsideSurface(Search(), at, belongs, m_hits))
                return false;
        }
        return true;
    }

    // Whether q lies inside the closed part.
    bool Inside(int part, const Point& q)
    {
        const Toolbox::CPoint<float> at(static_cast<float>(q[0]), static_cast<float>(q[1]),
                                        static_cast<float>(q[2]));
        return LiesInsideSurface(
            Search(), at, [&](int t) { return m_partOf[static_cast<std::size_t>(t)] == part; }, m_hits);
    }

    // The line search over every triangle, built when first needed, and the tolerance of its hits.
    const CTriangleLineSearch& Search()
    {
        if (m_search)
            return *m_search;
        std::vector<int32_t> indices;
        Point lower{INFINITY, INFINITY, INFINITY}, upper{-INFINITY, -INFINITY, -INFINITY};
        for (const Part& part : m_parts)
        {
            indices.insert(indices.end(), part.triangles.begin(), part.triangles.end());
            for (int k = 0; k < 3; ++k)
                lower[k] = std::min(lower[k], part.lower[k]), upper[k] = std::max(upper[k], part.upper[k]);
        }
        m_tolerance = static_cast<float>(1e-5 * std::sqrt(Dot(Minus(upper, lower), Minus(upper, lower))));
        m_search = std::make_unique<CTriangleLineSearch>(m_vertices, m_triangles, indices);
        return *m_search;
    }

    const std::vector<float>& m_vertices;
    std::vector<int>& m_triangles;
    std::vector<char> m_turn;
    std::vector<int> m_partOf;
    std::vector<int> m_first, m_around; // each vertex's triangles: m_around[m_first[v] .. m_first[v + 1])
    std::vector<EdgeUse> m_edges;       // per triangle, its edges' uses (UseOf), corner k's edge at 3 t + k
    std::vector<Part> m_parts;
    std::vector<Body> m_bodies;
    std::vector<int> m_bodyOf; // per part
    std::vector<int> m_sides;  // per part: as Side decides, 0 until decided
    std::vector<int> m_enclosing; // per closed part: the sign of the volume it is to enclose, 0 until known
    std::unique_ptr<CTriangleLineSearch> m_search;
    float m_tolerance = 0;
    std::vector<CTriangleLineSearch::Hit> m_hits;
};

} // namespace

CTriangleOrientation OrientClosedParts(const std::vector<float>& vertices, std::vector<int>& triangles)
{
    return Orienter(vertices, triangles).Run();
}

CTriangleOrientation OrientClosedParts(CMesh& mesh)
{
    std::vector<float> vertices(3 * static_cast<std::size_t>(mesh.GetVertexCount()));
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            vertices[3 * static_cast<std::size_t>(v) + k] = mesh.GetVertex(v)[k];
    // The set triangles, each with its index in the mesh.
    std::vector<int> corners, indices;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        if (mesh.IsTriangleSet(t))
        {
            for (int k = 0; k < 3; ++k)
                corners.push_back(mesh.GetTriangle(t).GetVertex(k));
            indices.push_back(t);
        }
    const std::vector<int> before = corners;
    const CTriangleOrientation outcome = OrientClosedParts(vertices, corners);
    if (outcome.turned == 0)
        return outcome;
    constexpr int kReverse[3] = {0, 2, 1};
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (corners[3 * i + 1] != before[3 * i + 1])
            mesh.GetTriangle(indices[i]).Permute(kReverse);
    mesh.SetUpdateFlags(mesh.GetUpdateFlags() | CMesh::kUpdateVertexNormals | CMesh::kUpdateSmoothNormals |
                        CMesh::kUpdateRenderBuffers);
    return outcome;
}
