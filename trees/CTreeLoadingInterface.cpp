/*
 * Keeps a tree's edge list, blob entries and cursor, and turns the cursor into load requests for
 * the subclasses. A request passes through PrepareRequest, Dispatch and FinishRequest; the lock is
 * taken in the first, or handed over by the caller, and released in the last, possibly on another
 * thread. The whole-tree operations walk the same edges and blobs to build animation frames,
 * measure the meshes' extent and rescale branch lengths. Entries live in m_blobs, and the pointers
 * handed out to them end when FreeBlobData clears the map.
 */
#include "trees/CTreeLoadingInterface.h"

#include "trees/CEvolutionaryTree.h"
#include "trees/CLoaderSettings.h"
#include "trees/CMeshLoadingInterface.h"
#include "trees/CTreeLoaderOwner.h"
#include "trees/TreeInterpolation.h"

#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr int kMaxBlobStage = 3;

// Takes the lock when it can and releases it on leaving, only when it took it.
class CTryLock
{
public:
    CTryLock(CCrossMutex& lock, const char* owner) : m_lock(lock), m_held(lock.Lock(owner, true)) {}
    ~CTryLock()
    {
        if (m_held)
            m_lock.Unlock();
    }
    // A copy would carry m_held along and release the lock a second time.
    CTryLock(const CTryLock&) = delete;
    CTryLock& operator=(const CTryLock&) = delete;
    bool IsHeld() const { return m_held; }

private:
    CCrossMutex& m_lock;
    bool m_held;
};

} // namespace

int CTreeLoadingInterface::CBlobEntry::GetStepCount() const
{
    // A negative count becomes 0, so a caller that sees at least one step also knows that blob is
    // non-null and open.
    return blob != nullptr && blob->IsOpen() ? std::max(0, blob->GetStepCount()) : 0;
}

CTreeLoadingInterface::CTreeLoadingInterface() : m_lock(CCrossMutexStd::Create())
{
}

CTreeLoadingInterface::~CTreeLoadingInterface()
{
    // Workers use the shape reader and release the lock at their end, so they must be finished
    // before anything is freed.
    m_workers.StopAndJoin();
    m_storage.reset();
    FreeBlobData();
}

void CTreeLoadingInterface::Attach(CTreeLoaderOwner* owner, CMeshLoadingInterface* meshLoader,
                                   const CMeshBlend::CTreeInterface* storage)
{
    JoinWorkers();
    m_owner = owner;
    m_meshLoader = meshLoader;
    if (m_meshLoader != nullptr && owner != nullptr)
        m_meshLoader->SetLoaderSettings(owner->GetLoaderSettings());
    FreeBlobData();
    m_storage = storage != nullptr ? storage->Clone() : nullptr;
    // A storage of kind 5 would give stage 3, and no storage gives 0. GetBlobName picks its name
    // pattern by this stage.
    m_blobStage = m_storage != nullptr ? std::min(kMaxBlobStage, m_storage->GetBlobKind()) : 0;
    FreeBlobData();
}

bool CTreeLoadingInterface::FreeBlobData()
{
    if (!m_lock->Lock("CTreeLoadingInterface::FreeBlobData", true))
        return false;
    // Pointers from FindBlob and the entry pointers in animation frames point into this map and
    // dangle from here on.
    m_blobs.clear();
    m_shapeReader.Clear();
    m_lock->Unlock();
    return true;
}

bool CTreeLoadingInterface::OnDestroy()
{
    if (!m_lock->Lock("CTreeLoadingInterface::OnDestroy", true))
        return false;
    m_lock->Unlock();
    return true;
}

void CTreeLoadingInterface::JoinWorkers(const Platform::CWorkerRegistry::Pump& pump)
{
    m_workers.StopAndJoin(pump);
    // Without the reset StartWorker would go on refusing, and Dispatch would run later background
    // loads on the calling thread.
    m_workers.ResetStop();
    // A stopped load may have shown nothing: the next request loads again.
    m_lastStep = -1;
    // PrepareRequest turns a negative edge away before it compares places, so -1 matches no
    // request.
    m_lastEdge = -1;
    m_lastPosition = -1;
}

bool CTreeLoadingInterface::StartWorker(Platform::CWorkerRegistry::Task task)
{
    return m_workers.Start(std::move(task));
}

