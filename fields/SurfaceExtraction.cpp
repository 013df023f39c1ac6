#include "fields/SurfaceExtraction.h"

#include "fields/MarchingCubesTables.h"
#include "fields/RunInParts.h"
#include "toolbox/CProgressPoll.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <new>
#include <unordered_map>

namespace
{
constexpr std::uint8_t kUsable = SparseGridHash<float>::kSetFlag;
constexpr std::uint8_t kExcluded = SparseGridHash<float>::kExcludeFlag;

bool IsUsableNode(const SparseGridHash<float>& grid, int x, int y, int z)
{
    const std::uint8_t flags = grid.GetFlags(x, y, z);
    return (flags & kUsable) && !(flags & kExcluded);
}

// Node positions per axis, computed once so that every cube sees bit-identical corners.
std::array<std::vector<float>, 3> NodeCoordinates(const SparseGridHash<float>& grid)
{
    std::array<std::vector<float>, 3> coords;
    for (int k = 0; k < 3; ++k)
    {
        const int n = grid.GetSize(k);
        const float lo = grid.GetLower()[k], hi = grid.GetUpper()[k];
        coords[k].resize(n);
        for (int i = 0; i < n; ++i)
            coords[k][i] = n > 1 ? lo + (static_cast<float>(i) / static_cast<float>(n - 1)) * (hi - lo) : lo;
    }
    return coords;
}

// Loads the cube at (x, y, z) when its eight nodes are usable.
bool LoadCube(const SparseGridHash<float>& grid, const std::array<std::vector<float>, 3>& coords, int x,
              int y, int z, IsoCube& cube)
{
    for (int i = 0; i < 8; ++i)
    {
        const int* o = MarchingCubes::kCubeCornerOffset[i];
        const int cx = x + o[0], cy = y + o[1], cz = z + o[2];
        if (!IsUsableNode(grid, cx, cy, cz))
            return false;
        cube.corner[i].position = Toolbox::CPoint<float>(coords[0][cx], coords[1][cy], coords[2][cz]);
        cube.corner[i].value = static_cast<double>(grid.Get(cx, cy, cz));
    }
    return true;
}

bool IsFarFromSurface(const IsoCube& cube, double diagonal)
{
    float minAbs = INFINITY, maxAbs = 0, minValue = INFINITY, maxValue = -INFINITY;
    for (const IsoVertex& corner : cube.corner)
    {
        const float v = static_cast<float>(corner.value);
        minAbs = std::min(minAbs, std::fabs(v));
        maxAbs = std::max(maxAbs, std::fabs(v));
        minValue = std::min(minValue, v);
        maxValue = std::max(maxValue, v);
    }
    const double spread = maxValue - minValue;
    const double near = static_cast<double>(0.15f) * diagonal;
    const double far = 0.5 * diagonal;
    return (minAbs > near && spread > near) || (maxAbs > far && spread > far);
}
} // namespace

int CubeCaseIndex(const IsoCube& cube, double iso)
{
    int index = 0;
    for (int i = 0; i < 8; ++i)
        if (cube.corner[i].value >= iso)
            index |= 1 << i;
    return index;
}

IsoVertex InterpolateEdgeVertex(double iso, const IsoVertex& p, const IsoVertex& q)
{
    if (iso - p.value == 0 || q.value - p.value == 0)
        return p;
    if (iso - q.value == 0)
        return q;
    const double t = (iso - p.value) / (q.value - p.value);
    const float tf = static_cast<float>(t);
    IsoVertex result;
    for (int k = 0; k < 3; ++k)
        result.position[k] = p.position[k] * (1.0f - tf) + q.position[k] * tf;
    result.value = p.value * (1 - t) + q.value * t;
    return result;
}

