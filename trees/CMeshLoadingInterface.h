#pragma once

#include <array>
#include <memory>

class CCrossMutex;
class CLoaderSettings;
class CMesh;
class CSimplePointSet;

// A mesh loader: where the tree loader threads put the shapes of an evolutionary tree and from which pane C
// and the tree window read what they draw. The loader threads hold GetLock() while they fill it; readers on
// the user-interface thread try-lock it and skip a frame they cannot take. "Current" is the entry the
// readers see: the one set of a preview loader, the ring entry last handed out by an accurate one.
class CMeshLoadingInterface
{
public:
    virtual ~CMeshLoadingInterface();

    CMeshLoadingInterface(const CMeshLoadingInterface&) = delete;
    CMeshLoadingInterface& operator=(const CMeshLoadingInterface&) = delete;

    // The tree window's settings (borrowed; null detaches). The transforms read the reference frame there.
    virtual void SetLoaderSettings(CLoaderSettings* settings) = 0;
    virtual CLoaderSettings* GetLoaderSettings() const = 0;

    // Scales the current mesh and landmark points about the current centre by the current scale
    // (ScaleMeshAndLandmarks). The index form addresses a ring entry; a preview loader ignores it.
    virtual void ScaleAboutCentre() = 0;
    virtual void ScaleAboutCentre(int index) = 0;

    // Moves the current mesh and landmark points rigidly so that the base-plane corners fit the settings'
    // reference frame (AlignMeshToBasePlane). Nothing without settings, without a reference frame, or when
    // a corner index is not a present landmark point. The index form addresses a ring entry.
    virtual void AlignToBasePlane() = 0;
    virtual void AlignToBasePlane(int index) = 0;

    // Hands out the next ring entry (accurate loader); nothing in a preview loader.
    virtual void NextBuffer() {}
    // Frees ring meshes other than the current one (accurate loader); nothing in a preview loader.
    virtual void ReleaseBuffers() {}

    // The current mesh; never null.
    virtual CMesh* GetMesh() = 0;
    // Whether the current entry may be read.
    virtual bool IsReady() const = 0;

    // The blend factor between source and target shape. GetBlend answers false (nothing stored) when
    // blend is null or the loader does not morph; SetBlend and SetTargetMesh answer false, changing
    // nothing, when the loader does not morph.
    virtual bool GetBlend(float* blend) const = 0;
    virtual bool SetBlend(float blend) = 0;
    virtual bool SetTargetMesh(const CMesh& mesh) = 0;
    // The target shape of the morph; null when the loader does not morph.
    virtual CMesh* GetTargetMesh() { return nullptr; }

    // The landmark points of the current mesh.
    virtual CSimplePointSet& GetLandmarkPoints() = 0;
    // The landmark points of the source and the target shape (an accurate loader: its current points).
    virtual CSimplePointSet& GetSourcePoints() = 0;
    virtual CSimplePointSet& GetTargetPoints() = 0;
    // Centre, scale and base-plane corner indices of the current mesh, filled by the tree storage.
    virtual std::array<float, 3>& GetCentre() = 0;
    virtual float& GetScale() = 0;
    virtual std::array<int, 4>& GetBaseCorners() = 0;
    // True for the preview loader (one mesh morphed between two shapes).
    virtual bool IsPreview() const = 0;

    // Where on the tree the current shape lies: the edge index of the tree loader's last drawing, the edge's
    // nodes and the position along it (0 at from, 1 at to). Written by the loader threads with the shape,
    // under the lock; edge -1 before the first shape.
    struct CPlace
    {
        int edge = -1;
        int from = -1;
        int to = -1;
        float position = 0;
    };
    void SetPlace(const CPlace& place) { m_place = place; }
    const CPlace& GetPlace() const { return m_place; }
    // Whether a shape was published since the last ForgetShape: readers show the current entry only then.
    bool HasShape() const { return m_place.edge >= 0; }
    // Drops the current shape for its readers (the blobs it came from are gone) until the loader threads
    // publish the next one. The caller holds the lock.
    void ForgetShape() { m_place = CPlace(); }

    // The lock the loader threads hold while filling the loader; never null.
    CCrossMutex& GetLock() const { return *m_lock; }

    // A counter kept for the loader's users; 0 at construction, never read by the loaders.
    int GetRequestCount() const { return m_requestCount; }
    void SetRequestCount(int count) { m_requestCount = count; }

protected:
    // Creates the lock; throws std::bad_alloc when it cannot be made.
    CMeshLoadingInterface();

private:
    std::unique_ptr<CCrossMutex> m_lock;
    int m_requestCount = 0;
    CPlace m_place;
};