void CTreeLoadingInterface::AddBlob(const std::string& name)
{
    CTryLock lock(*m_lock, "CTreeLoadingInterface::AddBlob");
    if (m_blobs.count(name) != 0 || m_storage == nullptr)
        return;
    auto entry = std::make_unique<CBlobEntry>();
    entry->name = name;
    // Only a stored blob is opened: asking the storage for a missing one would create it, and an empty
    // blob would then stand in the project for morphs a tree edit dropped.
    if (m_storage->HasBlob(name))
        entry->blob = m_storage->GetBlob(name);
    if (entry->blob != nullptr)
        entry->blob->Open();
    // An entry goes in even when its blob is missing, so the storage is not asked for that name
    // again until the entries are freed. A non-null result of FindBlob therefore promises no blob;
    // callers test GetStepCount first.
    m_blobs.emplace(name, std::move(entry));
}

const CTreeLoadingInterface::CBlobEntry* CTreeLoadingInterface::FindBlob(const std::string& name) const
{
    const auto it = m_blobs.find(name);
    return it == m_blobs.end() ? nullptr : it->second.get();
}

std::string CTreeLoadingInterface::GetBlobName(int from, int to) const
{
    char text[64];
    // Nodes 4 and 7 give "b.e.From4To7.blob" at stage 3. Two 32-bit numbers of 11 characters each
    // make 37 characters at most, so 64 bytes always hold the name.
    std::snprintf(text, sizeof text, m_blobStage == 3 ? "b.e.From%dTo%d.blob" : "From%dTo%d.blob", from, to);
    return text;
}

int CTreeLoadingInterface::FindEdge(int from, int to) const
{
    for (std::size_t i = 0; i < m_edges.size(); ++i)
        if (m_edges[i].from == from && m_edges[i].to == to)
            return static_cast<int>(i);
    return -1;
}

int CTreeLoadingInterface::GetEdgeFrom(int index) const
{
    return index >= 0 && index < GetEdgeCount() ? m_edges[static_cast<std::size_t>(index)].from : -1;
}

int CTreeLoadingInterface::GetEdgeTo(int index) const
{
    return index >= 0 && index < GetEdgeCount() ? m_edges[static_cast<std::size_t>(index)].to : -1;
}

void CTreeLoadingInterface::SetBlobStage(int limit)
{
    const int stored = m_storage != nullptr ? m_storage->GetBlobKind() : 0;
    m_blobStage = std::min(limit, stored);
    // Entries under the former stage's names go; listed edges keep their blobName until they are
    // added anew.
    FreeBlobData();
}

void CTreeLoadingInterface::SetCursor(int edge, float position)
{
    m_currentEdge = edge;
    m_position = position;
}

int CTreeLoadingInterface::PrepareRequest(bool alreadyLocked, const char* owner, bool skipSamePlace,
                                          CRequest& request)
{
    // The refusals come before the lock is taken, so only a lock handed over by the caller has to
    // be released here.
    const CBlobEntry* entry = m_busy ? nullptr : GetCurrentBlob();
    if (entry == nullptr)
    {
        if (alreadyLocked)
            m_lock->Unlock();
        return 0;
    }
    const int steps = entry->GetStepCount();
    const int step = GetStepAtPosition(steps, m_position);
    // Exact comparison of the floats is enough, because m_lastPosition is a plain copy of an
    // earlier m_position. Edge 2 at 0.4 requested twice in a row answers 2 the second time.
    if (skipSamePlace && m_position == m_lastPosition && m_currentEdge == m_lastEdge)
    {
        if (alreadyLocked)
            m_lock->Unlock();
        return 2;
    }
    // From here on the lock is held. A caller that gets 1 must dispatch work that ends in
    // FinishRequest, or the lock stays taken.
    if (!alreadyLocked && !m_lock->Lock(owner, true))
        return 0;
    request.blobName = entry->name;
    request.step = step;
    request.steps = steps;
    request.position = m_position;
    request.edge = m_currentEdge;
    request.from = GetEdgeFrom(m_currentEdge);
    request.to = GetEdgeTo(m_currentEdge);
    // The load reads through its own clone and its own copies of the switches, so it does not
    // depend on the entry in m_blobs.
    request.blob = entry->blob->Clone();
    request.meshLoader = m_meshLoader;
    request.owner = m_owner;
    request.scaleAllModels = m_scaleAllModels;
    request.frankfurtAlignment = m_frankfurtAlignment;
    const CLoaderSettings* settings = m_owner != nullptr ? m_owner->GetLoaderSettings() : nullptr;
    if (settings != nullptr && settings->HasReferenceFrame())
    {
        request.hasExtent = true;
        request.extent = settings->GetReferenceFrame();
    }
    // Recorded when the request is issued, before anything is shown; JoinWorkers clears it because
    // a stopped load may have shown nothing.
    m_lastStep = step;
    m_lastEdge = m_currentEdge;
    m_lastPosition = m_position;
    return 1;
}

