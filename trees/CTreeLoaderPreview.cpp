/*
 * Serves cursor moves by reading an edge's two end shapes and letting the mesh loader blend
 * between them. LoadMesh prepares a request and dispatches Load, which takes the mesh loader's
 * lock, gets a cache slot, fills it through ReadEnds on a miss, and calls Upload only when another
 * edge or freshly read shapes must be shown. Cached meshes travel by swapping, so m_shownEntry and
 * the lent state pointers have to tell whose meshes the mesh loader holds.
 */
#include "trees/CTreeLoaderPreview.h"

#include "trees/CMeshLoadingInterface.h"
#include "trees/MeshTransforms.h"
#include "trees/TreeInterpolation.h"

#include "toolbox/CCrossMutex.h"
#include "toolbox/CProgressManager.h"

#include <utility>

CTreeLoaderPreview::~CTreeLoaderPreview()
{
    // Workers use m_cache and the state pointers, which are gone by the time the base destructor
    // runs; joining only there would be too late.
    JoinWorkers();
}

void CTreeLoaderPreview::SetScaleAllModels(bool on)
{
    // The workers read the cache only under the mesh loader's lock; none runs after the join.
    JoinWorkers();
    // ReadEnds scales the meshes before they are cached, so a cached entry fits one setting of the
    // switch only.
    CTreeLoadingInterface::SetScaleAllModels(on);
    m_cache.ClearNames();
}

void CTreeLoaderPreview::SetFrankfurtAlignment(bool on)
{
    JoinWorkers();
    CTreeLoadingInterface::SetFrankfurtAlignment(on);
    m_cache.ClearNames();
}

bool CTreeLoaderPreview::LoadMesh(bool alreadyLocked, bool inBackground)
{
    auto request = std::make_shared<CRequest>();
    // Same-place skipping is off, so the answer is 1 or 0 and a repeated position is loaded again.
    if (PrepareRequest(alreadyLocked, "CTreeLoaderPreview::LoadMesh", false, *request) != 1)
        return false;
    if (request->meshLoader != nullptr)
        request->meshLoader->SetRequestCount(request->meshLoader->GetRequestCount() + 1);
    Dispatch(inBackground,
             [this, request](const std::atomic<bool>& stop)
             {
                 Load(*request, stop);
                 FinishRequest(*request);
             });
    return true;
}

bool CTreeLoaderPreview::ReadEnds(const CRequest& request, CEvolutionaryCache::CMeshState& a,
                                  CEvolutionaryCache::CMeshState& b)
{
    float weight = 0;
    // With 5 steps the ends are steps 0 and 4; with a single step both ends are step 0 and the
    // morph stands still.
    const int last = request.steps - 1;
    if (!request.blob->ReadMesh(0, 0, a.mesh, weight) || !request.blob->ReadMesh(last, 0, b.mesh, weight) ||
        !request.blob->ReadInfo(0, a.landmarks, a.centre, a.scale, a.basePlane) ||
        !request.blob->ReadInfo(last, b.landmarks, b.centre, b.scale, b.basePlane))
        return false;
    // The morph pairs vertex with vertex and landmark with landmark: both ends must match.
    if (a.mesh.GetVertexCount() != b.mesh.GetVertexCount() ||
        a.mesh.GetTriangleCount() != b.mesh.GetTriangleCount() ||
        a.landmarks.GetCount() != b.landmarks.GetCount())
        return false;
    if (request.scaleAllModels)
    {
        ScaleMeshAndLandmarks(a.mesh, a.landmarks, a.centre, a.scale);
        ScaleMeshAndLandmarks(b.mesh, b.landmarks, b.centre, b.scale);
    }
    // Without a reference frame the alignment is skipped, even when it is switched on.
    if (request.frankfurtAlignment && request.hasExtent)
    {
        AlignMeshToBasePlane(a.mesh, a.landmarks, {0, 1, 2, 3}, request.extent);
        AlignMeshToBasePlane(b.mesh, b.landmarks, {0, 1, 2, 3}, request.extent);
    }
    if (request.scaleAllModels || request.frankfurtAlignment)
        for (CMesh* mesh : {&a.mesh, &b.mesh})
        {
            mesh->SetUpdateFlags(CMesh::kUpdateVertexNormals);
            mesh->Update(CProgressManager());
        }
    return true;
}

void CTreeLoaderPreview::Upload(CMeshLoadingInterface& target, int index)
{
    CMesh& source = *target.GetMesh();
    CMesh* end = target.GetTargetMesh();
    if (end == nullptr)
    {
        // A mesh loader without a target shape gets a copy of the source.
        source = m_stateA->mesh;
        m_shownEntry = -1;
    }
    else
    {
        // The shown entry's meshes go back to it (unless it was just read anew), then this entry's meshes
        // are swapped in.
        if (m_shownEntry >= 0 && m_shownEntry != index)
        {
            // Say entry 0 is shown and entry 2 comes: this returns 0's meshes to their slot and
            // gives the loader back its former meshes, which the next swap then parks in slot 2.
            std::swap(source, m_lentA->mesh);
            std::swap(*end, m_lentB->mesh);
        }
        std::swap(source, m_stateA->mesh);
        std::swap(*end, m_stateB->mesh);
        m_shownEntry = index;
        m_lentA = m_stateA;
        m_lentB = m_stateB;
    }
    // Bounds came along with the meshes; the morph's target arrays are filled from the new target.
    source.SetUpdateFlags(source.GetUpdateFlags() | CMesh::kUpdateRenderBuffers);
    source.Update(CProgressManager());
}

void CTreeLoaderPreview::Load(const CRequest& request, const std::atomic<bool>& stop)
{
    CMeshLoadingInterface* target = request.meshLoader;
    if (target == nullptr || request.blob == nullptr || stop.load() ||
        !target->GetLock().Lock("CTreeLoaderPreview::WorkerThread", true))
        return;
    target->NextBuffer();
    bool found = false;
    const int index = m_cache.Acquire(request.blobName, m_stateA, m_stateB, found);
    if (!found && !ReadEnds(request, *m_stateA, *m_stateB))
    {
        // A missing or damaged blob shows nothing new and is not remembered.
        m_cache.Reset(index);
        // The failed read may have overwritten the shown entry's slot. Forgetting the entry keeps
        // the next Upload from swapping that slot's meshes back.
        if (m_shownEntry == index)
            m_shownEntry = -1;
        target->GetLock().Unlock();
        return;
    }
    // A hit on the shown entry must not be uploaded again: its slot holds the loader's former
    // meshes, and another swap would show those.
    if (!found || m_shownEntry != index)
        Upload(*target, index);
    const float t = request.position;
    target->SetBlend(t);
    // Landmarks are copied, so unlike the meshes they stay in the cache slot.
    target->GetSourcePoints() = m_stateA->landmarks;
    target->GetTargetPoints() = m_stateB->landmarks;
    BlendMeshPair(t, m_stateA->landmarks, m_stateB->landmarks, target->GetLandmarkPoints());
    LerpVec3(t, m_stateA->centre, m_stateB->centre, target->GetCentre());
    LerpFloat(t, m_stateA->scale, m_stateB->scale, target->GetScale());
    LerpInt4(t, m_stateA->basePlane, m_stateB->basePlane, target->GetBaseCorners());
    PublishPlace(request);
    target->ReleaseBuffers();
    target->GetLock().Unlock();
}
