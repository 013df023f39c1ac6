/*
 * Turns the points and index triples of an extracted surface into a coloured CMesh, taking the
 * colours either from a list or from a sparse colour grid. Both entry points share one fill
 * routine and differ only in the function they hand it for a vertex's colour on the 0..255 scale.
 * The routine checks the indices, then fills vertices and colours, then links triangles to the
 * vertices; a bad index or a lack of memory empties the mesh.
 */
#include "fields/BuildColoredMesh.h"

#include "toolbox/SurfaceColor.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
std::uint8_t ToByte(double v)
{
    // The negated test also catches NaN, whose conversion to an integer would be undefined. A
    // value of 254.9 gives 254, and 300 gives 255.
    if (!(v > 0))
        return 0;
    return static_cast<std::uint8_t>(std::min(v, 255.0));
}

// Positions and triangles; colours are set by the caller through colorOf(i) on the 0..255 scale.
template <typename ColorOf>
bool FillMesh(const std::vector<Toolbox::CPoint<float>>& points,
              const std::vector<IsoTriangleIndices>& triangles, ColorOf colorOf, CMesh& mesh)
{
    // The indices are checked before memory is taken, since the triangles below link to knots by
    // address and a wrong index would reach outside the mesh.
    const int n = static_cast<int>(points.size());
    for (const IsoTriangleIndices& t : triangles)
        for (const int index : t)
            if (index < 0 || index >= n)
            {
                mesh.Allocate(0, 0);
                return false;
            }
    try
    {
        // A refused allocation is thrown so that it shares the cleanup of the catch below.
        if (!mesh.Allocate(n, static_cast<int>(triangles.size())))
            throw std::bad_alloc();
        for (int i = 0; i < n; ++i)
        {
            mesh.GetVertex(i) = points[i];
            const Color c = colorOf(i);
            std::uint8_t* bytes = mesh.GetVertexColor(i);
            for (int k = 0; k < 3; ++k)
                bytes[k] = ToByte(c[k]);
        }
        for (std::size_t j = 0; j < triangles.size(); ++j)
        {
            TRI& tri = mesh.GetTriangle(static_cast<int>(j));
            for (int k = 0; k < 3; ++k)
                tri.SetCorner(k, &mesh.GetKnot(triangles[j][k]));
        }
    }
    catch (const std::bad_alloc&)
    {
        mesh.Allocate(0, 0);
        return false;
    }
    mesh.SetColored(true);
    return true;
}
// The colour grid at point p: interpolated over the set nodes of its cell; where none is set (a surface
// that left the band its meshes coloured), the nearest set node within kReach nodes; else the surface
// colour. Values on the 0..255 scale.
Color SampleColor(const SparseGridHash<Color>& grid, const Toolbox::CPoint<float>& p)
{
    Color color;
    if (grid.InterpolateSet(p.x, p.y, p.z, color))
        return color;
    constexpr int kReach = 3;
    int node[3];
    for (int k = 0; k < 3; ++k)
    {
        // Scales the point to node units and rounds: with 11 nodes over 0..5, a coordinate of 2.6
        // gives 5.2 and so node 5. A flat axis or a non-finite coordinate falls to node 0.
        const float span = grid.GetUpper()[k] - grid.GetLower()[k];
        const float u = span > 0 ? (p[k] - grid.GetLower()[k]) / span * float(grid.GetSize(k) - 1) : 0.0f;
        node[k] = std::clamp(static_cast<int>(std::lround(std::isfinite(u) ? u : 0.0f)), 0,
                             std::max(0, grid.GetSize(k) - 1));
    }
    // The reach counts per axis, so a corner of the cube, at squared distance 27, is still a
    // candidate. Between equally near nodes the first in z, y, x order wins, which keeps the
    // result repeatable.
    int best = -1;
    for (int dz = -kReach; dz <= kReach; ++dz)
        for (int dy = -kReach; dy <= kReach; ++dy)
            for (int dx = -kReach; dx <= kReach; ++dx)
            {
                const int x = node[0] + dx, y = node[1] + dy, z = node[2] + dz;
                const int d = dx * dx + dy * dy + dz * dz;
                if (x >= 0 && y >= 0 && z >= 0 && x < grid.GetSizeX() && y < grid.GetSizeY() &&
                    z < grid.GetSizeZ() && (best < 0 || d < best) && grid.IsSet(x, y, z))
                    best = d, color = grid.Get(x, y, z);
            }
    if (best >= 0)
        return color;
    color.r = kSurfaceColor[0], color.g = kSurfaceColor[1], color.b = kSurfaceColor[2];
    return color;
}
} // namespace

bool BuildColoredMesh(const std::vector<Toolbox::CPoint<float>>& points, const std::vector<Color>& colors,
                      const std::vector<IsoTriangleIndices>& triangles, CMesh& mesh)
{
    // A point beyond the end of colors takes a default Color rather than reading past the list.
    return FillMesh(
        points, triangles,
        [&](int i) { return i < static_cast<int>(colors.size()) ? colors[i] * 255.0 : Color(); }, mesh);
}

bool BuildColoredMeshFromGrid(const std::vector<Toolbox::CPoint<float>>& points,
                              const std::vector<IsoTriangleIndices>& triangles,
                              const SparseGridHash<Color>& colorGrid, CMesh& mesh)
{
    return FillMesh(
        points, triangles, [&](int i) { return SampleColor(colorGrid, points[i]); }, mesh);
}
