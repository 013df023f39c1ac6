#include "editor/FindOffSurfaceLandmarks.h"

#include "editor/ComputeSemiLandmarks.h"

#include "morphometrics/LoadSpecimens.h"

#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"
#include "toolbox/ClosestPointOnTriangle.h"

#include <algorithm>
#include <memory>
#include <set>

namespace
{

// The point indices of the complete single points, curves and patches.
std::set<int> SurfacePointIndices(const CLandmarkData& data)
{
    std::vector<int> indices;
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
        if (data.GetSinglePoint(i).IsComplete())
            data.GetSinglePoint(i).CollectPointIndices(indices);
    for (int i = 0; i < data.GetNumberOfCurves(); ++i)
        if (data.GetCurve(i).IsComplete())
            data.GetCurve(i).CollectPointIndices(indices);
    for (int i = 0; i < data.GetNumberOfPatches(); ++i)
        if (data.GetPatch(i).IsComplete())
            data.GetPatch(i).CollectPointIndices(indices);
    std::set<int> points;
    for (const int index : indices)
        if (index >= 0 && index < data.GetNumberOfPoints())
            points.insert(index);
    return points;
}

// How many of points no triangle of mesh comes nearer to than tolerance. One pass over the triangles:
// a point is measured against a triangle only when it lies within tolerance of the triangle's box, and is
// set aside once near, so a large mesh costs little more than one read of its corners.
int CountFarFromSurface(const CMesh& mesh, std::vector<Toolbox::CPoint<float>> points, float tolerance)
{
    for (int t = 0; t < mesh.GetTriangleCount() && !points.empty(); ++t)
    {
        const TRI& triangle = mesh.GetTriangle(t);
        if (!triangle.IsSet())
            continue;
        const Toolbox::CPoint<float>& a = mesh.GetVertex(triangle.GetVertex(0));
        const Toolbox::CPoint<float>& b = mesh.GetVertex(triangle.GetVertex(1));
        const Toolbox::CPoint<float>& c = mesh.GetVertex(triangle.GetVertex(2));
        Toolbox::CPoint<float> low;
        Toolbox::CPoint<float> high;
        for (int k = 0; k < 3; ++k)
        {
            low[k] = std::min({a[k], b[k], c[k]}) - tolerance;
            high[k] = std::max({a[k], b[k], c[k]}) + tolerance;
        }
        for (std::size_t i = 0; i < points.size();)
        {
            const Toolbox::CPoint<float>& p = points[i];
            // Outside the widened box the triangle is farther than tolerance (a NaN compares false and is
            // measured, which keeps it far).
            const bool outside = p[0] < low[0] || p[0] > high[0] || p[1] < low[1] || p[1] > high[1] ||
                                 p[2] < low[2] || p[2] > high[2];
            if (!outside && ClosestPointOnTriangle(p, a, b, c).Distance(p) < tolerance)
            {
                points[i] = points.back();
                points.pop_back();
            }
            else
                ++i;
        }
    }
    return static_cast<int>(points.size());
}

} // namespace

int CountOffSurfacePoints(const CMeshBlend::CMeshData& specimen)
{
    const CMesh& mesh = specimen.GetMesh();
    if (mesh.GetTriangleCount() == 0)
        return 0;
    const float tolerance = SemiLandmarkTolerance(specimen);
    const CLandmarkData& data = specimen.GetLandmarks();
    std::vector<Toolbox::CPoint<float>> present;
    for (const int index : SurfacePointIndices(data))
        if (!data.GetPoint(index).missing)
            present.push_back(data.GetPoint(index).position);
    return CountFarFromSurface(mesh, std::move(present), tolerance);
}

std::vector<std::pair<int, int>> FindOffSurfaceSpecimens(CModelDatabase& database,
                                                         const std::vector<int>& items)
{
    std::vector<std::pair<int, int>> found;
    for (const int item : items)
    {
        if (database.GetItem(item).GetType() != CModelDatabase::kTypeModel)
            continue;
        std::unique_ptr<CMeshBlend::CMeshDatabase> source(CMeshBlend::CMeshDatabase::Create(item, &database));
        CMeshBlend::CMeshData specimen;
        if (!LoadSpecimen(source.get(), specimen, nullptr))
            continue;
        if (const int count = CountOffSurfacePoints(specimen); count > 0)
            found.emplace_back(item, count);
    }
    return found;
}
