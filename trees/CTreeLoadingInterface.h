#pragma once

#include "platform/CWorkerRegistry.h"
#include "trees/CEdgeShapeReader.h"
#include "project/CBlobInterface.h"
#include "project/CTreeInterface.h"
#include "toolbox/CCrossMutex.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CEvolutionaryTree;
class CMeshLoadingInterface;
class CTreeLoaderOwner;
class CTreePainter;
struct CTreeDrawRequest;
struct CTreeLayoutState;
struct CTreeRect;

// The common part of the two tree loaders. It joins a tree's storage, the edge blobs of that storage
// ("From%dTo%d.blob" per edge), the edge list of the last drawing and a cursor (edge index and position
// 0..1 along the edge) that the tree window moves. It builds the animation sequence of the whole tree,
// measures the extent of the tree's meshes, rescales a display tree's branch lengths to the shape change
// along each edge, lays out and draws the tree and maps clicks to edges. The subclasses load the shape
// under the cursor on workers that this object starts and joins.
//
// Every operation runs on the user-interface thread. The lock is taken there by a cursor move and released
// by the worker that serves it.
class CTreeLoadingInterface
{
public:
    struct CEdge
    {
        int from = -1;
        int to = -1;
        std::array<float, 3> fromPoint{0, 0, 0};
        std::array<float, 3> toPoint{0, 0, 0};
        std::string blobName;
    };

    struct CBlobEntry
    {
        std::string name;
        std::unique_ptr<CMeshBlend::CBlobInterface> blob;
        // The blob's steps; 0 when it is missing or could not be opened.
        int GetStepCount() const;
    };

    // One frame of the whole-tree animation.
    struct CFrame
    {
        const CBlobEntry* entry = nullptr;
        int step = 0;
        int edge = -1;
        float t = 0;
    };

    // Where a comparison marked an edge (the drawing sets it).
    struct CMarker
    {
        int from = -1;
        int to = -1;
        std::array<float, 3> fromPoint{0, 0, 0};
        std::array<float, 3> toPoint{0, 0, 0};
        std::string blobName;
        float t = 0;
    };

    CTreeLoadingInterface();
    // Stops and joins the workers, then frees the blob data.
    virtual ~CTreeLoadingInterface();
    CTreeLoadingInterface(const CTreeLoadingInterface&) = delete;
    CTreeLoadingInterface& operator=(const CTreeLoadingInterface&) = delete;

    // Keeps the owner and the mesh loader (borrowed, may be null) and gives the mesh loader the owner's
    // settings, frees the blob data, keeps a clone of storage (null: none) and reads its blob stage (at
    // most 3). Workers are joined first.
    virtual void Attach(CTreeLoaderOwner* owner, CMeshLoadingInterface* meshLoader,
                        const CMeshBlend::CTreeInterface* storage);
    CMeshLoadingInterface* GetMeshLoader() const { return m_meshLoader; }
    virtual void SetScaleAllModels(bool on) { m_scaleAllModels = on; }
    virtual void SetFrankfurtAlignment(bool on) { m_frankfurtAlignment = on; }
    bool IsScaleAllModels() const { return m_scaleAllModels; }
    bool IsFrankfurtAlignment() const { return m_frankfurtAlignment; }

    // Loads the shape under the cursor. alreadyLocked: the caller holds the lock and hands it to the load,
    // which releases it in every case (its worker when it ends, or the load itself when it starts none);
    // else the load try-locks it and answers false when it cannot. inBackground: on a worker, else at
    // once. True when a request was issued (or nothing needed loading).
    virtual bool LoadMesh(bool alreadyLocked, bool inBackground) = 0;
    // True for the loader that morphs one mesh on the graphics card (fast playback).
    virtual bool IsPreview() const { return false; }

    // Deletes every blob entry and forgets the steps read. False when the lock cannot be had.
    bool FreeBlobData();
    // Try-locks and releases at once: false while a handler or a load holds the lock.
    bool OnDestroy();
    bool IsLocked() const { return m_lock->IsLocked(); }
    CCrossMutex& GetLock() { return *m_lock; }
    // Stops every worker and waits for them (a stopped load shows nothing, so the next request loads
    // again); pump runs meanwhile.
    void JoinWorkers(const Platform::CWorkerRegistry::Pump& pump = {});

    // ---- Edges and blobs ----
    // Adds an entry for the named blob unless there is one: the stored blob opened, or no blob when the
    // storage holds none of that name (the storage is never written).
    void AddBlob(const std::string& name);
    const CBlobEntry* FindBlob(const std::string& name) const;
    void ClearEdges() { m_edges.clear(); }
    void AddEdge(const CEdge& edge) { m_edges.push_back(edge); }
    // "b.e.From%dTo%d.blob" at blob stage 3, else "From%dTo%d.blob".
    std::string GetBlobName(int from, int to) const;
    // The first edge with these nodes; -1 when none.
    int FindEdge(int from, int to) const;
    int GetEdgeCount() const { return static_cast<int>(m_edges.size()); }
    const std::vector<CEdge>& GetEdges() const { return m_edges; }
    // The edge's node; -1 for an index outside the list.
    int GetEdgeFrom(int index) const;
    int GetEdgeTo(int index) const;
    // Blob stage = min(limit, the storage's), then the blob data are freed.
    void SetBlobStage(int limit);
    int GetBlobStage() const { return m_blobStage; }
    CMeshBlend::CTreeInterface* GetStorage() const { return m_storage.get(); }

    // ---- Cursor ----
    int GetCurrentEdge() const { return m_currentEdge; }
    float GetPosition() const { return m_position; }
    void SetCursor(int edge, float position);

