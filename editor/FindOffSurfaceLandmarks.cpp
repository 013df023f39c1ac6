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

// Whether some triangle of mesh comes nearer to p than tolerance.
bool IsNearSurface(const CMesh& mesh, const Toolbox::CPoint<float>& p, float tolerance)
{
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& triangle = mesh.GetTriangle(t);
        if (!triangle.IsSet())
            continue;
        const Toolbox::CPoint<float> nearest = ClosestPointOnTriangle(
            p, mesh.GetVertex(triangle.GetVertex(0)), mesh.GetVertex(triangle.GetVertex(1)),
            mesh.GetVertex(triangle.GetVertex(2)));
        if (nearest.Distance(p) < tolerance)
            return true;
    }
    return false;
}

} // namespace

int CountOffSurfacePoints(const CMeshBlend::CMeshData& specimen)
{
    const CMesh& mesh = specimen.GetMesh();
    if (mesh.GetTriangleCount() == 0)
        return 0;
    const float tolerance = SemiLandmarkTolerance(specimen);
    const CLandmarkData& data = specimen.GetLandmarks();
    int count = 0;
    for (const int index : SurfacePointIndices(data))
    {
        const CLandmarkPoint& point = data.GetPoint(index);
        if (!point.missing && !IsNearSurface(mesh, point.position, tolerance))
            ++count;
    }
    return count;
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
