#include "toolbox/gl/CMeshDetailLevels.h"

#include "toolbox/CMesh.h"
#include "toolbox/gl/CMeshBufferCache.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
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

// What the decimation needs of a mesh: its positions, current colours (none when not coloured) and drawn
// triangles.
struct CSnapshot
{
    std::vector<Toolbox::CPoint<float>> vertices;
    CMesh::ColorSet colors;
    std::vector<std::array<int, 3>> triangles;

    bool Fits(const CMesh& mesh) const
    {
        const bool colored = mesh.IsColored() && mesh.GetColorSetCount() > 0;
        return vertices.size() == static_cast<std::size_t>(mesh.GetVertexCount()) &&
               colors.size() == (colored ? vertices.size() : 0) &&
               triangles.size() == static_cast<std::size_t>(mesh.GetRenderTriangleCount());
    }
};

// A level's way: a worker allocates the snapshot's memory and touches every page of it (first touches of
// a hundred megabytes cost the UI thread half a second on a loaded machine), the next request of the mesh
// copies the mesh into it on the mesh's thread (about ten milliseconds for 4 million triangles), and a
// worker decimates the copy.
enum class Phase
{
    idle,
    allocating,
    copying,
    building
};

struct CEntry
{
    std::shared_ptr<CMesh> level;
    CVersion levelVersion;
    Phase phase = Phase::idle;
    std::unique_ptr<CSnapshot> snapshot; // allocated, waiting for the copy
    // The version of the last build started: a build that failed is not tried again for it.
    CVersion attempted;
    bool tried = false;
    std::shared_ptr<std::atomic<bool>> stop;
};

// Never destroyed: a worker may still be running while the program ends.
struct CState
{
    std::mutex mutex;
    std::condition_variable idle;
    std::unordered_map<std::uint64_t, CEntry> entries;
    int running = 0; // workers running
    std::atomic<bool> enabled{true};
    CMeshDetailLevels::CSizes sizes; // guarded by the mutex
};

CState& State()
{
    static CState& state = *new CState;
    return state;
}

struct CSizing
{
    std::size_t vertices = 0;
    std::size_t colors = 0;
    std::size_t triangles = 0;
};

CSizing SizingOf(const CMesh& mesh)
{
    const auto vertices = static_cast<std::size_t>(mesh.GetVertexCount());
    return {vertices, mesh.IsColored() && mesh.GetColorSetCount() > 0 ? vertices : 0,
            static_cast<std::size_t>(mesh.GetRenderTriangleCount())};
}

// Copies the mesh into the allocated snapshot (which Fits it).
void CopyInto(const CMesh& mesh, CSnapshot& snapshot)
{
    std::copy(mesh.GetVertices().begin(), mesh.GetVertices().end(), snapshot.vertices.begin());
    for (std::size_t v = 0; v < snapshot.colors.size(); ++v)
    {
        const std::uint8_t* color = mesh.GetVertexColor(static_cast<int>(v));
        snapshot.colors[v] = {color[0], color[1], color[2]};
    }
    // The index buffer holds the drawn triangles' corners, each below the vertex count (an int): one copy.
    static_assert(sizeof(std::array<int, 3>) == 3 * sizeof(std::uint32_t));
    std::memcpy(snapshot.triangles.data(), mesh.GetRenderIndices(),
                snapshot.triangles.size() * 3 * sizeof(int));
}

bool Continue(int /*step*/, int /*total*/, void* stop)
{
    return !static_cast<const std::atomic<bool>*>(stop)->load();
}

// The worker's part: the decimated, updated level; null when stopped or the copy was refused.
std::shared_ptr<CMesh> BuildLevel(CSnapshot& snapshot, int target,
                                  const std::shared_ptr<std::atomic<bool>>& stop)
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