namespace
{
// The cube's edge vertices (each from its lower lattice node, so that the cube sharing the edge gets the
// identical point) and its case. False when the cube is rejected as too far from the surface.
bool CutCube(const IsoCube& cube, double iso, double diagonal, IsoVertex edgeVertex[12], int lowerCorner[12],
             int& caseIndex)
{
    if (IsFarFromSurface(cube, diagonal))
        return false;
    caseIndex = CubeCaseIndex(cube, iso);
    const unsigned mask = MarchingCubes::kEdgeTable[caseIndex];
    for (int e = 0; e < 12; ++e)
    {
        if (!(mask & (1u << e)))
            continue;
        int a = MarchingCubes::kCubeEdgeCorners[e][0], b = MarchingCubes::kCubeEdgeCorners[e][1];
        const int* oa = MarchingCubes::kCubeCornerOffset[a];
        const int* ob = MarchingCubes::kCubeCornerOffset[b];
        if (oa[0] + oa[1] + oa[2] > ob[0] + ob[1] + ob[2])
            std::swap(a, b);
        lowerCorner[e] = a;
        edgeVertex[e] = InterpolateEdgeVertex(iso, cube.corner[a], cube.corner[b]);
    }
    return true;
}

// The corner of cube edge e nearer the cube's lowest node.
int LowerCorner(int e)
{
    int a = MarchingCubes::kCubeEdgeCorners[e][0], b = MarchingCubes::kCubeEdgeCorners[e][1];
    const int* oa = MarchingCubes::kCubeCornerOffset[a];
    const int* ob = MarchingCubes::kCubeCornerOffset[b];
    return oa[0] + oa[1] + oa[2] > ob[0] + ob[1] + ob[2] ? b : a;
}

// The axis (0, 1, 2) along which cube edge e runs.
int EdgeAxis(int e)
{
    const int* oa = MarchingCubes::kCubeCornerOffset[MarchingCubes::kCubeEdgeCorners[e][0]];
    const int* ob = MarchingCubes::kCubeCornerOffset[MarchingCubes::kCubeEdgeCorners[e][1]];
    return oa[0] != ob[0] ? 0 : oa[1] != ob[1] ? 1 : 2;
}
} // namespace

bool PolygonizeCube(IsoCube& cube, double iso, double diagonal)
{
    cube.triangles.clear();
    IsoVertex edgeVertex[12];
    int lowerCorner[12];
    int caseIndex = 0;
    if (!CutCube(cube, iso, diagonal, edgeVertex, lowerCorner, caseIndex))
        return false;
    const std::int8_t* row = MarchingCubes::kTriangleTable[caseIndex];
    for (int i = 0; row[i] != -1; i += 3)
        cube.triangles.push_back(
            IsoTriangle{{edgeVertex[row[i]], edgeVertex[row[i + 1]], edgeVertex[row[i + 2]]}});
    return !cube.triangles.empty();
}

namespace
{
// The key of cube edge e: its lower lattice node (as an offset from the cube's lowest node) and its axis.
const std::array<std::array<int, 4>, 12>& EdgeNodeAxis()
{
    static const auto table = []
    {
        std::array<std::array<int, 4>, 12> t{};
        for (int e = 0; e < 12; ++e)
        {
            const int* o = MarchingCubes::kCubeCornerOffset[LowerCorner(e)];
            t[e] = {o[0], o[1], o[2], EdgeAxis(e)};
        }
        return t;
    }();
    return table;
}

// The surface of the cubes of one slab of lattice planes z0 .. z1 - 1 (the cubes' lowest nodes), in the
// order of the whole lattice's walk: its points numbered from 0 in order of first appearance, one per cut
// lattice edge, and its triangles over them.
struct Slab
{
    int z0 = 0, z1 = 0;
    std::vector<Toolbox::CPoint<float>> points;
    std::vector<IsoTriangleIndices> triangles;
    std::unordered_map<std::uint64_t, int> edgePoint; // edge key -> point of this slab
    std::vector<std::array<int, 3>> rejected; // cubes the surface crosses that the distance test rejected
    std::vector<int> global;                  // point of this slab -> point of the whole surface
};

class SlabCutter
{
public:
    SlabCutter(const SparseGridHash<float>& grid, double iso, double diagonal)
        : m_grid(grid), m_iso(iso), m_diagonal(diagonal), m_coords(NodeCoordinates(grid)),
          m_nx(grid.GetSizeX()), m_ny(grid.GetSizeY())
    {
    }

    // The key of cube edge e of the cube at (x, y, z): its lower lattice node and its axis.
    std::uint64_t EdgeKey(int x, int y, int z, int e) const
    {
        const std::array<int, 4>& t = EdgeNodeAxis()[e];
        const std::uint64_t node =
            (static_cast<std::uint64_t>(z + t[2]) * m_ny + (y + t[1])) * m_nx + (x + t[0]);
        return node * 3 + t[3];
    }

