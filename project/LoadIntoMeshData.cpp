#include "project/LoadIntoMeshData.h"

#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/MeshColorSets.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/ComputePrincipalAxes.h"

#include <future>
#include <vector>

namespace
{
constexpr int kSteps = 4;

void ComputeFrame(const std::vector<Toolbox::CPoint<float>>& points, CMeshBlend::CMeshData& target)
{
    ComputePrincipalAxes(points, target.centre, target.axes[0], target.axes[1], target.axes[2],
                         target.extents);
}

std::string NameReaderNote(const std::string& note, const std::string& name)
{
    const std::string payload = "PLY data: ";
    std::string named;
    std::size_t start = 0;
    while (start < note.size())
    {
        std::size_t end = note.find('\n', start);
        if (end == std::string::npos)
            end = note.size();
        std::string line = note.substr(start, end - start);
        if (line.compare(0, payload.size(), payload) == 0)
            line = name + ": " + line.substr(payload.size());
        named += (named.empty() ? "" : "\n") + line;
        start = end + 1;
    }
    return named;
}

bool ReadPly(CModelDatabase& database, int itemId, CMesh& mesh, std::string& error)
{
    Toolbox::CMemoryFile payload;
    if (!database.GetFileData(itemId, payload))
    {
        error = "The model's data could not be read from the project.";
        if (std::string changed; database.HasChangedSinceRead(changed))
            error += "\r\n\r\n" + changed;
        return false;
    }
    return CPlyFile::ReadMesh(payload, mesh, false, CProgressManager(), error);
}

// Reads the model and its low-resolution model and builds both search structures (the mesh's only when
// buildSearch). The search over the mesh reads only its positions and triangles, so it is built on a
// second thread while this one reads the low-resolution model and the colour sets (which change neither)
// and computes the principal frame.
bool LoadModel(CModelDatabase& database, int itemId, CMeshBlend::CMeshData& target, bool buildSearch,
               std::string& error)
{
    // The previous specimen's tree must not answer for the new mesh.
    target.GetMeshSearch().Clear();
    // Taken before the read: a payload stored meanwhile counts as another mesh.
    const CModelDatabase::CPayloadStamp stamp = database.GetPayloadStamp(itemId);
    if (!ReadPly(database, itemId, target.GetMesh(), error))
        return false;
    const CMesh& mesh = target.GetMesh();
    std::future<void> search;
    if (buildSearch)
        search = std::async(std::launch::async, [&target, &mesh]() { target.GetMeshSearch().Build(mesh); });
    CMeshBlend::CMeshDatabase* storage = CMeshBlend::CMeshDatabase::Create(itemId, &database);
    storage->SetMeshStamp(stamp);
    target.SetStorage(storage);
    target.GetLowResMesh().Clear();
    if (const int lowRes = database.FindLowResModel(itemId); lowRes != 0)
    {
        std::string ignored;
        if (!ReadPly(database, lowRes, target.GetLowResMesh(), ignored))
            target.GetLowResMesh().Clear();
    }
    target.GetLowResSearch().Build(target.GetLowResMesh());
    MeshColorSets::ReadColorSets(itemId, database, target.GetMesh());
    std::vector<Toolbox::CPoint<float>> points;
    points.reserve(static_cast<std::size_t>(mesh.GetVertexCount()));
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        points.push_back(mesh.GetVertex(i));
    ComputeFrame(points, target);
    if (search.valid())
        search.get();
    return true;
}

bool LoadPointSet(CModelDatabase& database, int itemId, CMeshBlend::CMeshData& target, CLoadResult& result)
{
    target.GetMesh().Clear();
    target.SetStorage(CMeshBlend::CMeshDatabase::Create(itemId, &database));
    if (!target.ReadLandmarks(result.newerVersion))
    {
        result.landmarkFailure = true;
        return false;
    }
    std::vector<Toolbox::CPoint<float>> points;
    const CLandmarkData& landmarks = target.GetLandmarks();
    for (int i = 0; i < landmarks.GetNumberOfPoints(); ++i)
        if (!landmarks.IsPointMissing(i))
            points.push_back(landmarks.GetPoint(i).position);
    ComputeFrame(points, target);
    return true;
}
} // namespace

CLoadResult LoadIntoMeshData(CModelDatabase& database, int itemId, CMeshBlend::CMeshData& target,
                             const CProgressManager& progress, bool buildMeshSearch)
{
    CLoadResult result;
    const int type = database.GetItem(itemId).GetType();
    progress.SetProgress(0, kSteps);
    // The previous specimen goes first: a failure must not leave its back end on the new data.
    target.Clear();
    progress.SetProgress(1, kSteps);
    bool loaded = false;
    if (type == CModelDatabase::kTypePoints)
        loaded = LoadPointSet(database, itemId, target, result);
    else if (type == CModelDatabase::kTypeModel)
        loaded = LoadModel(database, itemId, target, buildMeshSearch, result.error);
    else
        result.error = "Only models and point sets can be loaded into a pane.";
    if (loaded)
    {
        // A read that succeeds leaves the reader's note in error: it names the payload "PLY data", the
        // user knows the item by its name.
        result.note = NameReaderNote(result.error, database.GetItem(itemId).GetName());
        result.error.clear();
        progress.SetProgress(2, kSteps);
        if (type != CModelDatabase::kTypeModel) // a model's load built them already
        {
            target.GetMeshSearch().Build(target.GetMesh());
            target.GetLowResSearch().Build(target.GetLowResMesh());
        }
        progress.SetProgress(3, kSteps);
    }
    else
    {
        target.Clear();
        target.GetLowResMesh().Clear();
        target.GetMeshSearch().Clear();
        target.GetLowResSearch().Clear();
    }
    result.loaded = loaded;
    progress.SetProgress(kSteps, kSteps);
    return result;
}
