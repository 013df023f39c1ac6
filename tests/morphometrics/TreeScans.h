#pragma once

// Three specimens made from the bunny scan of tests/data for trees of real scans: "atlas.ply" the closed
// scan, "open.ply" a decimated copy open at its base (fewer vertices), "stretched.ply" the scan stretched
// 1.3 times along x; the last two turned and moved. Each carries six single points at the scan's extremes
// (nose, tail, ear tip, base, flanks), paired with the atlas. A tree blends its leaves vertex by vertex, so
// the scans a tree is computed from (MakeTreeSpecimens) share the bunny's vertices: "turned.ply" stands in
// for the decimated one.

#include "AtlasScene.h"
#include "ScanAverage.h"

#include "project/CMeshData.h"

#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"

#include <cmath>
#include <vector>

namespace TreeScans
{

using Point = Toolbox::CPoint<float>;

inline const char* const kNames[] = {"atlas.ply", "open.ply", "stretched.ply"};
inline const char* const kTreeNames[] = {"atlas.ply", "turned.ply", "stretched.ply"};

// The scan's extreme points along -x, +x, +y, -y, -z and +z.
inline std::vector<Point> ExtremePoints(const CMesh& mesh)
{
    std::vector<Point> points(6, mesh.GetVertex(0));
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const Point& p = mesh.GetVertex(v);
        const bool further[6] = {p.x<points[0].x, p.x> points[1].x, p.y > points[2].y, p.y < points[3].y,
                                 p.z<points[4].z, p.z> points[5].z};
        for (std::size_t k = 0; k < 6; ++k)
            if (further[k])
                points[k] = p;
    }
    return points;
}

// A stretch by stretch along x, a turn by angle about y, then a shift.
inline AtlasScene::Motion Move(float angle, Point shift, float stretch)
{
    return [=](const Point& p)
    {
        const float c = std::cos(angle), s = std::sin(angle);
        const Point q(stretch * p.x, p.y, p.z);
        return Point(c * q.x - s * q.z + shift.x, q.y + shift.y, s * q.x + c * q.z + shift.z);
    };
}

// The three specimens, in the order of kNames.
inline std::vector<CMeshBlend::CMeshData> MakeSpecimens()
{
    const CMesh bunny = ScanAverage::LoadBunny();
    const std::vector<Point> points = ExtremePoints(bunny);
    CMesh decimated;
    decimated.DecimateFrom(bunny, 2600, CProgressManager());
    std::vector<CMeshBlend::CMeshData> specimens(3);
    AtlasScene::MakeScanSpecimen(specimens[0], kNames[0], bunny, points, Move(0, Point(0, 0, 0), 1));
    AtlasScene::MakeScanSpecimen(specimens[1], kNames[1], ScanAverage::OpenBelow(decimated, 0.6f), points,
                                 Move(0.6f, Point(3, -1, 2), 1));
    AtlasScene::MakeScanSpecimen(specimens[2], kNames[2], bunny, points, Move(-0.8f, Point(-2, 4, 1), 1.3f));
    for (std::size_t k = 1; k < 3; ++k)
        AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
    return specimens;
}

// The three specimens of a tree, in the order of kTreeNames: MakeSpecimens with the decimated scan replaced
// by the whole scan turned and moved as it was.
inline std::vector<CMeshBlend::CMeshData> MakeTreeSpecimens()
{
    std::vector<CMeshBlend::CMeshData> specimens = MakeSpecimens();
    const CMesh bunny = ScanAverage::LoadBunny();
    specimens[1] = CMeshBlend::CMeshData();
    AtlasScene::MakeScanSpecimen(specimens[1], kTreeNames[1], bunny, ExtremePoints(bunny),
                                 Move(0.6f, Point(3, -1, 2), 1));
    AtlasScene::MirrorPairs(specimens[1].GetLandmarks(), specimens[0].GetLandmarks());
    return specimens;
}

// The distance from p to the nearest vertex of mesh.
inline float NearestVertexDistance(const CMesh& mesh, const Point& p)
{
    float best = INFINITY;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        best = std::min(best, (mesh.GetVertex(v) - p).Length());
    return best;
}

} // namespace TreeScans