void CTreeLoadingInterface::PublishPlace(const CRequest& request)
{
    if (request.meshLoader != nullptr)
        request.meshLoader->SetPlace({request.edge, request.from, request.to, request.position});
}

void CTreeLoadingInterface::Dispatch(bool inBackground, std::function<void(const std::atomic<bool>&)> work)
{
    // work is passed as a copy, since it is still needed below when no worker could be started.
    if (inBackground && StartWorker(work))
        return;
    // This flag stays false, so a load on the calling thread is not stopped halfway.
    const std::atomic<bool> go{false};
    work(go);
}

void CTreeLoadingInterface::FinishRequest(const CRequest& request)
{
    // Released before the owner hears of it, so that the owner's answer (a cursor move kept while this
    // load ran) finds the lock free.
    if (m_lock->IsLocked())
        m_lock->Unlock();
    // Sent also after a load that gave up early, so a redraw request does not prove that a new
    // shape is there.
    if (request.owner != nullptr)
        request.owner->NotifyRedraw();
}

const CTreeLoadingInterface::CBlobEntry* CTreeLoadingInterface::GetCurrentBlob() const
{
    // ClearEdges leaves the cursor alone, so its index can lie beyond a list that has become
    // shorter.
    if (m_currentEdge < 0 || m_currentEdge >= GetEdgeCount())
        return nullptr;
    const CBlobEntry* entry = FindBlob(m_edges[static_cast<std::size_t>(m_currentEdge)].blobName);
    return entry != nullptr && entry->GetStepCount() >= 1 ? entry : nullptr;
}

void CTreeLoadingInterface::BuildSequenceFromRoot(std::vector<CFrame>& frames, const CEvolutionaryTree* tree)
{
    frames.clear();
    if (tree == nullptr || tree->GetNodeCount() == 0)
        return;
    CTryLock lock(*m_lock, "CTreeLoadingInterface::BuildAnimationSequence");
    bool reachedLeaf = false;
    // Node 0 is taken as the root. The frames borrow their entries from m_blobs and must not be
    // used after FreeBlobData.
    AppendSequence(0, frames, reachedLeaf, *tree);
}

// Walks depth-first and emits an edge's steps forwards on the way down and backwards on the way
// up. With a root, two leaves and 3 steps per edge, the first edge gives 2, 1, 0 and the second 0,
// 1, 2, 2, 1, 0. An edge without an entry drops its whole subtree, while an entry with 0 steps
// gives no frames but its subtree is still walked.
void CTreeLoadingInterface::AppendSequence(int node, std::vector<CFrame>& frames, bool& reachedLeaf,
                                           const CEvolutionaryTree& tree) const
{
    const int children = tree.GetChildCount(node);
    if (children == 0)
        reachedLeaf = true;
    for (int i = 0; i < children; ++i)
    {
        const int child = tree.GetChild(node, i);
        const CBlobEntry* entry = FindBlob(GetBlobName(node, child));
        if (entry == nullptr)
            continue;
        const int steps = entry->GetStepCount();
        const int edge = FindEdge(node, child);
        // Tested before the recursion, which may set the flag: edges on the way to the first leaf
        // get frames only on the way back.
        if (reachedLeaf)
            for (int s = 0; s < steps; ++s)
                frames.push_back(CFrame{entry, s, edge, GetStepParameter(s, steps)});
        AppendSequence(child, frames, reachedLeaf, tree);
        for (int s = steps - 1; s >= 0; --s)
            frames.push_back(CFrame{entry, s, edge, GetStepParameter(s, steps)});
    }
}

bool CTreeLoadingInterface::DetermineTreeBounds(CEvolutionaryTree* displayTree, std::array<float, 6>& extent)
{
    // Without edges the flag stays set, so the measuring still happens once edges have been
    // listed.
    if (!m_boundsDirty || m_edges.empty())
        return false;
    CTryLock lock(*m_lock, "CTreeLoadingInterface::DetermineTreeBounds");
    m_boundsDirty = false;
    std::array<float, 6> box{};
    const bool found = MeasureExtent(box);
    if (displayTree != nullptr)
        RescaleBranches(*displayTree);
    // Written as a negated "greater than" so that NaN bounds are refused as well as a flat box.
    // extent is then left untouched, though the branches may already have been rescaled.
    if (!found || !(box[1] - box[0] > 0 && box[3] - box[2] > 0 && box[5] - box[4] > 0))
        return false;
    extent = box;
    return true;
}

