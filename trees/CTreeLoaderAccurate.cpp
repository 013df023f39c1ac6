/*
 * Puts one exactly read shape into the mesh loader for a request. LoadMesh has the request filled
 * and the loader's lock taken on the calling thread, then dispatches Load. Load stores the shape
 * under the mesh loader's own lock, and FinishRequest releases the loader's lock whether or not
 * Load showed anything.
 */
#include "trees/CTreeLoaderAccurate.h"

#include "trees/CMeshLoadingInterface.h"

#include "toolbox/CCrossMutex.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"

#include <utility>

CTreeLoaderAccurate::~CTreeLoaderAccurate()
{
    // The dispatched lambda calls Load on this object, so the workers end before the derived part
    // is destroyed.
    JoinWorkers();
}

bool CTreeLoaderAccurate::LoadMesh(bool alreadyLocked, bool inBackground)
{
    // Shared because std::function needs a copyable callable, while CRequest holds a unique_ptr.
    auto request = std::make_shared<CRequest>();
    const int prepared = PrepareRequest(alreadyLocked, "CTreeLoaderAccurate::LoadMesh", true, *request);
    // 2 means that this place was already requested last, which counts as success; 0 is a refusal.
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
    // Read first, so that a blob that is missing or damaged changes nothing that is shown.
    CEdgeShapeReader::CShape shape;
    if (!m_shapeReader.Read(request.blobName, *request.blob, request.steps, request.position, shape))
        return;
    if (!target->GetLock().Lock("CTreeLoaderAccurate::WorkerThread", true))
        return;
    target->NextBuffer();
    CMesh& shown = *target->GetMesh();
    // The read mesh (normals and bounds already derived) moves into the ring.
    std::swap(shown, shape.mesh);
    target->GetLandmarkPoints() = std::move(shape.points);
    target->GetCentre() = shape.centre;
    target->GetScale() = shape.scale;
    target->GetBaseCorners() = shape.corners;
    if (request.scaleAllModels)
        target->ScaleAboutCentre();
    if (request.frankfurtAlignment)
        target->AlignToBasePlane();
    if (request.scaleAllModels || request.frankfurtAlignment)
    {
        // Scaling and aligning move the vertices, so the data derived from them is derived again.
        shown.SetUpdateFlags(CMesh::kUpdateAll);
        shown.Update(CProgressManager());
    }
    PublishPlace(request);
    target->ReleaseBuffers();
    target->GetLock().Unlock();
}