// A worker's body: runs work and hands its result to the entry of serial (when it is still that build's)
// through finish, under the lock. A work that fails or is stopped leaves the entry idle: the full mesh goes
// on being drawn.
template <typename Work, typename Finish>
void RunAndHandOver(std::uint64_t serial, const std::shared_ptr<std::atomic<bool>>& stop, Work& work,
                    Finish& finish)
{
    decltype(work()) result{};
    bool ok = true;
    try
    {
        result = work();
    }
    catch (...)
    {
        ok = false;
    }
    CState& state = State();
    // Whatever the entry lets go of is destroyed outside the lock: a mesh's release comes back here.
    decltype(work()) dropped{};
    {
        const std::lock_guard lock(state.mutex);
        const auto found = state.entries.find(serial);
        if (found != state.entries.end() && found->second.stop == stop)
        {
            if (ok && !stop->load())
                finish(found->second, std::move(result), dropped);
            else
                found->second.phase = Phase::idle;
        }
        --state.running;
    }
    state.idle.notify_all();
}

// Starts RunAndHandOver on a thread of its own. Called under the lock. Returns false when no thread could
// be started.
template <typename Work, typename Finish>
bool RunWorker(std::uint64_t serial, const std::shared_ptr<std::atomic<bool>>& stop, Work work, Finish finish)
{
    CState& state = State();
    ++state.running;
    try
    {
        std::thread([serial, stop, work = std::move(work), finish = std::move(finish)]() mutable
                    { RunAndHandOver(serial, stop, work, finish); })
            .detach();
    }
    catch (const std::system_error&)
    {
        --state.running;
        return false;
    }
    return true;
}

void StartAllocation(std::uint64_t serial, CEntry& entry, const CSizing& sizing)
{
    entry.phase = Phase::allocating;
    const bool started = RunWorker(
        serial, entry.stop,
        [sizing]()
        {
            auto snapshot = std::make_unique<CSnapshot>();
            snapshot->vertices.resize(sizing.vertices);
            snapshot->colors.resize(sizing.colors);
            snapshot->triangles.resize(sizing.triangles);
            return snapshot;
        },
        [](CEntry& entry, std::unique_ptr<CSnapshot> snapshot, std::unique_ptr<CSnapshot>& /*dropped*/)
        {
            entry.snapshot = std::move(snapshot);
            entry.phase = Phase::copying;
        });
    if (!started)
        entry.phase = Phase::idle;
}

void StartBuild(std::uint64_t serial, CEntry& entry, std::unique_ptr<CSnapshot> snapshot, int target)
{
    entry.phase = Phase::building;
    const CVersion version = entry.attempted;
    const bool started = RunWorker(
        serial, entry.stop,
        [snapshot = std::shared_ptr<CSnapshot>(std::move(snapshot)), target, stop = entry.stop]()
        { return BuildLevel(*snapshot, target, stop); },
        [version](CEntry& entry, std::shared_ptr<CMesh> level, std::shared_ptr<CMesh>& dropped)
        {
            entry.phase = Phase::idle;
            if (!level)
                return;
            dropped = std::move(entry.level);
            entry.level = std::move(level);
            entry.levelVersion = version;
        });
    if (!started)
        entry.phase = Phase::idle;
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
    const std::lock_guard lock(state.mutex);
    if (mesh.GetRenderTriangleCount() < state.sizes.minTriangles)
        return nullptr;
    CEntry& entry = state.entries[mesh.GetRenderSerial()];
    if (entry.level && entry.levelVersion == version)
        return entry.level;
    if (entry.phase == Phase::allocating || entry.phase == Phase::building)
        return nullptr;
    if (entry.phase == Phase::copying)
    {
        std::unique_ptr<CSnapshot> snapshot = std::move(entry.snapshot);
        if (!snapshot->Fits(mesh))
        {
            StartAllocation(mesh.GetRenderSerial(), entry, SizingOf(mesh)); // the mesh changed its size
            return nullptr;
        }
        entry.attempted = version;
        entry.tried = true;
        CopyInto(mesh, *snapshot);
        StartBuild(mesh.GetRenderSerial(), entry, std::move(snapshot), state.sizes.targetTriangles);
        return nullptr;
    }
    if (entry.tried && entry.attempted == version)
        return nullptr; // that version's build failed
    entry.stop = std::make_shared<std::atomic<bool>>(false);
    StartAllocation(mesh.GetRenderSerial(), entry, SizingOf(mesh));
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
