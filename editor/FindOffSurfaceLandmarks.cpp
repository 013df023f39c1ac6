#include "editor/FindOffSurfaceLandmarks.h"

#include "editor/ComputeSemiLandmarks.h"

#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/ReadItemLandmarks.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"
#include "toolbox/ClosestPointOnTriangle.h"
#include "toolbox/ComputePrincipalAxes.h"
#include "toolbox/CProgressManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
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

// A distance for the user, to three significant digits.
std::string FormatDistance(float distance)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", distance);
    return text;
}

// Calls visit(a, b, c) with the corners of each set triangle in order, while it answers true.
template <typename Visit> void ForEachTriangle(const CMesh& mesh, Visit&& visit)
{
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& triangle = mesh.GetTriangle(t);
        if (triangle.IsSet() &&
            !visit(mesh.GetVertex(triangle.GetVertex(0)), mesh.GetVertex(triangle.GetVertex(1)),
                   mesh.GetVertex(triangle.GetVertex(2))))
            return;
    }
}

// The box of a triangle's corners, widened by margin on every side.
void TriangleBox(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b,
                 const Toolbox::CPoint<float>& c, float margin, Toolbox::CPoint<float>& low,
                 Toolbox::CPoint<float>& high)
{
    for (int k = 0; k < 3; ++k)
    {
        low[k] = std::min({a[k], b[k], c[k]}) - margin;
        high[k] = std::max({a[k], b[k], c[k]}) + margin;
    }
}

// The distance from p to the box; 0 inside.
float DistanceToBox(const Toolbox::CPoint<float>& p, const Toolbox::CPoint<float>& low,
                    const Toolbox::CPoint<float>& high)
{
    float sum = 0;
    for (int k = 0; k < 3; ++k)
    {
        const float d = std::max({low[k] - p[k], 0.0f, p[k] - high[k]});
        sum += d * d;
    }
    return std::sqrt(sum);
}

// The nearest point of the mesh's surface to far[i].position and its distance, for each entry. A triangle
// whose box lies farther than the best distance found so far is not measured.
void MeasureFarPoints(const CMesh& mesh, std::vector<COffSurfacePoint>& far)
{
    for (COffSurfacePoint& point : far)
        point.distance = std::numeric_limits<float>::infinity();
    ForEachTriangle(
        mesh,
        [&](const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b, const Toolbox::CPoint<float>& c)
        {
            Toolbox::CPoint<float> low, high;
            TriangleBox(a, b, c, 0, low, high);
            for (COffSurfacePoint& point : far)
            {
                if (!(DistanceToBox(point.position, low, high) < point.distance))
                    continue;
                const Toolbox::CPoint<float> nearest = ClosestPointOnTriangle(point.position, a, b, c);
                if (const float d = nearest.Distance(point.position); d < point.distance)
                {
                    point.distance = d;
                    point.nearest = nearest;
                }
            }
            return true;
        });
}

} // namespace

std::vector<COffSurfacePoint> FindOffSurfacePoints(const CMesh& mesh,
                                                   const std::vector<Toolbox::CPoint<float>>& points,
                                                   float tolerance, bool measure)
{
    // One pass over the triangles: a point is measured against a triangle only when it lies within
    // tolerance of the triangle's box, and is set aside once near, so a large mesh costs little more than
    // one read of its corners.
    std::vector<COffSurfacePoint> far;
    far.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        far.push_back({static_cast<int>(i), points[i], points[i], tolerance});
    ForEachTriangle(
        mesh,
        [&](const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b, const Toolbox::CPoint<float>& c)
        {
            Toolbox::CPoint<float> low, high;
            TriangleBox(a, b, c, tolerance, low, high);
            // Outside the widened box the triangle is farther than tolerance (a NaN compares false and is
            // measured, which keeps it far).
            std::erase_if(far,
                          [&](const COffSurfacePoint& point)
                          {
                              const Toolbox::CPoint<float>& p = point.position;
                              const bool outside = p[0] < low[0] || p[0] > high[0] || p[1] < low[1] ||
                                                   p[1] > high[1] || p[2] < low[2] || p[2] > high[2];
                              return !outside && ClosestPointOnTriangle(p, a, b, c).Distance(p) < tolerance;
                          });
            return !far.empty();
        });
    if (measure)
        MeasureFarPoints(mesh, far);
    return far;
}

namespace
{
// The present points of the complete single points, curves and patches of the specimen.
std::vector<Toolbox::CPoint<float>> PresentSurfacePoints(const CLandmarkData& data)
{
    std::vector<Toolbox::CPoint<float>> present;
    for (const int index : SurfacePointIndices(data))
        if (!data.GetPoint(index).missing)
            present.push_back(data.GetPoint(index).position);
    return present;
}
} // namespace

