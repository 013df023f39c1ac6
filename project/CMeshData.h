#pragma once

#include "project/CMeshInterface.h"
#include "project/CPrimitivePoints.h"
#include "project/CUsePointSets.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"
#include "toolbox/OrientTriangles.h"

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CMeshBlend
{

// A specimen in memory: its mesh, an optional low-resolution mesh, its landmark data, the search
// structures over both meshes, a principal frame, the atlas computation's point lists and the storage
// back end that knows where the specimen lives (owned). A specimen has no lock: workers fill it while
// its pane is marked loading, and readers compare the landmark revision.
class CMeshData
{
public:
    // Mesh (vertex normals, smooth normals, curvature on demand) and low-resolution mesh (vertex normals)
    // empty, frame zero with extents -1, 1, -1, 1, -1, 1, no landmarks, no back end, no borrowed search.
    CMeshData();
    // Copies only the mesh search, the frame, the borrowed search, a clone of the back end and the point
    // lists; the meshes, the landmarks and the low-resolution search start empty. (Lists of specimens are
    // sized by copying an empty one.)
    CMeshData(const CMeshData& other);
    // As the copy constructor, keeping this specimen's meshes, landmarks and low-resolution search.
    CMeshData& operator=(const CMeshData& other);
    // Clear, which deletes the back end.
    virtual ~CMeshData();

    // ---- Virtual operations ----

    // The back end's name; empty without one.
    virtual std::string GetName() const;
    // Reads the landmarks through the back end (true without one, nothing read).
    // Out: newerVersion - the data came from a newer program. False when reading failed (landmarks empty).
    virtual bool ReadLandmarks(bool& newerVersion);
    // Stores the landmarks through the back end (true without one). Landmarks that differ from those last
    // read or written only by appended correspondence records that pair nothing are not stored: the
    // project file stays as it was (the records are stored with the first pair made in them).
    virtual bool WriteLandmarks();
    // What ReloadLandmarks found, comparing the landmarks held, those stored now, and those last read from
    // or written to the back end (the held ones then had no unstored edit).
    enum class Reload
    {
        kUnchanged, // held and stored are equal: nothing changed
        kTaken,     // the store changed and nothing was edited here: the stored landmarks are held now
        kKeptEdits, // edited here, the store unchanged: the edits are kept, still to be written
        kConflict,  // edited here and changed in the store: both kept as they are, the caller decides
    };
    // Reads the stored landmarks again and compares them as streams with those held and those last read
    // or written. Only stored landmarks that meet no edit made here are taken (keeping the model name);
    // an unchanged store leaves the landmarks, their active correspondence and their caches untouched.
    // True without a back end (kUnchanged).
    // Out: newerVersion - as ReadLandmarks; outcome - as above.
    // False when reading failed; the held landmarks are then unchanged.
    bool ReloadLandmarks(bool& newerVersion, Reload& outcome);
    // After a kConflict: whether the landmarks held and those stored differ only in their pairings (the
    // same points and primitives, other pairs): pairings are stored with both specimens of a pair.
    bool IsConflictInPairingsOnly() const { return m_conflictInPairingsOnly; }
    // Replaces the held landmarks by the stored ones, keeping the model name: the edits made here since
    // the last read or write are dropped. False when reading failed (landmarks unchanged).
    bool TakeStoredLandmarks(bool& newerVersion);
    // Whether the landmarks held differ from those last read from or written to the back end; false when
    // nothing was read or written since the back end was set.
    bool HasUnstoredEdits() const;
    // A clone of the back end, owned by the caller; null without one.
    virtual CMeshInterface* CloneStorage() const;
    // Deletes the back end and takes ownership of storage (null allowed).
    virtual void SetStorage(CMeshInterface* storage);
    // SetStorage for a back end on the item the stored landmarks moved to, unchanged: what was last read
    // or written stays what the next ReloadLandmarks compares with, so edits made here are still told.
    void MoveStorage(CMeshInterface* storage);
    // Whether the back end is the project item itemId; false without one.
    virtual bool RefersToItem(int itemId) const;
    // LoadMesh, then the low-resolution mesh through the back end; answers the mesh load.
    virtual bool LoadMeshes();
    // WriteLandmarks, then Clear (also when the write failed).
    virtual void Unload();
    // Clears mesh and landmarks, deletes the back end, resets extents, borrowed search, point lists and
    // frame. The low-resolution mesh and both search structures keep their contents.
    virtual void Clear();
    virtual bool HasStorage() const { return m_storage != nullptr; }
    // True when the low-resolution mesh has a triangle.
    virtual bool HasLowResMesh() const;

    // The name the morphometric loaders use for SetStorage.
    void SetMeshInterface(CMeshInterface* storage) { SetStorage(storage); }
    // Loads the mesh through the back end and decides its outside once, for every computation on it: its
    // closed parts are turned to face outward in memory (OrientClosedParts; the stored mesh is never
    // changed) and its normals brought up to date. What was turned, or that an open part faces both ways,
    // is kept for GetOrientation. False without a back end or when the mesh cannot be read.
    bool LoadMesh();
    // What the last LoadMesh decided of the mesh's outside; nothing turned before a load.
    const CTriangleOrientation& GetOrientation() const { return m_orientation; }

    // ---- Sample points of curves and patches on the mesh (CMeshDataSamples.cpp) ----

    // Samples the quadratic curve through start, middle (at t = 0.5) and end, positions and directions
    // alike, at count parameters evenly spaced from 0 to 1 (a count of 1 samples t = 0.5, a count of 0
    // or less nothing). Unless noProjection, each sample is cast along its direction into the search
    // structure (the borrowed one when set) and on a hit becomes the hit point with the unit normal of the
    // hit triangle; a miss keeps the interpolated sample, and so does a hit farther than the curve may stray
    // from the surface there (CastReach: a line through a hole under the curve, landing on another part).
    // With zero every sample is all zero.
    // Out: samples - replaced; unprojected (optional) - the samples before projection.
    void TraceCurve(bool zero, bool noProjection, const Toolbox::CRay<float>& start,
                    const Toolbox::CRay<float>& middle, const Toolbox::CRay<float>& end,
                    std::vector<Toolbox::CRay<float>>& samples, int count,
                    std::vector<Toolbox::CRay<float>>* unprojected) const;

    // Samples curve `curve` of this specimen's landmarks (ends exchanged when reverse) with TraceCurve,
    // and flags the samples at the reference curve's start, middle (odd counts) and end whose landmark
    // point another primitive of the reference set owns (IsPointUsedBy with the lists).
    // Out: result - samples, shared flags, zero and missing-symmetry flags; second (optional) - the flags
    //      and the unprojected samples. Both untouched on false.
    // Returns false when the own curve index is out of range or the curve is incomplete, or (unless
    // noSharedFlags) the reference curve index is out of range.
    bool ComputeCurvePoints(int curve, bool reverse, CPrimitivePoints& result,
                            const CPrimitiveSelection* lists, const CLandmarkData& reference,
                            int referenceCurve, int count, bool noSharedFlags,
                            CPrimitivePoints* second) const;

    // Samples patch `patch` (flipped and turned like the reference) on a grid of vCount rows of uCount
    // samples (sample j * uCount + i at u = i / (uCount - 1), v = j / (vCount - 1); a count of 1 samples
    // 0.5). Projection moves only the position, within the patch's reach as a curve's (TraceCurve). Flags the samples of owned corner and edge-middle points
    // and whole edges whose three points are owned by other primitives of the reference set.
    // Returns false when the own or the reference patch cannot be read (results untouched).
    bool ComputePatchPoints(int patch, bool flip, int turns, CPrimitivePoints& result,
                            const CPrimitiveSelection* lists, const CLandmarkData& reference,
                            int referencePatch, int uCount, int vCount, bool noSharedFlags,
                            CPrimitivePoints* second) const;

    // ---- Members ----

    CMesh& GetMesh() { return m_mesh; }
    const CMesh& GetMesh() const { return m_mesh; }
    CMesh& GetLowResMesh() { return m_lowResMesh; }
    const CMesh& GetLowResMesh() const { return m_lowResMesh; }
    CLandmarkData& GetLandmarks() { return m_landmarks; }
    const CLandmarkData& GetLandmarks() const { return m_landmarks; }
    CMeshSearch& GetMeshSearch() { return m_meshSearch; }
    const CMeshSearch& GetMeshSearch() const { return m_meshSearch; }
    CMeshSearch& GetLowResSearch() { return m_lowResSearch; }
    const CMeshSearch& GetLowResSearch() const { return m_lowResSearch; }
    // A search structure owned by someone else that the sample computations use instead of the own.
    const CMeshSearch* GetOverrideSearch() const { return m_overrideSearch; }
    void SetOverrideSearch(const CMeshSearch* search) { m_overrideSearch = search; }
    CUsePointSets& GetPointSets() { return m_pointSets; }
    const CUsePointSets& GetPointSets() const { return m_pointSets; }
    CMeshInterface* GetStorage() const { return m_storage.get(); }

    // The principal frame: centre, three axes, and extents (min and max along axis 1, 2, 3 in units of the
    // axes). Filled by the loaders.
    Toolbox::CPoint<float> centre;
    std::array<Toolbox::CVector<float>, 3> axes{};
    std::array<float, 6> extents{-1, 1, -1, 1, -1, 1};

private:
    // The search the samples are cast into.
    const CMeshSearch& GetSearch() const { return m_overrideSearch ? *m_overrideSearch : m_meshSearch; }
    // Casts a sample along its direction; false (sample unchanged) on a miss, a zero direction, or a hit
    // farther than reach from the sample (a line through a hole beside it, landing on another part).
    bool Project(Toolbox::CRay<float>& sample, bool keepDirection, float reach = INFINITY) const;
    // How far the samples of a curve or patch of the given size may be cast at its landmark points (the
    // controls): as far as the nearest of them lies off this search's surface (a specimen whose landmarks
    // lie off it; one over a hole does not widen it), and a twentieth of its size for rounding. Between its
    // landmark points the curve may stray from the surface by up to half its size more.
    float CastReach(const std::vector<Toolbox::CRay<float>>& controls, float size) const;
    void CopyPartsFrom(const CMeshData& other);

    CMesh m_mesh;
    CMesh m_lowResMesh;
    CLandmarkData m_landmarks;
    CMeshSearch m_meshSearch;
    CMeshSearch m_lowResSearch;
    const CMeshSearch* m_overrideSearch = nullptr;
    CUsePointSets m_pointSets;
    CTriangleOrientation m_orientation;
    std::unique_ptr<CMeshInterface> m_storage;
    // Keeps the stream of the landmarks held as the one last read from or written to the back end.
    void KeepStoredImage();
    // Whether the landmarks held differ from those last read or written only by correspondence records
    // appended since, none of which pairs anything (showing two specimens side by side selects such a
    // record): storing them would change the project file and nothing the user made.
    bool AddsOnlyEmptyCorrespondences() const;

    // The landmark stream last read from or written to the back end; empty before either.
    std::optional<std::vector<unsigned char>> m_storedImage;
    // The number of correspondence records that stream holds.
    int m_storedCorrespondences = 0;
    bool m_conflictInPairingsOnly = false;
};

} // namespace CMeshBlend