    // ---- Whole tree ----
    // The frames of the animation through every blob-bearing edge, starting at the first leaf reached
    // depth-first and ending back at the root; empty without a tree or nodes.
    void BuildSequenceFromRoot(std::vector<CFrame>& frames, const CEvolutionaryTree* tree);
    // Once per dirty flag: the box of the first step of every edge blob and, with a display tree, the
    // display tree's branch lengths rescaled to the shape change along each edge (the edge of greatest
    // change keeps its length; nothing changes when no edge changes shape). True with extent filled when
    // the box has positive extent on all three axes.
    bool DetermineTreeBounds(CEvolutionaryTree* displayTree, std::array<float, 6>& extent);
    void SetBoundsDirty() { m_boundsDirty = true; }
    bool IsBoundsDirty() const { return m_boundsDirty; }

    // ---- Drawing ----
    // Lays the tree out on its time axis into the request's bounds, rebuilds the edge list (adding blobs
    // when the request says so), records hit boxes and draws through painter.
    void DrawTree(CTreePainter& painter, CTreeDrawRequest& request);
    // The other layout: node at the top centre of r, its children sharing r's width equally, each at the
    // depth of its branch length over the node's time, with its subtree below it. Appends each edge (and,
    // when the request says so, adds its blob) and draws lines and labels (a node's first four characters,
    // written when it has a model; a red border when the storage lacks that model).
    void DrawSubtreeTopDown(CTreePainter& painter, CTreeDrawRequest& request, int node, const CTreeRect& r);
    // The edge nearest to (x, y) within 40 units, and the position along its elbow path.
    bool HitTestEdge(float x, float y, int& edge, float& position) const;
    CMarker& GetMarker() { return m_marker; }

    bool IsBusy() const { return m_busy; }
    // While busy (the animation export) LoadMesh refuses.
    void SetBusy(bool busy) { m_busy = busy; }

protected:
    // What a worker needs of one load, copied on the user-interface thread.
    struct CRequest
    {
        std::string blobName;
        int step = 0;
        int steps = 0;
        float position = 0;
        // The edge and its nodes, for the mesh loader's place.
        int edge = -1;
        int from = -1;
        int to = -1;
        std::unique_ptr<CMeshBlend::CBlobInterface> blob;
        CMeshLoadingInterface* meshLoader = nullptr;
        CTreeLoaderOwner* owner = nullptr;
        bool scaleAllModels = false;
        bool frankfurtAlignment = false;
        bool hasExtent = false;
        std::array<float, 6> extent{};
    };

    // The common part of LoadMesh: refuses while busy or without a blob of at least one step under the
    // cursor, takes the lock unless the caller holds it, and fills the request. With skipSamePlace, an edge
    // and position equal to the last request's answer true without a request (the lock is released).
    // Returns 0: refused (lock released when the caller had handed it over); 1: request filled; 2: done.
    int PrepareRequest(bool alreadyLocked, const char* owner, bool skipSamePlace, CRequest& request);
    // The end of a load that filled the mesh loader (the caller holds the mesh loader's lock): the mesh
    // loader's place becomes the request's.
    static void PublishPlace(const CRequest& request);
    // Runs work on a worker (inBackground) or at once on the calling thread (also once workers are being
    // stopped, so the request still ends and releases the lock).
    void Dispatch(bool inBackground, std::function<void(const std::atomic<bool>&)> work);
    // The end of every load: the owner is told and the loader's lock released.
    void FinishRequest(const CRequest& request);
    // The entry of the current edge's blob with at least one step, or null.
    const CBlobEntry* GetCurrentBlob() const;
    // Starts work on a worker; false once the workers are being stopped.
    bool StartWorker(Platform::CWorkerRegistry::Task task);

    CTreeLoaderOwner* m_owner = nullptr;
    CMeshLoadingInterface* m_meshLoader = nullptr;
    int m_currentEdge = -1;
    float m_position = 0;
    int m_lastStep = -1;
    int m_lastEdge = -1;
    float m_lastPosition = -1;
    bool m_busy = false;
    bool m_scaleAllModels = false;
    bool m_frankfurtAlignment = false;
    // The steps the accurate loads read last; forgotten with the blob data.
    CEdgeShapeReader m_shapeReader;

private:
    // The time axis along r's bottom; its label ends left of rightLimit.
    void DrawAxis(CTreePainter& painter, const CTreeRect& r, int rightLimit, int m, float s) const;
    void DrawMarkers(CTreePainter& painter, const CTreeDrawRequest& request) const;
    // After the edges were listed again, the cursor's index names the edge from `from` to `to` once more.
    void KeepCursorOnItsEdge(CTreeDrawRequest& request, int from, int to);
    void DrawSubtree(CTreeLayoutState& layout, int node, const CTreeRect& r);
    void DrawNode(CTreeLayoutState& layout, int node, int x, int midY);
    void AppendSequence(int node, std::vector<CFrame>& frames, bool& reachedLeaf,
                        const CEvolutionaryTree& tree) const;
    bool MeasureExtent(std::array<float, 6>& extent) const;
    void RescaleBranches(CEvolutionaryTree& displayTree) const;

    int m_blobStage = 0;
    std::unique_ptr<CMeshBlend::CTreeInterface> m_storage;
    bool m_boundsDirty = true;
    std::vector<CEdge> m_edges;
    std::map<std::string, std::unique_ptr<CBlobEntry>> m_blobs;
    CMarker m_marker;
    std::unique_ptr<CCrossMutex> m_lock;
    Platform::CWorkerRegistry m_workers;
};

// The length of the change from shape a (about centre ca) to shape b (about cb): the root of the summed
// squared differences of the centred points present in both. 0 when a is empty or the counts differ.
float ShapeDistance(const CSimplePointSet& a, const CSimplePointSet& b, const std::array<float, 3>& ca,
                    const std::array<float, 3>& cb);