    // Cuts the slab's cubes, asking goOn once per row; false when it answered stop.
    template <typename GoOn> bool Cut(Slab& slab, GoOn&& goOn) const
    {
        IsoCube cube;
        IsoVertex edgeVertex[12];
        int lowerCorner[12];
        int caseIndex = 0;
        for (int z = slab.z0; z < slab.z1; ++z)
            for (int y = 0; y + 1 < m_grid.GetSizeY(); ++y)
            {
                if (!goOn())
                    return false;
                for (int x = 0; x + 1 < m_nx; ++x)
                {
                    if (!(m_grid.GetFlags(x, y, z) & kUsable))
                    {
                        if (!m_grid.IsBlockPresent(x, y, z))
                            x |= 3; // the rest of this block's row is absent too
                        continue;
                    }
                    if (!LoadCube(m_grid, m_coords, x, y, z, cube))
                        continue;
                    if (CutCube(cube, m_iso, m_diagonal, edgeVertex, lowerCorner, caseIndex))
                        Emit(slab, x, y, z, caseIndex, edgeVertex);
                    else if (MarchingCubes::kEdgeTable[CubeCaseIndex(cube, m_iso)] != 0)
                        slab.rejected.push_back({x, y, z});
                }
            }
        return true;
    }

    // The cube's case, for a cube loaded before.
    int CaseOf(int x, int y, int z) const
    {
        IsoCube cube;
        LoadCube(m_grid, m_coords, x, y, z, cube);
        return CubeCaseIndex(cube, m_iso);
    }

private:
    void Emit(Slab& slab, int x, int y, int z, int caseIndex, const IsoVertex edgeVertex[12]) const
    {
        const std::int8_t* row = MarchingCubes::kTriangleTable[caseIndex];
        for (int i = 0; row[i] != -1; i += 3)
        {
            IsoTriangleIndices triangle;
            for (int k = 0; k < 3; ++k)
            {
                const int e = row[i + k];
                const auto [it, added] =
                    slab.edgePoint.try_emplace(EdgeKey(x, y, z, e), static_cast<int>(slab.points.size()));
                if (added)
                    slab.points.push_back(edgeVertex[e].position);
                triangle[k] = it->second;
            }
            slab.triangles.push_back(triangle);
        }
    }

    const SparseGridHash<float>& m_grid;
    double m_iso, m_diagonal;
    std::array<std::vector<float>, 3> m_coords;
    int m_nx, m_ny;
};

// Numbers the slabs' points as one walk of the whole lattice numbers them: in slab order, a point on the
// plane two slabs share taking the number the lower slab gave it. Appends points and triangles.
void JoinSlabs(std::vector<Slab>& slabs, int nx, int ny, std::vector<Toolbox::CPoint<float>>& points,
               std::vector<IsoTriangleIndices>& triangles)
{
    for (std::size_t s = 0; s < slabs.size(); ++s)
    {
        Slab& slab = slabs[s];
        slab.global.assign(slab.points.size(), -1);
        if (s > 0)
        {
            // The edges along x and y in the slab's lowest plane lie in the slab below too.
            const std::uint64_t planeFirst = static_cast<std::uint64_t>(slab.z0) * ny * nx * 3,
                                planeLast = planeFirst + static_cast<std::uint64_t>(ny) * nx * 3;
            for (const auto& [key, point] : slab.edgePoint)
                if (key >= planeFirst && key < planeLast && key % 3 != 2)
                {
                    const Slab& below = slabs[s - 1];
                    const auto it = below.edgePoint.find(key);
                    if (it != below.edgePoint.end())
                        slab.global[static_cast<std::size_t>(point)] =
                            below.global[static_cast<std::size_t>(it->second)];
                }
        }
        for (std::size_t i = 0; i < slab.points.size(); ++i)
            if (slab.global[i] < 0)
            {
                slab.global[i] = static_cast<int>(points.size());
                points.push_back(slab.points[i]);
            }
        for (const IsoTriangleIndices& t : slab.triangles)
            triangles.push_back({slab.global[static_cast<std::size_t>(t[0])],
                                 slab.global[static_cast<std::size_t>(t[1])],
                                 slab.global[static_cast<std::size_t>(t[2])]});
        std::vector<Toolbox::CPoint<float>>().swap(slab.points);
        std::vector<IsoTriangleIndices>().swap(slab.triangles);
    }
}

// The point of the whole surface on the edge key of a cube of slab s, looked up in that slab and the slabs
// beside it (an edge in a plane two slabs share may have been cut by the other alone); -1 when there is none.
int FindPoint(const std::vector<Slab>& slabs, std::size_t s, std::uint64_t key)
{
    for (std::size_t t = s > 0 ? s - 1 : 0; t < slabs.size() && t <= s + 1; ++t)
    {
        const auto it = slabs[t].edgePoint.find(key);
        if (it != slabs[t].edgePoint.end())
            return slabs[t].global[static_cast<std::size_t>(it->second)];
    }
    return -1;
}
} // namespace

