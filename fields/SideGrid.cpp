#include "fields/SideGrid.h"

#include "fields/BlockChunks.h"
#include "fields/LatticeWinding.h"
#include "fields/LooseTriangles.h"
#include "fields/RunInParts.h"
#include "toolbox/CProgressPoll.h"
#include "toolbox/PointSegmentDistance.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace
{
// A working array of the band's nodes.
template <typename T> using Scratch = std::vector<T, BlockChunks::Allocator<T>>;

// A working array of the band's nodes that is not initialised: of a large one only the pages written are
// backed (BlockChunks).
template <typename T> class Uninitialised
{
public:
    explicit Uninitialised(std::size_t count)
        : m_count(std::max<std::size_t>(count, 1)), m_data(static_cast<T*>(BlockChunks::Take(m_count * sizeof(T))))
    {
    }
    ~Uninitialised() { BlockChunks::Give(m_data, m_count * sizeof(T)); }
    Uninitialised(const Uninitialised&) = delete;
    Uninitialised& operator=(const Uninitialised&) = delete;
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }

private:
    std::size_t m_count;
    T* m_data;
};

using Vector = Toolbox::CVector<double>;

Vector VertexAt(const std::vector<float>& vertices, int v)
{
    return Vector(vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]);
}

Vector Cross(const Vector& a, const Vector& b)
{
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vector Unit(const Vector& v)
{
    const double length = std::sqrt(v.Dot(v));
    return length > 0 ? v * (1 / length) : v;
}

// Each triangle's unit normal; a cap's is its rim plane's (the last caps.size() triangles).
std::vector<Vector> FaceNormals(const std::vector<float>& vertices, const std::vector<int>& triangles,
                                const std::vector<CapPlane>& caps)
{
    std::vector<Vector> normals(triangles.size() / 3);
    const std::size_t firstCap = normals.size() - std::min(caps.size(), normals.size());
    for (std::size_t t = 0; t < normals.size(); ++t)
    {
        const int* c = &triangles[3 * t];
        const Toolbox::CVector<float>* cap = t >= firstCap ? &caps[t - firstCap].normal : nullptr;
        const Vector n = cap ? Vector(cap->x, cap->y, cap->z)
                             : Unit(Cross(VertexAt(vertices, c[1]) - VertexAt(vertices, c[0]),
                                          VertexAt(vertices, c[2]) - VertexAt(vertices, c[0])));
        normals[t] = std::isfinite(n.x + n.y + n.z) ? n : Vector(0, 0, 0);
    }
    return normals;
}

// Each vertex's normal: the sum of its triangles' unit normals (faces) weighted by their angles at it.
std::vector<Vector> AngleWeightedNormals(const std::vector<float>& vertices,
                                         const std::vector<int>& triangles, const std::vector<Vector>& faces)
{
    std::vector<Vector> normals(vertices.size() / 3, Vector(0, 0, 0));
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const int c[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        const Vector p[3] = {VertexAt(vertices, c[0]), VertexAt(vertices, c[1]), VertexAt(vertices, c[2])};
        const Vector n = faces[t / 3];
        if (!(n.Dot(n) > 0))
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const Vector a = Unit(p[(k + 1) % 3] - p[k]), b = Unit(p[(k + 2) % 3] - p[k]);
            normals[c[k]] += n * std::acos(std::clamp(a.Dot(b), -1.0, 1.0));
        }
    }
    return normals;
}

