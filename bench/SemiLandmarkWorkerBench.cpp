// Semi-landmarks of 20 curves and 10 patches (15 x 15) on a 1,000,000-triangle specimen: the per-pane
// worker (snapshot, reuse, consistency check, publication) against the same ComputeCurvePoints and
// ComputePatchPoints calls made directly, for a full computation and after one moved point.

#include "editor/CSemiLandmarkWorker.h"
#include "editor/ComputeSemiLandmarks.h"

#include "platform/UiThread.h"

#include "tests/editor/BumpyPlate.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
using namespace EditorTestSupport;

// The benchmark thread plays the UI thread: posted calls wait until it runs them.
class CBenchDispatcher : public Platform::CUiDispatcherInterface
{
public:
    bool IsUiThread() const override { return std::this_thread::get_id() == m_ui; }
    void Post(std::function<void()> call) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    void RunQueued()
    {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            calls.swap(m_calls);
        }
        for (auto& call : calls)
            call();
    }

private:
    std::thread::id m_ui = std::this_thread::get_id();
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};

// 708 x 708 vertices: 1,000,000 triangles (plus a few); 20 curves and 10 patches of density 15.
CMeshBlend::CMeshData& Specimen()
{
    static std::unique_ptr<CMeshBlend::CMeshData> specimen = []
    {
        auto s = std::make_unique<CMeshBlend::CMeshData>();
        MakeBumpyPlate(*s, 708, 10.0f);
        CLandmarkData& set = s->GetLandmarks();
        for (int c = 0; c < 20; ++c)
        {
            const int curve = AddCurveAbove(set, -9.1f, -9.1f + 0.9f * c, 8);
            set.SetCurveSemiLandmarkCount(curve, 20);
        }
        for (int p = 0; p < 10; ++p)
            AddPatchAbove(set, 0.6f + 4.5f * (p % 2), -9.1f + 3.6f * (p / 2), 3.5f, 15);
        return s;
    }();
    return *specimen;
}

// The direct sampling: every curve and patch computed as the worker computes them.
void DirectSampling(benchmark::State& state)
{
    const CMeshBlend::CMeshData& s = Specimen();
    const CLandmarkData& set = s.GetLandmarks();
    for (auto _ : state)
    {
        int samples = 0;
        for (int c = 0; c < set.GetNumberOfCurves(); ++c)
        {
            CPrimitivePoints result, second;
            s.ComputeCurvePoints(c, false, result, nullptr, set, c, set.GetCurve(c).GetSemiLandmarkCount(), false,
                                 &second);
            samples += static_cast<int>(result.samples.size());
        }
        for (int p = 0; p < set.GetNumberOfPatches(); ++p)
        {
            int u = 0, v = 0;
            set.GetPatch(p).GetOrientedDensity(false, 0, u, v);
            CPrimitivePoints result, second;
            s.ComputePatchPoints(p, false, 0, result, nullptr, set, p, u, v, false, &second);
            samples += static_cast<int>(result.samples.size());
        }
        benchmark::DoNotOptimize(samples);
    }
}

// The worker's work on the calling thread, without the hand-over between threads: the snapshot of the
// landmark set, the sampling into an empty cache and the consistency check.
void WorkerWorkInline(benchmark::State& state)
{
    const CMeshBlend::CMeshData& s = Specimen();
    for (auto _ : state)
    {
        CMeshBlend::CMeshData shell;
        shell.GetLandmarks() = s.GetLandmarks();
        shell.SetOverrideSearch(&s.GetMeshSearch());
        CSemiLandmarkCache cache;
        ComputeSemiLandmarks(shell, CSemiLandmarkCache(), false, [] { return false; }, cache);
        cache.CheckConsistency(SemiLandmarkTolerance(s), shell.GetLandmarks());
        benchmark::DoNotOptimize(cache.report);
    }
}

// Moves point 1 (a curve's middle) back and forth, as a drag does.
void MoveOnePoint(CLandmarkData& set, int step)
{
    CLandmarkPoint record = set.GetPoint(1);
    record.position.x += (step % 2 ? 0.01f : -0.01f);
    set.SetPointRecord(1, record);
}

// Requests and runs the UI queue until the worker has published the specimen's revision.
void RunToPublication(CSemiLandmarkWorker& worker, CBenchDispatcher& dispatcher, const CLandmarkData& set)
{
    worker.Request();
    int published = -1;
    const auto readRevision = [&published](const CSemiLandmarkCache& cache) { published = cache.revision; };
    for (worker.ReadCache(readRevision); published != set.GetRevision(); worker.ReadCache(readRevision))
    {
        dispatcher.RunQueued();
        std::this_thread::yield();
    }
}

// Full computation through the worker: a fresh binding each time (empty cache, nothing to reuse).
void WorkerFull(benchmark::State& state)
{
    CBenchDispatcher dispatcher;
    Platform::SetUiDispatcher(&dispatcher);
    CMeshBlend::CMeshData& s = Specimen();
    CSemiLandmarkWorker worker([] {});
    int step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        worker.Bind(&s);
        MoveOnePoint(s.GetLandmarks(), step++);
        state.ResumeTiming();
        RunToPublication(worker, dispatcher, s.GetLandmarks());
    }
    worker.Bind(nullptr);
    Platform::SetUiDispatcher(nullptr);
}

// One moved point: the worker recomputes one curve and reuses the rest.
void WorkerOneMovedPoint(benchmark::State& state)
{
    CBenchDispatcher dispatcher;
    Platform::SetUiDispatcher(&dispatcher);
    CMeshBlend::CMeshData& s = Specimen();
    CSemiLandmarkWorker worker([] {});
    worker.Bind(&s);
    RunToPublication(worker, dispatcher, s.GetLandmarks());
    int step = 0;
    for (auto _ : state)
    {
        MoveOnePoint(s.GetLandmarks(), step++);
        RunToPublication(worker, dispatcher, s.GetLandmarks());
    }
    worker.Bind(nullptr);
    Platform::SetUiDispatcher(nullptr);
}

} // namespace

BENCHMARK(DirectSampling)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WorkerWorkInline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WorkerFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WorkerOneMovedPoint)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
