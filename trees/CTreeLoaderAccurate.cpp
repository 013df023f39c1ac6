#include "trees/CTreeLoaderAccurate.h"

#include "trees/CMeshLoadingInterface.h"

#include "toolbox/CCrossMutex.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"

#include <utility>

CTreeLoaderAccurate::~CTreeLoaderAccurate()
{
    JoinWorkers();
}

bool CTreeLoaderAccurate::LoadMesh(bool alreadyLocked, bool inBackground)
{
    auto request = std::make_shared<CRequest>();
    const int prepared = PrepareRequest(alreadyLocked, "CTreeLoaderAccurate::LoadMesh", true, *request);
    if (prepared != 1)
        return prepared == 2;
    Dispatch(inBackground,
             [this, request](const std::atomic<bool>& stop)
             {
                 Load(*request, stop);
                 FinishRequest(*request);
             });
    return true;
}

void CTreeLoaderAccurate::Load(const CRequest& request, const std::atomic<bool>& stop)
{
    CMeshLoadingInterface* target = request.meshLoader;
    if (target == nullptr || request.blob == nullptr || stop.load())
        return;
    // Read first, so that a step that is missing or damaged changes nothing that is shown.
    // Built as the ring's meshes are (vertex normals only): curvature, patches and render buffers are not
    // needed to show a step and cost far more than the read.
    CMesh mesh(CMesh::kUpdateVertexNormals);
    float weight = 0;
    CSimplePointSet points;
    std::array<float, 3> centre{};
    float scale = 1;
    std::array<int, 4> corners{};
    if (!request.blob->ReadMesh(request.step, -1, mesh, weight) || mesh.GetVertexCount() == 0 ||
        !request.blob->ReadInfo(request.step, points, centre, scale, corners))
        return;
    if (!target->GetLock().Lock("CTreeLoaderAccurate::WorkerThread", true))
        return;
    target->NextBuffer();
    CMesh& shown = *target->GetMesh();
    // The read mesh (normals, bounds and render buffers already derived) moves into the ring.
    std::swap(shown, mesh);
    target->GetLandmarkPoints() = points;
    target->GetCentre() = centre;
    target->GetScale() = scale;
    target->GetBaseCorners() = corners;
    if (request.scaleAllModels)
        target->ScaleAboutCentre();
    if (request.frankfurtAlignment)
        target->AlignToBasePlane();
    if (request.scaleAllModels || request.frankfurtAlignment)
    {
        shown.SetUpdateFlags(CMesh::kUpdateAll);
        shown.Update(CProgressManager());
    }
    target->ReleaseBuffers();
    target->GetLock().Unlock();
}