// The point of triangle p nearest to q, as barycentric weights w (a weight of 0: on the opposite side).
void ClosestOnTriangle(const Vector p[3], const Vector& q, double w[3])
{
    const Vector ab = p[1] - p[0], ac = p[2] - p[0], ap = q - p[0];
    const double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
    const auto set = [&](double u, double v, double t) { w[0] = u, w[1] = v, w[2] = t; };
    if (d1 <= 0 && d2 <= 0)
        return set(1, 0, 0);
    const Vector bp = q - p[1];
    const double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return set(0, 1, 0);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
    {
        const double v = d1 / (d1 - d3);
        return set(1 - v, v, 0);
    }
    const Vector cp = q - p[2];
    const double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return set(0, 0, 1);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
    {
        const double t = d2 / (d2 - d6);
        return set(1 - t, 0, t);
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    {
        const double t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return set(0, 1 - t, t);
    }
    const double sum = va + vb + vc;
    if (!(sum > 0))
        return set(1.0 / 3, 1.0 / 3, 1.0 / 3);
    return set(va / sum, vb / sum, vc / sum);
}

std::uint64_t EdgeKey(int a, int b)
{
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | static_cast<std::uint32_t>(std::max(a, b));
}

// The sides of a mesh: face normals, per edge the sum of its faces' normals and their count, angle-weighted
// vertex normals, and which vertices lie on an open boundary.
struct MeshSides
{
    std::vector<Vector> faces;
    std::unordered_map<std::uint64_t, std::pair<Vector, int>> edges;
    std::vector<Vector> vertices;
    std::vector<bool> boundary;
    std::size_t firstCap;
    const std::vector<CapPlane>& caps;
    std::unordered_set<std::uint64_t> scanEdges; // edges of a face that is not a cap
    std::unordered_set<std::uint64_t> capEdges;  // edges of a cap
    std::vector<int> rimCap;                     // per vertex: a cap triangle on it (its rim), or -1
    std::vector<const CapPlane*> rims;           // one cap plane per capped rim

    MeshSides(const std::vector<float>& points, const std::vector<int>& triangles,
              const std::vector<CapPlane>& capPlanes)
        : faces(FaceNormals(points, triangles, capPlanes)),
          vertices(AngleWeightedNormals(points, triangles, faces)), boundary(points.size() / 3, false),
          firstCap(faces.size() - std::min(capPlanes.size(), faces.size())), caps(capPlanes),
          rimCap(caps.empty() ? 0 : points.size() / 3, -1)
    {
        for (std::size_t t = 0; t < faces.size(); ++t)
        {
            const int* c = &triangles[3 * t];
            if (t >= firstCap && (rims.empty() || rims.back()->outline != caps[t - firstCap].outline))
                rims.push_back(&caps[t - firstCap]);
            for (int k = 0; t >= firstCap && k < 3; ++k)
            {
                rimCap[c[k]] = static_cast<int>(t - firstCap);
                capEdges.insert(EdgeKey(c[k], c[(k + 1) % 3]));
            }
            for (int k = 0; t < firstCap && !caps.empty() && k < 3; ++k)
                scanEdges.insert(EdgeKey(c[k], c[(k + 1) % 3]));
            for (int k = 0; k < 3; ++k)
            {
                auto& edge = edges[EdgeKey(c[k], c[(k + 1) % 3])];
                edge.first += faces[t];
                ++edge.second;
            }
        }
        for (const auto& [key, edge] : edges)
            if (edge.second == 1)
                boundary[key >> 32] = boundary[key & 0xffffffffu] = true;
    }

    // The pseudo-normal of the feature of face (corners c) that holds the weights w: the face's normal
    // inside it, the sum of both faces' normals on an edge, the angle-weighted normal at a corner; its side
    // test is exact for a closed surface. False on an open boundary's edge or corner, whose side is unknown.
    bool PseudoNormal(int face, const int c[3], const double w[3], Vector& normal) const
    {
        constexpr double kOnFeature = 1e-6;
        int zero = 0, other = -1;
        for (int k = 0; k < 3; ++k)
            if (w[k] < kOnFeature)
                ++zero;
            else if (other < 0)
                other = k;
        if (other < 0)
            return false;
        if (zero >= 2)
        {
            normal = Unit(vertices[c[other]]);
            return !boundary[c[other]];
        }
        if (zero == 1)
            for (int k = 0; k < 3; ++k)
                if (w[k] < kOnFeature)
                {
                    const auto& edge = edges.at(EdgeKey(c[(k + 1) % 3], c[(k + 2) % 3]));
                    normal = Unit(edge.first);
                    return edge.second == 2;
                }
        normal = faces[face];
        return true;
    }

    // The side of node when its plane decides it: when its nearest feature (of face, corners c, weights w)
    // lies on a cap away from the rim (the inside of a cap triangle or an edge between two), or on a capped
    // rim with the node beyond the rim's plane. outside: whether node lies outside the plane. False when
    // the feature's own normal decides.
    bool CapSide(int face, const int c[3], const double w[3], const Vector& node, bool& outside) const
    {
        if (caps.empty())
            return false;
        constexpr double kOnFeature = 1e-6;
        int zero = 0, rimVertex = -1;
        bool rimEdge = false;
        for (int k = 0; k < 3; ++k)
            if (w[k] < kOnFeature)
            {
                ++zero;
                rimEdge = IsRimEdge(c[(k + 1) % 3], c[(k + 2) % 3]);
            }
            else
                rimVertex = rimVertex == -1 ? c[k] : -2;
        const auto beyond = [&](int cap) { return caps[static_cast<std::size_t>(cap)].Beyond(node); };
        if (zero >= 2 && rimVertex >= 0 && rimCap[rimVertex] >= 0)
            return (outside = beyond(rimCap[rimVertex]));
        if (zero == 1 && rimEdge)
        {
            for (int k = 0; k < 3; ++k)
                if (w[k] >= kOnFeature)
                    return (outside = beyond(rimCap[c[k]]));
        }
        if (static_cast<std::size_t>(face) < firstCap || zero >= 2 || rimEdge)
            return false;
        // The cap reaches from the rim to the plane: inside lies behind the plane and over the rim's outline.
        const CapPlane& cap = caps[static_cast<std::size_t>(face) - firstCap];
        outside = cap.Beyond(node) || !cap.Over(node);
        return true;
    }

    // Whether node lies just beyond a capped rim's plane (among the rim's own corners) and over its outline:
    // outside, wherever the scan's own surface (a wall that dips below the plane near a zigzagging rim)
    // would put it. Farther out, other parts of the scan may lie there.
    bool BeyondACap(const Vector& node) const
    {
        for (const CapPlane* rim : rims)
            if (rim->JustBeyond(node) && rim->Over(node))
                return true;
        return false;
    }

    // Whether node, at distance from the scan's own surface, lies beyond a capped rim's plane with that rim
    // hardly farther (kRimTie): across the opening, its nearest own point on the wall just past the rim.
    // points: the mesh's vertices.
    bool AcrossFromARim(const std::vector<float>& points, const Vector& node, double distance) const
    {
        const double reach = distance * kRimTie;
        const Toolbox::CPoint<float> p(static_cast<float>(node.x), static_cast<float>(node.y),
                                       static_cast<float>(node.z));
        const auto at = [&](int v)
        { return Toolbox::CPoint<float>(points[3 * v], points[3 * v + 1], points[3 * v + 2]); };
        for (const CapPlane* rim : rims)
        {
            const double beyond =
                node.x * rim->normal.x + node.y * rim->normal.y + node.z * rim->normal.z - rim->offset;
            if (beyond < 0 || !rim->outline || beyond - rim->outline->depth > reach)
                continue;
            const std::vector<int>& loop = rim->outline->loop;
            for (std::size_t k = 0; k < loop.size(); ++k)
                if (PointSegmentDistance(p, at(loop[k]), at(loop[(k + 1) % loop.size()])) <= reach)
                    return true;
        }
        return false;
    }

    // Whether edge (a, b) lies on a capped rim: a cap's edge and a scan face's.
    bool IsRimEdge(int a, int b) const
    {
        return !caps.empty() && rimCap[a] >= 0 && rimCap[b] >= 0 && scanEdges.count(EdgeKey(a, b)) &&
               capEdges.count(EdgeKey(a, b));
    }
};

// Whether a node with side s and closest-point vector v lies inside.
bool InsideAt(const Toolbox::CVector<float>& s, const ads::FixedArray<3, float>& v)
{
    return s.x * v[0] + s.y * v[1] + s.z * v[2] > 0;
}

float Length(const ads::FixedArray<3, float>& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The side of a node is told exactly by its closest feature when the transform found the true one; farther
// out in the band (about a ridge, a thin part, a sliver face) it may have found another, whose side can be
// wrong. The side of space changes only across the surface, so the nodes farther than a couple of node
// spacings from it take, nearest first, the side most of their known face neighbours nearer to the surface
// have. Nodes without a side stay without one, and nodes whose side a cap's plane decided (capped, may be
// null) keep it: that side changes across the plane, not across the cap's triangles.
// A node's vote reads only neighbours strictly nearer than itself, whose sides are then final, so the
// result does not depend on the order in which nodes of equal distance, or of unrelated distances, are
// decided. Which neighbours are nearer does not change as signs flip, so it is listed once, walking the band
// in block order (ranges of blocks on the threads, each into its own stretch of that order). The nodes are
// then decided in block order too, each once its nearer neighbours are (deciding those first, nearest last
// on a stack): the nearer neighbours lie beside the node, so the reads stay local, and the cost stays linear
// in the band's nodes. Ranges of that order are decided on up to threadCount threads (0: one per core): as
// the result does not depend on the order, it is the same on any count.
bool CarrySidesOutward(const SparseGridHash<ads::FixedArray<3, float>>& closestOffset,
                       SparseGridHash<Toolbox::CVector<float>>& sides, const SparseGridHash<bool>* capped,
                       CProgressPoll* poll, int threadCount)
{
    float spacing = 0;
    for (int axis = 0; axis < 3; ++axis)
        if (sides.GetSize(axis) > 1)
            spacing = std::max(spacing, (sides.GetUpper()[axis] - sides.GetLower()[axis]) /
                                            static_cast<float>(sides.GetSize(axis) - 1));
    // The band's nodes in block order: signed distance (positive inside), and 1 + the node's number in the
    // index grid (0: not in the band). Ranges of blocks are listed on the threads (one range on one thread),
    // each into its own stretch of the node order, so the lists are the same on any thread count.
    const int threads = ResolveThreadCount(threadCount);
    const std::vector<long long> bounds = SplitPresentBlocks(sides, threads > 1 ? 4 * threads : 1);
    const int ranges = static_cast<int>(bounds.size()) - 1;
    const auto inRange = [&](int range, auto&& goOn, auto&& visit)
    {
        const auto r = static_cast<std::size_t>(range);
        return sides.ForEachSetInBlocksWhile(bounds[r], bounds[r + 1], goOn, visit);
    };
    // Each range's first node.
    std::vector<std::size_t> begins(static_cast<std::size_t>(ranges) + 1, 0);
    if (!RunInParts(ranges, threadCount, poll,
                    [&](int range, const CPartsGoOn& goOn)
                    {
                        std::size_t count = 0;
                        inRange(range, goOn, [&](int, int, int, const Toolbox::CVector<float>&) { ++count; });
                        begins[static_cast<std::size_t>(range) + 1] = count;
                    }))
        return false;
    for (int r = 0; r < ranges; ++r)
        begins[static_cast<std::size_t>(r) + 1] += begins[static_cast<std::size_t>(r)];
    const std::size_t nodes = begins.back();
    SparseGridHash<std::uint32_t> index;
    index.Allocate(sides.GetSizeX(), sides.GetSizeY(), sides.GetSizeZ());
    // Every block is made first, so that the ranges write their own blocks at once.
    sides.ForEachBlock([&](long long block, const auto&) { index.MakeBlockOfIndex(block); });
    // The working arrays are as large as the band: taken in huge pages where the system has them.
    Scratch<float> signedDistance(nodes);
    if (!RunInParts(ranges, threadCount, poll,
                    [&](int range, const CPartsGoOn& goOn)
                    {
                        std::size_t node = begins[static_cast<std::size_t>(range)];
                        inRange(range, goOn,
                                [&](int x, int y, int z, const Toolbox::CVector<float>& side)
                                {
                                    const auto& v = closestOffset.Get(x, y, z);
                                    const float d = Length(v);
                                    signedDistance[node] = InsideAt(side, v) ? d : -d;
                                    index.GetRef(x, y, z) = static_cast<std::uint32_t>(++node);
                                });
                    }))
        return false;
    constexpr int kFaces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Calls visit(list) for each node of the range in node order (node: its number) with its strictly nearer
    // face neighbours (none for a node near the surface or decided by a cap, which does not vote).
    const auto withNearer = [&](int range, const CPartsGoOn& goOn, auto&& visit)
    {
        std::size_t node = begins[static_cast<std::size_t>(range)];
        inRange(range, goOn,
                [&](int x, int y, int z, const Toolbox::CVector<float>&)
                {
                    std::uint32_t list[6];
                    int count = 0;
                    const float distance = std::abs(signedDistance[node]);
                    if (distance > 2 * spacing && !(capped && capped->IsSet(x, y, z)))
                        for (const auto& f : kFaces)
                        {
                            const int nx = x + f[0], ny = y + f[1], nz = z + f[2];
                            if (nx < 0 || ny < 0 || nz < 0 || nx >= sides.GetSizeX() || ny >= sides.GetSizeY() ||
                                nz >= sides.GetSizeZ())
                                continue;
                            const std::uint32_t other = index.Get(nx, ny, nz);
                            if (other > 0 && std::abs(signedDistance[other - 1]) < distance)
                                list[count++] = other - 1;
                        }
                    visit(node++, list, count);
                });
    };
    // Whether some node's nearer neighbours, at their sides as listed, outvote its own listed side. When none
    // does, no node flips (the nearest nodes keep their sides, and a node whose nearer neighbours all keep
    // theirs is outvoted only as their listed sides outvote it): the lists and the walk are left out, as they
    // mostly are.
    std::atomic<bool> outvoted{false};
    if (!RunInParts(ranges, threadCount, poll,
                    [&](int range, const CPartsGoOn& goOn)
                    {
                        withNearer(range, goOn,
                                   [&](std::size_t node, const std::uint32_t* list, int count)
                                   {
                                       int vote = 0; // inside minus outside
                                       for (int k = 0; k < count; ++k)
                                           vote += signedDistance[list[k]] > 0 ? 1 : -1;
                                       if (signedDistance[node] > 0 ? vote < 0 : vote > 0)
                                           outvoted.store(true, std::memory_order_relaxed);
                                   });
                    }))
        return false;
    if (!outvoted.load())
        return true;
    // Per node, its strictly nearer face neighbours: none for a node near the surface or decided by a cap,
    // which does not vote. Each range writes its nodes' lists from six places per node before its first
    // node, counted from there; the ranges' lists then move down to follow each other. The array is not
    // initialised: only the pages written are ever backed.
    Scratch<std::uint32_t> first(nodes + 1, 0);
    Uninitialised<std::uint32_t> nearer(nodes * 6);
    std::vector<std::size_t> listed(static_cast<std::size_t>(ranges), 0); // each range's entries
    const bool going = RunInParts(
        ranges, threadCount, poll,
        [&](int range, const CPartsGoOn& goOn)
        {
            const auto r = static_cast<std::size_t>(range);
            std::uint32_t* list = &nearer[begins[r] * 6];
            std::size_t count = 0;
            withNearer(range, goOn,
                       [&](std::size_t node, const std::uint32_t* nearest, int n)
                       {
                           for (int k = 0; k < n; ++k)
                               list[count++] = nearest[k];
                           first[node + 1] = static_cast<std::uint32_t>(count);
                       });
            listed[r] = count;
        });
    index.Free();
    if (!going)
        return false;
    // A range's lists start at or below its six places per node, and end below the next range's.
    std::size_t at = listed.empty() ? 0 : listed[0];
    for (std::size_t r = 1; r < listed.size(); ++r)
    {
        std::memmove(&nearer[at], &nearer[begins[r] * 6], listed[r] * sizeof(std::uint32_t));
        for (std::size_t n = begins[r] + 1; n <= begins[r + 1]; ++n)
            first[n] += static_cast<std::uint32_t>(at);
        at += listed[r];
    }
    // Per node: bit 0 decided, bit 1 flipped.
    enum : std::uint8_t
    {
        kDecided = 1,
        kFlipped = 2
    };
    // Ranges of nodes go on the threads. A node's state is written once, whole, and only from its nearer
    // neighbours' final states, so a node two threads reach at once gets the same state from both; the
    // signed distances stay as listed (a node's side: its listed sign, turned when flipped).
    Scratch<std::uint8_t> state(signedDistance.size(), 0);
    const auto stateOf = [&](std::uint32_t n)
    { return std::atomic_ref<std::uint8_t>(state[n]).load(std::memory_order_relaxed); };
    const auto insideAt = [&](std::uint32_t n)
    { return (signedDistance[n] > 0) != ((stateOf(n) & kFlipped) != 0); };
    const std::uint32_t count = static_cast<std::uint32_t>(signedDistance.size());
    const int parts = static_cast<int>(
        std::min<std::uint32_t>(static_cast<std::uint32_t>(4 * ResolveThreadCount(threadCount)),
                                std::max<std::uint32_t>(count / 4096, 1)));
    const bool walked = RunInParts(
        parts, threadCount, poll,
        [&](int part, const CPartsGoOn& goOnHere)
        {
            const std::uint32_t begin = static_cast<std::uint32_t>(std::uint64_t{count} * part / parts);
            const std::uint32_t end = static_cast<std::uint32_t>(std::uint64_t{count} * (part + 1) / parts);
            std::vector<std::uint32_t> stack;
            for (std::uint32_t start = begin; start < end; ++start)
            {
                if (((start - begin) & 0xffff) == 0 && !goOnHere())
                    return;
                if (stateOf(start) & kDecided)
                    continue;
                stack.push_back(start);
                while (!stack.empty())
                {
                    const std::uint32_t n = stack.back();
                    bool ready = true;
                    for (std::uint32_t k = first[n]; k < first[n + 1]; ++k)
                        if (!(stateOf(nearer[k]) & kDecided))
                        {
                            stack.push_back(nearer[k]);
                            ready = false;
                        }
                    if (!ready)
                        continue;
                    stack.pop_back();
                    if (stateOf(n) & kDecided)
                        continue; // pushed again by another node before it was decided
                    int inside = 0, outside = 0;
                    for (std::uint32_t k = first[n]; k < first[n + 1]; ++k)
                        ++(insideAt(nearer[k]) ? inside : outside);
                    const bool wasInside = signedDistance[n] > 0;
                    const bool flip = (wasInside && outside > inside) || (!wasInside && inside > outside);
                    std::atomic_ref<std::uint8_t>(state[n]).store(
                        static_cast<std::uint8_t>(kDecided | (flip ? kFlipped : 0)),
                        std::memory_order_relaxed);
                }
            }
        });
    if (!walked)
        return false;
    // The flips, range by range on the threads (each writes its own blocks).
    RunInParts(ranges, threadCount, nullptr,
               [&](int range, const CPartsGoOn&)
               {
                   std::size_t node = begins[static_cast<std::size_t>(range)];
                   inRange(range, [] { return true; },
                           [&](int x, int y, int z, const Toolbox::CVector<float>&)
                           {
                               if (state[node++] & kFlipped)
                               {
                                   Toolbox::CVector<float>& side = sides.GetRef(x, y, z);
                                   side = -side;
                               }
                           });
               });
    return true;
}
} // namespace

bool ComputeSideGrid(const std::vector<float>& vertices, const std::vector<int>& triangles,
                     const SparseGridHash<int>& closestFace,
                     const SparseGridHash<ads::FixedArray<3, float>>& closestOffset,
                     SparseGridHash<Toolbox::CVector<float>>& sides, CProgressPoll* poll,
                     const std::vector<CapPlane>& caps, SparseGridHash<bool>* capped, int threadCount,
                     LatticeWinding* whole)
{
    const MeshSides mesh(vertices, triangles, caps);
    sides.Allocate(closestFace.GetSizeX(), closestFace.GetSizeY(), closestFace.GetSizeZ());
    sides.SetCorners(closestFace.GetLower(), closestFace.GetUpper());
    if (caps.empty())
        capped = nullptr;
    if (capped)
    {
        capped->Allocate(closestFace.GetSizeX(), closestFace.GetSizeY(), closestFace.GetSizeZ());
        capped->SetCorners(closestFace.GetLower(), closestFace.GetUpper());
    }
    const float* lower = closestFace.GetLower();
    const float* upper = closestFace.GetUpper();
    const auto coordinate = [&](int axis, int i)
    {
        const int n = closestFace.GetSize(axis);
        return n > 1 ? lower[axis] + (upper[axis] - lower[axis]) * double(i) / (n - 1) : double(lower[axis]);
    };
    // A closed surface (the scan's own, or capped) tells inside from outside exactly by its winding number,
    // also where it folds back on itself; an open one by the normal of the nearest feature.
    // A closed surface carrying a few loose triangles (strays, fins on non-manifold edges) is told by the
    // winding of the closed surface beneath them: the nearest feature's normal is fooled where the surface
    // folds back on itself (flipped triangles of a decimation), whatever the loose triangles do.
    LatticeWinding winding;
    const int size[3] = {closestFace.GetSizeX(), closestFace.GetSizeY(), closestFace.GetSizeZ()};
    const bool windsWhole = winding.Build(vertices, triangles, size, lower, upper, poll);
    if (!windsWhole && CProgressPoll::GoOn(poll))
    {
        if (const std::vector<int> closed = ClosedBeneathStrays(vertices, triangles); !closed.empty())
            winding.Build(vertices, closed, size, lower, upper, poll);
    }
    const int faceCount = static_cast<int>(triangles.size() / 3);
    // The side of one node, written into the range's own grids.
    using SidesBlock = SparseGridHash<Toolbox::CVector<float>>::Block;
    using CappedBlock = SparseGridHash<bool>::Block;
    // A block's cells are written through its block, made at its first side.
    struct Out
    {
        long long index;
        SparseGridHash<Toolbox::CVector<float>>& sides;
        SparseGridHash<bool>* capped;
        SidesBlock* sidesBlock = nullptr;
        CappedBlock* cappedBlock = nullptr;

        Toolbox::CVector<float>& Side(int cell)
        {
            if (!sidesBlock)
                sides.MakeBlockOfIndex(index), sidesBlock = sides.FindBlockOfIndex(index);
            sidesBlock->flags[cell] |= SparseGridHash<float>::kSetFlag;
            return sidesBlock->values[cell];
        }
        void Capped(int cell)
        {
            if (!cappedBlock)
                capped->MakeBlockOfIndex(index), cappedBlock = capped->FindBlockOfIndex(index);
            cappedBlock->flags[cell] |= SparseGridHash<float>::kSetFlag;
            cappedBlock->values[cell] = true;
        }
    };
    const auto sideOf = [&](int x, int y, int z, int cell, int face, const ads::FixedArray<3, float>& v, Out& out)
    {
        if (face < 0 || face >= faceCount)
            return;
        const Vector q(coordinate(0, x) + v[0], coordinate(1, y) + v[1], coordinate(2, z) + v[2]);
        const int* c = &triangles[3 * static_cast<std::size_t>(face)];
        const Vector p[3] = {VertexAt(vertices, c[0]), VertexAt(vertices, c[1]), VertexAt(vertices, c[2])};
        double w[3];
        ClosestOnTriangle(p, q, w);
        const Vector onFace = p[0] * w[0] + p[1] * w[1] + p[2] * w[2];
        const Vector offset(v[0], v[1], v[2]);
        // A face that does not hold the closest point (the transform's record of a lone vertex) tells
        // nothing of the side.
        const Vector miss = onFace - q, edge = p[1] - p[0];
        const double tolerance = 1e-3 * (std::sqrt(offset.Dot(offset)) + std::sqrt(edge.Dot(edge)));
        if (!(miss.Dot(miss) <= tolerance * tolerance))
            return;
        Vector n;
        bool outside = false, byCap = false;
        if ((byCap = mesh.CapSide(face, c, w, q - offset, outside)))
            n = mesh.faces[static_cast<std::size_t>(face)];
        else if (winding.IsBuilt())
        {
            n = mesh.faces[static_cast<std::size_t>(face)];
            outside = winding.WindingAt(x, y, z) <= 0;
        }
        else if (mesh.PseudoNormal(face, c, w, n))
            outside = (q - offset - onFace).Dot(n) >= 0;
        else
            return; // nearest to an open boundary: the scan did not capture this side
        if (!outside && mesh.BeyondACap(q - offset))
            outside = byCap = true;
        if (!byCap && mesh.AcrossFromARim(vertices, q - offset, std::sqrt(offset.Dot(offset))))
            byCap = true;
        if (byCap && out.capped)
            out.Capped(cell);
        // The node's side, as a unit vector whose dot product with the closest-point vector is negative
        // outside and positive inside.
        const Vector side = Unit(offset.Dot(offset) > 0 ? offset : n * -1.0) * (outside ? -1.0 : 1.0);
        out.Side(cell) = Toolbox::CVector<float>(
            static_cast<float>(side.x), static_cast<float>(side.y), static_cast<float>(side.z));
    };
    // Each node's side depends on that node alone: ranges of blocks go on the threads, each into grids of
    // its own, which then join in range order.
    const std::vector<long long> bounds =
        SplitPresentBlocks(closestFace, 4 * ResolveThreadCount(threadCount));
    const std::size_t ranges = bounds.size() - 1;
    std::vector<SparseGridHash<Toolbox::CVector<float>>> rangeSides(ranges);
    std::vector<SparseGridHash<bool>> rangeCapped(capped ? ranges : 0);
    const auto fit = [&](auto& grid)
    {
        if (!grid.Allocate(size[0], size[1], size[2]))
            throw std::bad_alloc();
        grid.SetCorners(lower, upper);
    };
    for (std::size_t r = 0; r < ranges; ++r)
    {
        fit(rangeSides[r]);
        if (capped)
            fit(rangeCapped[r]);
    }
    // A block's cells are walked through the blocks of the closest faces and offsets, not looked up one by one.
    const bool going =
        CProgressPoll::GoOn(poll) &&
        RunInParts(static_cast<int>(ranges), threadCount, poll,
                   [&](int range, const CPartsGoOn& goOn)
                   {
                       const auto r = static_cast<std::size_t>(range);
                       bool on = true;
                       closestFace.ForEachBlockIn(
                           bounds[r], bounds[r + 1],
                           [&](long long index, const SparseGridHash<int>::Block& faces)
                           {
                               if (!on || !(on = goOn()))
                                   return;
                               const auto* offsets = closestOffset.FindBlockOfIndex(index);
                               Out out{index, rangeSides[r], capped ? &rangeCapped[r] : nullptr};
                               const std::uint64_t inside = closestFace.CellsInside(index);
                               for (int cell = 0; cell < 64; ++cell)
                               {
                                   if (!(faces.flags[cell] & SparseGridHash<int>::kSetFlag) ||
                                       !(inside >> cell & 1))
                                       continue;
                                   int x = 0, y = 0, z = 0;
                                   closestFace.NodeOf(index, cell, x, y, z);
                                   const bool set =
                                       offsets && (offsets->flags[cell] & SparseGridHash<float>::kSetFlag);
                                   sideOf(x, y, z, cell, faces.values[cell],
                                          set ? offsets->values[cell] : closestOffset.Get(x, y, z), out);
                               }
                           });
                   });
    for (std::size_t r = 0; r < ranges; ++r)
    {
        sides.AdoptBlocks(rangeSides[r]);
        if (capped)
            capped->AdoptBlocks(rangeCapped[r]);
    }
    if (whole && windsWhole)
        *whole = std::move(winding);
    return going && CarrySidesOutward(closestOffset, sides, capped, poll, threadCount);
}
