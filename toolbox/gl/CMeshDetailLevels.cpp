#include "toolbox/gl/CMeshDetailLevels.h"

#include "toolbox/CMesh.h"
#include "toolbox/gl/CMeshBufferCache.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{

// What a level was built from: it is current while these stay.
struct CVersion
{
    std::uint64_t indices = 0;
    int colorSet = 0;
    bool colored = false;

    bool operator==(const CVersion&) const = default;
};

CVersion VersionOf(const CMesh& mesh)
{
    return {mesh.GetRenderIndicesVersion(), mesh.GetCurrentColorSet(), mesh.IsColored()};
}

struct CEntry
{
    std::shared_ptr<CMesh> level;
    CVersion levelVersion;
    bool building = false;
    // The version of the last build started: a build that failed is not tried again for it.
    CVersion attempted;
    std::shared_ptr<std::atomic<bool>> stop;
};

// Never destroyed: a worker may still be running while the program ends.
struct CState
{
    std::mutex mutex;
    std::condition_variable idle;
    std::unordered_map<std::uint64_t, CEntry> entries;
    int running = 0;
    std::atomic<bool> enabled{true};
    CMeshDetailLevels::CSizes sizes; // guarded by the mutex
};

CState& State()
{
    static CState& state = *new CState;
    return state;
}

// What the decimation needs of a mesh, copied on the mesh's thread.
struct CSnapshot
{
    std::vector<Toolbox::CPoint<float>> vertices;
    CMesh::ColorSet colors;
    std::vector<std::array<int, 3>> triangles;
};

CSnapshot TakeSnapshot(const CMesh& mesh)
{
    CSnapshot snapshot;
    snapshot.vertices = mesh.GetVertices();
    if (mesh.IsColored() && mesh.GetColorSetCount() > 0)
    {
        std::string name;
        mesh.GetColorSet(mesh.GetCurrentColorSet(), snapshot.colors, name);
    }
    snapshot.triangles.reserve(static_cast<std::size_t>(mesh.GetRenderTriangleCount()));
    const int triangleCount = mesh.GetTriangleCount();
    for (int t = 0; t < triangleCount; ++t)
    {
        if (!mesh.IsTriangleSet(t))
            continue;
        const TRI& triangle = mesh.GetTriangle(t);
        snapshot.triangles.push_back({triangle.GetVertex(0), triangle.GetVertex(1), triangle.GetVertex(2)});
    }
    return snapshot;
}

bool Continue(int /*step*/, int /*total*/, void* stop)
{
    return !static_cast<const std::atomic<bool>*>(stop)->load();
}

// The worker's part: the decimated, updated level; null when stopped or the copy was refused.
std::shared_ptr<CMesh> BuildLevel(CSnapshot& snapshot, int target, const std::shared_ptr<std::atomic<bool>>& stop)
{
    auto source = std::make_unique<CMesh>(CMesh::kUpdateVertexNormals);
    if (!source->AssignGeometry(std::move(snapshot.vertices), std::move(snapshot.colors), snapshot.triangles))
        return nullptr;
    snapshot = CSnapshot();
    CProgressManager progress;
    progress.SetProgressCallback(&Continue, stop.get());
    auto level = std::make_shared<CMesh>(CMesh::kUpdateVertexNormals);
    const bool finished = level->DecimateFrom(*source, target, progress);
    source.reset();
    if (!finished || stop->load())
        return nullptr;
    level->Update(CProgressManager());
    return level;
}

void Publish(std::uint64_t serial, const CVersion& version, std::shared_ptr<CMesh> level,
             const std::shared_ptr<std::atomic<bool>>& stop)
{
    CState& state = State();
    std::shared_ptr<CMesh> replaced; // destroyed outside the lock: its release comes back here
    {
        const std::lock_guard lock(state.mutex);
        const auto found = state.entries.find(serial);
        if (found != state.entries.end() && found->second.stop == stop)
        {
            found->second.building = false;
            if (level && !stop->load())
            {
                replaced = std::move(found->second.level);
                found->second.level = std::move(level);
                found->second.levelVersion = version;
            }
        }
        --state.running;
    }
    state.idle.notify_all();
}

void StartBuild(std::uint64_t serial, const CVersion& version, CSnapshot&& snapshot, int target,
                std::shared_ptr<std::atomic<bool>> stop)
{
    std::thread(
        [serial, version, target, stop, snapshot = std::move(snapshot)]() mutable
        {
            std::shared_ptr<CMesh> level;
            try
            {
                level = BuildLevel(snapshot, target, stop);
            }
            catch (...)
            {
                // Out of memory or the like: the full mesh goes on being drawn.
                level.reset();
            }
            Publish(serial, version, std::move(level), stop);
        })
        .detach();
}

} // namespace

void CMeshDetailLevels::SetEnabled(bool enabled)
{
    CState& state = State();
    state.enabled = enabled;
    if (enabled)
        return;
    std::vector<std::shared_ptr<CMesh>> dropped;
    {
        const std::lock_guard lock(state.mutex);
        for (auto& [serial, entry] : state.entries)
        {
            if (entry.stop)
                entry.stop->store(true);
            dropped.push_back(std::move(entry.level));
        }
        state.entries.clear();
    }
}

bool CMeshDetailLevels::IsEnabled()
{
    return State().enabled;
}

void CMeshDetailLevels::SetSizes(const CSizes& sizes)
{
    CState& state = State();
    const std::lock_guard lock(state.mutex);
    state.sizes = sizes;
}

CMeshDetailLevels::CSizes CMeshDetailLevels::GetSizes()
{
    CState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.sizes;
}

std::shared_ptr<CMesh> CMeshDetailLevels::Find(const CMesh& mesh)
{
    CState& state = State();
    if (!state.enabled)
        return nullptr;
    CMeshBufferCache::InstallReleaseFunction();
    const CVersion version = VersionOf(mesh);
    std::unique_lock lock(state.mutex);
    if (mesh.GetRenderTriangleCount() < state.sizes.minTriangles)
        return nullptr;
    const int target = state.sizes.targetTriangles;
    CEntry& entry = state.entries[mesh.GetRenderSerial()];
    if (entry.level && entry.levelVersion == version)
        return entry.level;
    if (entry.building || (entry.stop && entry.attempted == version))
        return nullptr;
    entry.building = true;
    entry.attempted = version;
    entry.stop = std::make_shared<std::atomic<bool>>(false);
    ++state.running;
    const std::shared_ptr<std::atomic<bool>> stop = entry.stop;
    lock.unlock();
    CSnapshot snapshot;
    try
    {
        snapshot = TakeSnapshot(mesh);
        StartBuild(mesh.GetRenderSerial(), version, std::move(snapshot), target, stop);
    }
    catch (...)
    {
        Publish(mesh.GetRenderSerial(), version, nullptr, stop);
    }
    return nullptr;
}

void CMeshDetailLevels::Release(std::uint64_t serial)
{
    CState& state = State();
    std::shared_ptr<CMesh> dropped; // destroyed outside the lock: its own release comes back here
    {
        const std::lock_guard lock(state.mutex);
        const auto found = state.entries.find(serial);
        if (found == state.entries.end())
            return;
        if (found->second.stop)
            found->second.stop->store(true);
        dropped = std::move(found->second.level);
        state.entries.erase(found);
    }
}

bool CMeshDetailLevels::WaitForBuilds(std::chrono::milliseconds timeout)
{
    CState& state = State();
    std::unique_lock lock(state.mutex);
    return state.idle.wait_for(lock, timeout, [&state] { return state.running == 0; });
}
