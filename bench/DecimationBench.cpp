// Decimation of bumpy spheres of about 100,000, 1 million and 4.5 million triangles, and of the closed bunny
// scan of the test data refined by Loop subdivision (0, 2 and 3 steps: 3,674, 58,784 and 235,136
// triangles), to a tenth: our quadric decimation against OpenMesh's quadric decimater on the same mesh in
// the same run. Each benchmark
// reports its time and, as counters, the mean and the worst ("hausdorff") two-sided distance between its
// result and the input by sampling (the sphere's radius is about 1), the resident memory before the run
// ("before_MB") and the run's own working set ("working_MB": the peak during the run less the memory
// before it; for OpenMesh this includes its copy of the mesh, for us the working copy and the result).
// Building the input and the conversions back are not timed.
// Run: build/bench/DecimationBench [--benchmark_filter=/100000] (the 4.5-million runs need several GB)
//      build/bench/DecimationBench --benchmark_filter=Bunny
#include "bench/OpenMeshConversion.h"
#include "bench/ProcessMemory.h"
#include "tests/toolbox/NoisySphere.h"
#include "tests/toolbox/SampledHausdorff.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"

#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr float kBumpAmplitude = 0.05f;
constexpr int kTargetDivisor = 10;


// The input named key, made by make when it is not the last one made: only the last one is kept, so that a
// run at one size holds one input.
const CMesh& Cached(const std::string& key, const std::function<CMesh()>& make)
{
    static std::unique_ptr<CMesh> mesh;
    static std::string made;
    if (made != key)
    {
        mesh.reset();
        mesh = std::make_unique<CMesh>(make());
        made = key;
    }
    return *mesh;
}

// The sphere of 20 f^2 triangles for the benchmark argument (the approximate triangle count).
const CMesh& Input(benchmark::State& state)
{
    const std::int64_t triangles = state.range(0);
    return Cached("sphere " + std::to_string(triangles),
                  [triangles]
                  {
                      int frequency = 1;
                      while (20LL * (frequency + 1) * (frequency + 1) <= triangles)
                          ++frequency;
                      return NoisySphere::Make(frequency, kBumpAmplitude);
                  });
}

// The bunny of the test data after as many Loop subdivision steps as the benchmark argument: a real scan's
// shape and irregular valences at benchmark sizes. Empty when the file cannot be read.
const CMesh& Bunny(benchmark::State& state)
{
    const auto steps = static_cast<std::size_t>(state.range(0));
    return Cached(
        "bunny " + std::to_string(steps),
        [steps]
        {
            CMesh scan;
            std::string error;
            if (!CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", scan, CProgressManager(), error))
                return CMesh();
            return LoopSubdivided(scan, static_cast<int>(steps));
        });
}

void ReportResult(benchmark::State& state, const CMesh& input, const CMesh& result, double before,
                  double peak)
{
    const SampledHausdorff::CDistances distances = SampledHausdorff::TwoSided(input, result);
    state.counters["input_triangles"] = input.GetTriangleCount();
    state.counters["triangles"] = result.GetTriangleCount();
    state.counters["mean"] = distances.mean;
    state.counters["hausdorff"] = distances.worst;
    state.counters["before_MB"] = before;
    state.counters["working_MB"] = peak - before;
}

void RunOurs(benchmark::State& state, const CMesh& input)
{
    const int target = input.GetTriangleCount() / kTargetDivisor;
    CMesh result;
    ProcessMemory::ResetPeak();
    const double before = ProcessMemory::ResidentMegabytes();
    for (auto _ : state)
        result.DecimateFrom(input, target, CProgressManager());
    const double peak = ProcessMemory::PeakMegabytes();
    ReportResult(state, input, result, before, peak);
}

void RunOpenMesh(benchmark::State& state, const CMesh& input)
{
    const int target = input.GetTriangleCount() / kTargetDivisor;
    CMesh result;
    ProcessMemory::ResetPeak();
    const double before = ProcessMemory::ResidentMegabytes();
    double peak = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto mesh = std::make_unique<OpenMeshTriangles>();
        ToOpenMesh(input, *mesh);
        state.ResumeTiming();
        OpenMesh::Decimater::DecimaterT<OpenMeshTriangles> decimater(*mesh);
        OpenMesh::Decimater::ModQuadricT<OpenMeshTriangles>::Handle quadric;
        decimater.add(quadric);
        decimater.module(quadric).unset_max_err();
        decimater.initialize();
        decimater.decimate_to_faces(0, static_cast<std::size_t>(target));
        mesh->garbage_collection();
        state.PauseTiming();
        peak = ProcessMemory::PeakMegabytes();
        result = FromOpenMesh(*mesh);
        state.ResumeTiming();
    }
    ReportResult(state, input, result, before, peak);
}

void BM_OurDecimation(benchmark::State& state)
{
    RunOurs(state, Input(state));
}

void BM_OpenMeshQuadricDecimater(benchmark::State& state)
{
    RunOpenMesh(state, Input(state));
}

void BM_OurDecimationBunny(benchmark::State& state)
{
    const CMesh& input = Bunny(state);
    if (input.GetTriangleCount() == 0)
        state.SkipWithError("the bunny of the test data cannot be read");
    else
        RunOurs(state, input);
}

void BM_OpenMeshQuadricDecimaterBunny(benchmark::State& state)
{
    const CMesh& input = Bunny(state);
    if (input.GetTriangleCount() == 0)
        state.SkipWithError("the bunny of the test data cannot be read");
    else
        RunOpenMesh(state, input);
}

// Approximate input triangle counts.
void Sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(100000)->Arg(1000000)->Arg(4500000);
}

// Subdivision steps of the bunny.
void BunnySteps(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(0)->Arg(2)->Arg(3);
}

} // namespace

BENCHMARK(BM_OurDecimation)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenMeshQuadricDecimater)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OurDecimationBunny)->Apply(BunnySteps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenMeshQuadricDecimaterBunny)->Apply(BunnySteps)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
