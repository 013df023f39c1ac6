#include "editor/FindOffSurfaceLandmarks.h"

#include "editor/ComputeSemiLandmarks.h"

#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/ReadItemLandmarks.h"

#include "morphometrics/LandmarksBeyondRims.h"
#include "morphometrics/MeasurePointsOffSurface.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/PresentSurfacePoints.h"

#include "toolbox/CMesh.h"
#include "toolbox/ComputePrincipalAxes.h"
#include "toolbox/ListedInWords.h"
#include "toolbox/CProgressManager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace
{

// A distance for the user, to three significant digits.
std::string FormatDistance(float distance)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", distance);
    return text;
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
    CLandmarksBeyondRims beyond; // measured: those of far beyond the scan's open rim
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
        if (check.far.empty())
            continue;
        if (measure)
            check.beyond =
                FindLandmarksBeyondRims(*mesh, landmarks, check.tolerance, SurfaceBoxDiagonal(*mesh));
        found(check);
    }
    return progress.SetProgress(n, n);
}

// "name: 3 points lie beyond its open rim, up to 0.05 from it (point 4, curve 1 and patch 1)" for a scan
// cut away where every far point lies, else "name: 3 points lie 0.5 to 1.2 from the surface (the panes
// allow less than 0.1)".
std::string DescribeModel(CModelDatabase& database, const CModelCheck& check)
{
    if (check.beyond.AllBeyond())
    {
        const int count = check.beyond.beyond;
        return database.GetItem(check.item).GetName() + ": " + std::to_string(count) +
               (count == 1 ? " point lies" : " points lie") + " beyond its open rim, up to " +
               FormatDistance(check.beyond.farthest) + " from it (" + ListedInWords(check.beyond.names) + ")";
    }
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
    // Landmarks beyond a scan's open rim lie where it was cut away: asking about units there misleads.
    std::string far, cut;
    const bool checked =
        CheckModels(database, items, held, progress, true,
                    [&](const CModelCheck& check)
                    { (check.beyond.AllBeyond() ? cut : far) += "\n\t" + DescribeModel(database, check); });
    if (!checked)
        return {};
    std::string text;
    if (!far.empty())
        text =
            "These specimens have landmarks too far from their surface (the export asks about them, and the "
            "panes report them as points that project too far to the specimen surface). Were the "
            "landmarks taken in other units or on another specimen?" +
            far;
    if (!cut.empty())
        text +=
            std::string(text.empty() ? "" : "\n\n") +
            "These specimens have landmarks where their scan was cut away: beyond its open rim, where it "
            "holds no surface (the export asks about them, and the panes report them as points that "
            "project too far to the specimen surface). Mark them missing on these specimens, or use scans "
            "that hold the surface there." +
            cut;
    return text;
}

bool FindOffSurfaceSpecimens(CModelDatabase& database, const std::vector<int>& items,
                             const CProgressManager& progress, std::vector<std::pair<int, int>>& found)
{
    found.clear();
    return CheckModels(database, items, CImportedMesh(), progress, false,
                       [&](const CModelCheck& check)
                       { found.emplace_back(check.item, static_cast<int>(check.far.size())); });
}
