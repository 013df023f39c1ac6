#pragma once

// A generated specimen for the editor's tests and benchmarks: a gently bumpy square plate with its mesh
// search and principal frame, and landmark curves and patches a little above it whose points' normals point
// up (so their samples are cast down onto the plate).

#include "project/CMeshData.h"

#include <cmath>

namespace EditorTestSupport
{

// The plate's height at (x, y).
inline float PlateHeight(float x, float y)
{
    return 0.3f * std::sin(0.5f * x) * std::cos(0.5f * y);
}

// Fills the specimen's mesh with an n x n vertex grid over [-half, half]^2 (2 (n - 1)^2 triangles), builds
// its search and sets the frame to the plate's axes and extents. bump scales PlateHeight (0: flat).
inline void MakeBumpyPlate(CMeshBlend::CMeshData& specimen, int n, float half, float bump = 1.0f)
{
    CMesh& mesh = specimen.GetMesh();
    mesh.Allocate(n * n, 2 * (n - 1) * (n - 1));
    const float step = 2 * half / static_cast<float>(n - 1);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            const float x = -half + c * step, y = -half + r * step;
            mesh.GetVertex(r * n + c) = Toolbox::CPoint<float>(x, y, bump * PlateHeight(x, y));
        }
    int t = 0;
    auto set = [&mesh, &t](int a, int b, int c)
    {
        TRI& triangle = mesh.GetTriangle(t++);
        triangle.SetCorner(0, &mesh.GetKnot(a));
        triangle.SetCorner(1, &mesh.GetKnot(b));
        triangle.SetCorner(2, &mesh.GetKnot(c));
    };
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c)
        {
            const int v = r * n + c;
            set(v, v + 1, v + n + 1);
            set(v, v + n + 1, v + n);
        }
    mesh.Update(CProgressManager());
    specimen.GetMeshSearch().Build(mesh);
    specimen.centre = Toolbox::CPoint<float>(0, 0, 0);
    specimen.axes = {Toolbox::CVector<float>(1, 0, 0), Toolbox::CVector<float>(0, 1, 0),
                     Toolbox::CVector<float>(0, 0, 1)};
    specimen.extents = {-half, half, -half, half, -0.3f, 0.3f};
}

// A landmark point half a unit above the plate at (x, y), normal up.
inline int AddPointAbove(CLandmarkData& set, float x, float y)
{
    CLandmarkPoint point;
    point.position = Toolbox::CPoint<float>(x, y, PlateHeight(x, y) + 0.5f);
    point.normal = Toolbox::CVector<float>(0, 0, 1);
    return set.FindOrAddPoint(point, -1);
}

// A curve from (x, y) to (x + length, y).
inline int AddCurveAbove(CLandmarkData& set, float x, float y, float length)
{
    const int a = AddPointAbove(set, x, y);
    const int m = AddPointAbove(set, x + length / 2, y);
    const int b = AddPointAbove(set, x + length, y);
    return set.AddCurve(a, m, b);
}

// A patch over the square [x, x + size] x [y, y + size] with the given density.
inline int AddPatchAbove(CLandmarkData& set, float x, float y, float size, int density)
{
    CPatch::CIndexGrid grid{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid[static_cast<std::size_t>(3 * r + c)] = AddPointAbove(set, x + size * r / 2, y + size * c / 2);
    const int patch = set.AddPatch(grid);
    set.SetPatchDensity(patch, density, density);
    return patch;
}

} // namespace EditorTestSupport