bool CTreeLoadingInterface::MeasureExtent(std::array<float, 6>& extent) const
{
    bool found = false;
    for (const CEdge& edge : m_edges)
    {
        const CBlobEntry* entry = FindBlob(edge.blobName);
        if (entry == nullptr || entry->GetStepCount() < 1)
            continue;
        CMesh mesh;
        float weight = 0;
        if (!entry->blob->ReadMesh(0, 0, mesh, weight) || mesh.GetVertexCount() == 0)
            continue;
        mesh.SetUpdateFlags(CMesh::kUpdateBounds);
        mesh.Update(CProgressManager());
        const float* box = mesh.GetBounds().GetData();
        // The box holds minimum and maximum in pairs, axis by axis. The first mesh is taken over
        // as it is, so the caller's initial zeros do not count; x ranges -2..3 and 1..5 then join
        // to -2..5.
        for (int k = 0; k < 6; k += 2)
        {
            extent[k] = found ? std::min(extent[k], box[k]) : box[k];
            extent[k + 1] = found ? std::max(extent[k + 1], box[k + 1]) : box[k + 1];
        }
        found = true;
    }
    return found;
}

// Makes branch lengths proportional to shape change. If the greatest change is 4 on a branch of
// length 10, an edge with change 2 gets length 5. Edges whose blob or end landmarks cannot be used
// are left out, and their child nodes keep their times.
void CTreeLoadingInterface::RescaleBranches(CEvolutionaryTree& displayTree) const
{
    struct CChange
    {
        int from;
        int to;
        float distance;
    };
    std::vector<CChange> changes;
    const CChange* greatest = nullptr;
    for (const CEdge& edge : m_edges)
    {
        const CBlobEntry* entry = FindBlob(edge.blobName);
        const int steps = entry != nullptr ? entry->GetStepCount() : 0;
        if (steps < 1)
            continue;
        CSimplePointSet first, last;
        std::array<float, 3> c0{}, c1{};
        std::array<int, 4> ints{};
        float value = 0;
        // Only the landmarks and centres matter here; value and ints merely receive what ReadInfo
        // also returns. A one-step blob compares step 0 with itself, so its child lands on the
        // parent's time.
        if (!entry->blob->ReadInfo(0, first, c0, value, ints) ||
            !entry->blob->ReadInfo(steps - 1, last, c1, value, ints) || first.GetCount() != last.GetCount())
            continue;
        changes.push_back(CChange{edge.from, edge.to, ShapeDistance(first, last, c0, c1)});
    }
    // greatest points into changes, so the search waits until the vector is complete: a later
    // push_back could move the elements.
    for (const CChange& change : changes)
        if (greatest == nullptr || change.distance > greatest->distance)
            greatest = &change;
    if (greatest == nullptr || !(greatest->distance > 0))
        return;
    // Read before the loop below starts to change node times.
    const float longest = displayTree.GetBranchLengthTo(greatest->from, greatest->to);
    const float dmax = greatest->distance;
    // A child is placed from its parent's current time, so the edge leading to a parent must be
    // listed before the edges leaving it; otherwise the child would be measured from the parent's
    // old time.
    for (const CChange& change : changes)
        displayTree.SetTime(change.to, displayTree.GetTime(change.from) - change.distance / dmax * longest);
}

float ShapeDistance(const CSimplePointSet& a, const CSimplePointSet& b, const std::array<float, 3>& ca,
                    const std::array<float, 3>& cb)
{
    if (a.GetCount() == 0 || a.GetCount() != b.GetCount())
        return 0;
    float sum = 0;
    for (int i = 0; i < a.GetCount(); ++i)
    {
        // A landmark missing in either shape adds nothing, and the sum is not divided by the
        // number of points compared.
        if (a.IsMissing(i) || b.IsMissing(i))
            continue;
        const Toolbox::CPoint<float>& p = *a.GetPoint(i);
        const Toolbox::CPoint<float>& q = *b.GetPoint(i);
        for (int k = 0; k < 3; ++k)
        {
            // Subtracting the centres removes a shift of the whole shape. Point (1,0,0) about the
            // origin against (4,4,0) gives 5 when the second centre is also the origin, but 0 when
            // that centre is (3,4,0).
            const float d =
                (q[k] - cb[static_cast<std::size_t>(k)]) - (p[k] - ca[static_cast<std::size_t>(k)]);
            sum += d * d;
        }
    }
    return std::sqrt(sum);
}
