#include "fields/BuildColoredMesh.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
std::uint8_t ToByte(double v)
{
    if (!(v > 0))
        return 0;
    return static_cast<std::uint8_t>(std::min(v, 255.0));
}

// Positions and triangles; colours are set by the caller through colorOf(i) on the 0..255 scale.
template <typename ColorOf>
bool FillMesh(const std::vector<Toolbox::CPoint<float>>& points,
              const std::vector<IsoTriangleIndices>& triangles, ColorOf colorOf, CMesh& mesh)
{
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
} // namespace

bool BuildColoredMesh(const std::vector<Toolbox::CPoint<float>>& points, const std::vector<Color>& colors,
                      const std::vector<IsoTriangleIndices>& triangles, CMesh& mesh)
{
    return FillMesh(
        points, triangles,
        [&](int i) { return i < static_cast<int>(colors.size()) ? colors[i] * 255.0 : Color(); }, mesh);
}

bool BuildColoredMeshFromGrid(const std::vector<Toolbox::CPoint<float>>& points,
                              const std::vector<IsoTriangleIndices>& triangles,
                              const SparseGridHash<Color>& colorGrid, CMesh& mesh)
{
    return FillMesh(
        points, triangles,
        [&](int i) { return colorGrid.Interpolate(points[i].x, points[i].y, points[i].z); }, mesh);
}