int CountOffSurfacePoints(const CMeshBlend::CMeshData& specimen)
{
    const CMesh& mesh = specimen.GetMesh();
    if (mesh.GetTriangleCount() == 0)
        return 0;
    const std::vector<Toolbox::CPoint<float>> present = PresentSurfacePoints(specimen.GetLandmarks());
    return static_cast<int>(
        FindOffSurfacePoints(mesh, present, SemiLandmarkTolerance(specimen), false).size());
}

namespace
{

// The far points of one model of a check, measured or counted.
struct CModelCheck
{
    int item = 0;
    float tolerance = 0;
    std::vector<COffSurfacePoint> far;
};

// Checks the models among items in order: a model's present surface points (PresentSurfacePoints) against
// its mesh (held's when it is held's item, else loaded from the project, no normals), with the panes'
// tolerance from the mesh's principal extents; calls found(check) for each model with far points.
// Progress (k, n) before item k, (n, n) at the end. Returns false when progress answered false.
template <typename Found>
bool CheckModels(CModelDatabase& database, const std::vector<int>& items, const CImportedMesh& held,
                 const CProgressManager& progress, bool measure, Found&& found)
{
    const int n = static_cast<int>(items.size());
    for (int k = 0; k < n; ++k)
    {
        if (!progress.SetProgress(k, n))
            return false;
        const int item = items[static_cast<std::size_t>(k)];
        CLandmarkData landmarks;
        if (database.GetItem(item).GetType() != CModelDatabase::kTypeModel ||
            !ReadItemLandmarks(database, item, landmarks))
            continue;
        const std::vector<Toolbox::CPoint<float>> present = PresentSurfacePoints(landmarks);
        if (present.empty())
            continue;
        CMesh loaded(0);
        const CMesh* mesh = held.item == item ? held.mesh : nullptr;
        if (mesh == nullptr)
        {
            std::unique_ptr<CMeshBlend::CMeshDatabase> source(
                CMeshBlend::CMeshDatabase::Create(item, &database));
            if (!source->LoadMesh(loaded))
                continue;
            mesh = &loaded;
        }
        if (mesh->GetTriangleCount() == 0)
            continue;
        std::vector<Toolbox::CPoint<float>> vertices;
        vertices.reserve(static_cast<std::size_t>(mesh->GetVertexCount()));
        for (int i = 0; i < mesh->GetVertexCount(); ++i)
            vertices.push_back(mesh->GetVertex(i));
        Toolbox::CPoint<float> centre;
        Toolbox::CVector<float> axes[3];
        std::array<float, 6> extents{};
        ComputePrincipalAxes(vertices, centre, axes[0], axes[1], axes[2], extents);
        CModelCheck check{item, SemiLandmarkTolerance(extents), {}};
        check.far = FindOffSurfacePoints(*mesh, present, check.tolerance, measure);
        if (!check.far.empty())
            found(check);
    }
    return progress.SetProgress(n, n);
}

// "name: 3 points lie 0.5 to 1.2 from the surface (the panes allow less than 0.1)".
std::string DescribeModel(CModelDatabase& database, const CModelCheck& check)
{
    float nearest = check.far.front().distance;
    float farthest = check.far.front().distance;
    for (const COffSurfacePoint& point : check.far)
    {
        nearest = std::min(nearest, point.distance);
        farthest = std::max(farthest, point.distance);
    }
    const std::size_t count = check.far.size();
    return database.GetItem(check.item).GetName() + ": " + std::to_string(count) +
           (count == 1 ? " point lies " + FormatDistance(farthest)
                       : " points lie " + FormatDistance(nearest) + " to " + FormatDistance(farthest)) +
           " from the surface (the panes allow less than " + FormatDistance(check.tolerance) + ")";
}

} // namespace

std::string DescribeOffSurfaceSpecimens(CModelDatabase& database, const std::vector<int>& items,
                                        const CImportedMesh& held, const CProgressManager& progress)
{
    std::string lines;
    const bool checked =
        CheckModels(database, items, held, progress, true,
                    [&](const CModelCheck& check) { lines += "\n\t" + DescribeModel(database, check); });
    if (!checked || lines.empty())
        return {};
    return "These specimens have landmarks too far from their surface (the export asks about them, and the "
           "panes report them as points that project too far to the specimen surface). Were the landmarks "
           "taken in other units or on another specimen?" +
           lines;
}

bool FindOffSurfaceSpecimens(CModelDatabase& database, const std::vector<int>& items,
                             const CProgressManager& progress, std::vector<std::pair<int, int>>& found)
{
    found.clear();
    return CheckModels(database, items, CImportedMesh(), progress, false,
                       [&](const CModelCheck& check)
                       { found.emplace_back(check.item, static_cast<int>(check.far.size())); });
}
