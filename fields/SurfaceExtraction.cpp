#include "fields/SurfaceExtraction.h"

#include "fields/MarchingCubesTables.h"
#include "toolbox/CProgressPoll.h"

#include <algorithm>
#include <array>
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

bool PolygonizeGrid(double iso, const SparseGridHash<float>& grid,
                    std::vector<Toolbox::CPoint<float>>& points, std::vector<Color>& colors,
                    std::vector<IsoTriangleIndices>& triangles, std::ostream* log, bool rejectFar,
                    CProgressPoll* poll)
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
    const auto coords = NodeCoordinates(grid);
    const Color white(1, 1, 1, Color::kRgb);
    // One point per cut lattice edge, keyed by the edge's lower node and axis: shared edges give one point
    // however close the surface passes to a node, so a surface inside the set region comes out closed.
    std::unordered_map<std::uint64_t, int> edgePoint;
    IsoCube cube;
    IsoVertex edgeVertex[12];
    int lowerCorner[12];
    int caseIndex = 0;
    // The key of cube edge e of the cube at (x, y, z): its lower lattice node and its axis.
    static const auto edgeNodeAxis = []
    {
        std::array<std::array<int, 4>, 12> table{};
        for (int e = 0; e < 12; ++e)
        {
            const int* o = MarchingCubes::kCubeCornerOffset[LowerCorner(e)];
            table[e] = {o[0], o[1], o[2], EdgeAxis(e)};
        }
        return table;
    }();
    const auto edgeKey = [&](int x, int y, int z, int e)
    {
        const std::array<int, 4>& t = edgeNodeAxis[e];
        const std::uint64_t node = (static_cast<std::uint64_t>(z + t[2]) * ny + (y + t[1])) * nx + (x + t[0]);
        return node * 3 + t[3];
    };
    const auto emitTriangles = [&](int x, int y, int z)
    {
        const std::int8_t* row = MarchingCubes::kTriangleTable[caseIndex];
        for (int i = 0; row[i] != -1; i += 3)
        {
            IsoTriangleIndices triangle;
            for (int k = 0; k < 3; ++k)
            {
                const int e = row[i + k];
                const auto [it, added] =
                    edgePoint.try_emplace(edgeKey(x, y, z, e), static_cast<int>(points.size()));
                if (added)
                {
                    points.push_back(edgeVertex[e].position);
                    colors.push_back(white);
                }
                triangle[k] = it->second;
            }
            triangles.push_back(triangle);
        }
    };
    // Cubes the surface crosses that the distance test rejected.
    std::vector<std::array<int, 3>> rejected;
    try
    {
        bool stopped = false;
        for (int z = 0; z + 1 < nz && !stopped; ++z)
            for (int y = 0; y + 1 < ny && !(stopped = !CProgressPoll::GoOn(poll)); ++y)
                for (int x = 0; x + 1 < nx; ++x)
                {
                    if (!(grid.GetFlags(x, y, z) & kUsable))
                    {
                        if (!grid.IsBlockPresent(x, y, z))
                            x |= 3; // the rest of this block's row is absent too
                        continue;
                    }
                    if (!LoadCube(grid, coords, x, y, z, cube))
                        continue;
                    if (CutCube(cube, iso, diagonal, edgeVertex, lowerCorner, caseIndex))
                        emitTriangles(x, y, z);
                    else if (MarchingCubes::kEdgeTable[CubeCaseIndex(cube, iso)] != 0)
                        rejected.push_back({x, y, z});
                }
        if (stopped)
        {
            points.clear();
            colors.clear();
            triangles.clear();
            return false;
        }
        // A rejected cube whose every cut edge is also cut by accepted cubes lies inside the surface they
        // form: leaving it out would leave a hole there, so it is filled. Rejected cubes that cut edges of
        // their own (sign flips away from the surface) stay out.
        for (const auto& [x, y, z] : rejected)
        {
            LoadCube(grid, coords, x, y, z, cube);
            caseIndex = CubeCaseIndex(cube, iso);
            const unsigned mask = MarchingCubes::kEdgeTable[caseIndex];
            bool enclosed = true;
            for (int e = 0; e < 12 && enclosed; ++e)
                enclosed = !(mask & (1u << e)) || edgePoint.count(edgeKey(x, y, z, e)) > 0;
            if (enclosed)
                emitTriangles(x, y, z); // every point exists already: no edge vertex is needed
        }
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
