#pragma once

// The bunny scan as a scientist averages it: the closed scan as the atlas, a copy cut open at its base,
// and a copy stretched 1.3 times along one axis, turned by 25 degrees and moved, paired through eight single
// points; the average measured against the atlas (its edges, centroid and main axis). Shared by the
// over-atlas test and the benchmark that reports the figures at the dialog's High and Very High.

#include "AtlasScene.h"
#include "ScanAverage.h"

#include "toolbox/MeshEdgeUses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace AtlasFrameAverage
{

using Point = Toolbox::CPoint<float>;

inline constexpr float kPi = 3.14159265f;

// The surface's area-weighted centroid and main axis (largest spread), by power iteration on the
// covariance of its triangles' centroids.
struct Frame
{
    Point centroid;
    std::array<double, 3> axis{};
};

inline Frame SurfaceFrame(const CMesh& mesh)
{
    double area = 0, c[3] = {0, 0, 0}, m[3][3] = {};
    std::vector<std::pair<std::array<double, 3>, double>> parts;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        const Point& a = mesh.GetVertex(tri.GetVertex(0));
        const Point& b = mesh.GetVertex(tri.GetVertex(1));
        const Point& d = mesh.GetVertex(tri.GetVertex(2));
        const auto e1 = b - a, e2 = d - a;
        const double w =
            0.5 * std::sqrt(std::pow(e1.y * e2.z - e1.z * e2.y, 2) + std::pow(e1.z * e2.x - e1.x * e2.z, 2) +
                            std::pow(e1.x * e2.y - e1.y * e2.x, 2));
        const std::array<double, 3> p = {(a.x + b.x + d.x) / 3.0, (a.y + b.y + d.y) / 3.0,
                                         (a.z + b.z + d.z) / 3.0};
        parts.push_back({p, w});
        area += w;
        for (int k = 0; k < 3; ++k)
            c[k] += w * p[k];
    }
    for (double& k : c)
        k /= area;
    for (const auto& [p, w] : parts)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] += w * (p[i] - c[i]) * (p[j] - c[j]);
    std::array<double, 3> v = {1, 0.7, 0.4};
    for (int iteration = 0; iteration < 500; ++iteration)
    {
        std::array<double, 3> next{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                next[i] += m[i][j] * v[j];
        const double length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
        for (int i = 0; i < 3; ++i)
            v[i] = next[i] / length;
    }
    return {Point(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])), v};
}

inline double AxisAngleDegrees(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    const double dot = std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    return std::acos(std::min(1.0, dot)) * 180.0 / kPi;
}

// A stretch by 1.3 along x, a turn by 25 degrees about an oblique axis, and a shift.
inline Point StretchTurnMove(const Point& p)
{
    const Toolbox::CVector<float> axis(0.0f, 0.6f, 0.8f);
    const float angle = 25 * kPi / 180, co = std::cos(angle), si = std::sin(angle);
    const Toolbox::CVector<float> v(1.3f * p.x, p.y, p.z);
    const float d = axis.Dot(v);
    const Toolbox::CVector<float> cross(axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z,
                                        axis.x * v.y - axis.y * v.x);
    return Point(v.x * co + cross.x * si + axis.x * d * (1 - co) + 0.4f,
                 v.y * co + cross.y * si + axis.y * d * (1 - co) - 0.3f,
                 v.z * co + cross.z * si + axis.z * d * (1 - co) + 0.25f);
}

// The copies of the atlas an average takes besides it.
enum class Copy
{
    Open,
    Stretched
};

// The bunny, its size and the eight single points on its upper part, from which averages are made.
class CBunnyScene
{
public:
    CBunnyScene()
    {
        bunny = ScanAverage::LoadBunny();
        float size[6] = {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};
        for (int v = 0; v < bunny.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
            {
                size[2 * k] = std::min(size[2 * k], bunny.GetVertex(v)[k]);
                size[2 * k + 1] = std::max(size[2 * k + 1], bunny.GetVertex(v)[k]);
            }
        diagonal = std::sqrt(std::pow(size[1] - size[0], 2.0f) + std::pow(size[3] - size[2], 2.0f) +
                             std::pow(size[5] - size[4], 2.0f));
        // The base cut open: a twentieth of the height, where the cut meets the band's edge.
        base = size[2] + 0.05f * (size[3] - size[2]);
        // Eight single points on the upper part: the extremes along -x, +x, +y, -z, +z and three diagonals.
        const std::array<std::array<float, 3>, 8> directions = {
            {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {1, 1, 0}, {-1, 1, 0}, {0, 1, 1}}};
        for (const auto& direction : directions)
        {
            Point best = bunny.GetVertex(0);
            float score = -INFINITY;
            for (int v = 0; v < bunny.GetVertexCount(); ++v)
            {
                const Point& p = bunny.GetVertex(v);
                const float s = p.x * direction[0] + p.y * direction[1] + p.z * direction[2];
                if (p.y > base && s > score)
                    score = s, best = p;
            }
            points.push_back(best);
        }
    }

    // The average of the atlas (the closed scan, in its own pose) and the given copies, its work files in
    // folder.
    CMesh Average(const std::vector<Copy>& copies, const std::string& folder, int resolution) const
    {
        std::vector<CMeshBlend::CMeshData> specimens(copies.size() + 1);
        AtlasScene::MakeScanSpecimen(specimens[0], "atlas.ply", bunny, points,
                                     [](const Point& p) { return p; });
        for (std::size_t k = 0; k < copies.size(); ++k)
        {
            const std::string name = "s" + std::to_string(k + 1) + ".ply";
            if (copies[k] == Copy::Open)
                AtlasScene::MakeScanSpecimen(specimens[k + 1], name, ScanAverage::OpenBelow(bunny, base),
                                             points, [](const Point& p) { return p; });
            else
                AtlasScene::MakeScanSpecimen(specimens[k + 1], name, bunny, points, StretchTurnMove);
            AtlasScene::MirrorPairs(specimens[k + 1].GetLandmarks(), specimens[0].GetLandmarks());
        }
        return ScanAverage::Average(specimens, folder, resolution);
    }

    CMesh bunny;
    float diagonal = 1;
    float base = 0;
    std::vector<Point> points;
};

// The average's edges, and how far its centroid (in the bunny's diagonals) and its main axis (in degrees)
// lie from the atlas's.
struct Figures
{
    MeshEdgeCounts counts;
    float moved = 0;
    double turned = 0;
};

inline Figures MeasureOverTheAtlas(const CBunnyScene& scene, const CMesh& average)
{
    Figures figures;
    figures.counts = CountMeshEdges(average);
    const Frame atlas = SurfaceFrame(scene.bunny);
    const Frame mean = SurfaceFrame(average);
    figures.moved = (mean.centroid - atlas.centroid).Length() / scene.diagonal;
    figures.turned = AxisAngleDegrees(atlas.axis, mean.axis);
    return figures;
}

} // namespace AtlasFrameAverage