bool PolygonizeGrid(double iso, const SparseGridHash<float>& grid,
                    std::vector<Toolbox::CPoint<float>>& points, std::vector<Color>& colors,
                    std::vector<IsoTriangleIndices>& triangles, std::ostream* log, bool rejectFar,
                    CProgressPoll* poll, int threadCount)
{
    points.clear();
    colors.clear();
    triangles.clear();
    const int nx = grid.GetSizeX(), ny = grid.GetSizeY(), nz = grid.GetSizeZ();
    // The cube diagonal from the largest node spacing (the node count less one per axis): a shorter one
    // would reject cubes that the surface crosses near a corner and leave holes.
    double h = 0;
    for (int k = 0; k < 3; ++k)
        if (grid.GetSize(k) > 1)
            h = std::max(h, static_cast<double>(grid.GetUpper()[k] - grid.GetLower()[k]) /
                                (grid.GetSize(k) - 1));
    const double diagonal = rejectFar ? 1.732 * h : INFINITY;
    // One point per cut lattice edge, keyed by the edge's lower node and axis: shared edges give one point
    // however close the surface passes to a node, so a surface inside the set region comes out closed. The
    // cubes are cut in slabs of z planes on the threads, and the slabs' points are then numbered as one walk
    // of the lattice would number them.
    try
    {
        const SlabCutter cutter(grid, iso, diagonal);
        const int planes = std::max(0, nz - 1);
        const int slabCount = std::clamp(4 * ResolveThreadCount(threadCount), 1, std::max(1, planes));
        std::vector<Slab> slabs(static_cast<std::size_t>(slabCount));
        for (int s = 0; s < slabCount; ++s)
        {
            slabs[static_cast<std::size_t>(s)].z0 = planes * s / slabCount;
            slabs[static_cast<std::size_t>(s)].z1 = planes * (s + 1) / slabCount;
        }
        std::atomic<bool> stopped{false};
        const bool going = RunInParts(slabCount, threadCount, poll,
                                      [&](int s, const CPartsGoOn& goOn)
                                      {
                                          if (!cutter.Cut(slabs[static_cast<std::size_t>(s)], goOn))
                                              stopped = true;
                                      });
        if (!going || stopped)
        {
            points.clear();
            triangles.clear();
            return false;
        }
        JoinSlabs(slabs, nx, ny, points, triangles);
        // A rejected cube whose every cut edge is also cut by accepted cubes lies inside the surface they
        // form: leaving it out would leave a hole there, so it is filled. Rejected cubes that cut edges of
        // their own (sign flips away from the surface) stay out.
        for (std::size_t s = 0; s < slabs.size(); ++s)
            for (const auto& [x, y, z] : slabs[s].rejected)
            {
                const int caseIndex = cutter.CaseOf(x, y, z);
                const unsigned mask = MarchingCubes::kEdgeTable[caseIndex];
                int edgePoint[12];
                bool enclosed = true;
                for (int e = 0; e < 12 && enclosed; ++e)
                    enclosed = !(mask & (1u << e)) ||
                               (edgePoint[e] = FindPoint(slabs, s, cutter.EdgeKey(x, y, z, e))) >= 0;
                if (!enclosed)
                    continue;
                // Every point exists already: no edge vertex is needed.
                const std::int8_t* row = MarchingCubes::kTriangleTable[caseIndex];
                for (int i = 0; row[i] != -1; i += 3)
                    triangles.push_back({edgePoint[row[i]], edgePoint[row[i + 1]], edgePoint[row[i + 2]]});
            }
        colors.assign(points.size(), Color(1, 1, 1, Color::kRgb));
    }
    catch (const std::bad_alloc&)
    {
        points.clear();
        colors.clear();
        triangles.clear();
        return false;
    }
    if (log)
        *log << "Points: " << points.size() << "\n  Tris: " << triangles.size() << "\n";
    return !triangles.empty();
}
