// Alignment of generated specimens (noisy spheres of about 10,000 vertices):
//  (a) AlignPointSets, 100 specimens of 1,000 landmarks, one thread, against the same Horn fits, spline fits
//      and warps called directly (what the run adds is its loop, messages and the mesh conversion);
//  (b) AlignToWeightedAverage, 20 specimens of 10,000 landmarks, against its Horn fits onto the same target;
//      and one spline fit of a few thousand landmarks for the record (the solve is cubic);
//  (c) (a) on all cores, whose results must equal the single-thread run's.
// Each runs once; the counters give seconds (thread CPU time for the one-thread comparison, wall time
// for all cores).

#include "morphometrics/AlignPointSets.h"
#include "morphometrics/AlignToWeightedAverage.h"
#include "morphometrics/CLandmarkPointSets.h"

#include "project/CMeshData.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CMeshPointSet.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CThinPlateSpline.h"

#include "platform/Random.h"

#include "tests/toolbox/NoisySphere.h"

#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

using CMeshBlend::CMeshData;
using Point = Toolbox::CPoint<float>;

namespace
{

constexpr int kFrequency = 32; // 20 * 32^2 triangles, 10,242 vertices

// n specimens: spheres with bumps of different amplitude, turned and moved at random, and as landmarks the
// first `landmarks` vertices (spread over the sphere by the vertex order of the generator, jittered).
struct Scene
{
    std::vector<CMeshData> specimens;
    CLandmarkPointSets sets;
    std::vector<float> weights;
};

void MakeScene(Scene& scene, int n, int landmarks)
{
    Platform::CRandom15 random(7);
    auto uniform = [&] { return static_cast<float>(random.Next()) / 32767.0f; };
    scene.specimens = std::vector<CMeshData>(static_cast<std::size_t>(n));
    scene.sets.PointSets.resize(static_cast<std::size_t>(n));
    scene.sets.MeshVertices.resize(static_cast<std::size_t>(n));
    scene.weights.assign(static_cast<std::size_t>(n), 1.0f);
    for (int k = 0; k < n; ++k)
    {
        CMesh& mesh = scene.specimens[static_cast<std::size_t>(k)].GetMesh();
        mesh = NoisySphere::Make(kFrequency, 0.05f + 0.1f * uniform());
        const float angle = 6.28f * uniform();
        const float c = std::cos(angle), s = std::sin(angle);
        const Point shift(uniform(), uniform(), uniform());
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
        {
            Point& p = mesh.GetVertex(v);
            p = Point(c * p.x - s * p.y + shift.x, s * p.x + c * p.y + shift.y, p.z + shift.z);
        }
        CSimplePointSet& vertices = scene.sets.MeshVertices[static_cast<std::size_t>(k)];
        CMeshPointSet(mesh).CopyTo(vertices);
        const int stride = mesh.GetVertexCount() / landmarks;
        CSpecimenPoints& points = scene.sets.PointSets[static_cast<std::size_t>(k)];
        for (int i = 0; i < landmarks; ++i)
        {
            const Point& p = mesh.GetVertex(i * stride);
            points.Points.AddPoint(Point(p.x + 0.01f * uniform(), p.y + 0.01f * uniform(), p.z), false, 0);
            points.Normals.AddPoint(Point(0, 0, 1), false, 0);
        }
    }
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU seconds of the calling thread: the one-thread comparison is not disturbed by other work on the
// machine.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The Procrustes loop, spline fits and warps of AlignPointSets called directly, without its bookkeeping:
// initial fits, `iterations` rounds of fits onto the weighted average, final fits with the vertices, one
// spline fit and two warps per specimen.
void DirectCalls(const Scene& scene, int iterations)
{
    const std::size_t n = scene.specimens.size();
    std::vector<CHornAlignment> fits(n);
    std::vector<CSimplePointSet> aligned(n);
    const auto& points = scene.sets.PointSets;
    for (std::size_t k = 1; k < n; ++k)
    {
        fits[k].Compute(points[k].Points, points[0].Points);
        fits[k].Transform(points[k].Points, aligned[k]);
    }
    aligned[0] = points[0].Points;
    CSimplePointSet optimum;
    optimum.SetWeightedAverageOf(aligned, scene.weights);
    for (int i = 0; i < iterations; ++i)
    {
        for (std::size_t k = 0; k < n; ++k)
        {
            fits[k].Compute(points[k].Points, optimum);
            aligned[k].Clear();
            fits[k].Transform(points[k].Points, aligned[k]);
        }
        optimum.SetWeightedAverageOf(aligned, scene.weights);
    }
    for (std::size_t k = 0; k < n; ++k)
    {
        fits[k].Compute(points[k].Points, optimum);
        aligned[k].Clear();
        fits[k].Transform(points[k].Points, aligned[k]);
        CSimplePointSet vertices;
        fits[k].Transform(scene.sets.MeshVertices[k], vertices);
        CThinPlateSpline spline;
        spline.Compute(aligned[k], optimum);
        CSimplePointSet warped, warpedVertices;
        spline.Transform(aligned[k], warped);
        spline.Transform(vertices, warpedVertices);
        benchmark::DoNotOptimize(warpedVertices.GetPoint(0));
    }
}

// Counts the Procrustes iterations of a run through its progress reports.
struct IterationCounter
{
    int iterations = 0;
    bool optimum = false;
};

bool CountText(const char* text, void* user)
{
    static_cast<IterationCounter*>(user)->optimum = std::string(text) == "Computing alignment optimum...";
    return true;
}

bool CountStep(int step, int total, void* user)
{
    auto* counter = static_cast<IterationCounter*>(user);
    if (counter->optimum && total == 10 && step < 10)
        counter->iterations = step + 1;
    return true;
}

void RunAlignment(benchmark::State& state, int threads)
{
    Scene scene;
    MakeScene(scene, 100, 1000);
    std::vector<CMesh> meshes;
    CSimplePointSet reference;
    for (auto _ : state)
    {
        IterationCounter counter;
        CProgressManager progress;
        progress.SetMessageCallback(CountText, &counter);
        progress.SetProgressCallback(CountStep, &counter);
        CAlignmentOptions options;
        options.threadCount = threads;
        auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        if (!AlignPointSets(scene.specimens, scene.weights, scene.sets, meshes, reference, progress, nullptr,
                            nullptr, false, 0, options))
            state.SkipWithError("alignment failed");
        const double run = threads == 1 ? ThreadSeconds() - cpuStart : Seconds(start);
        state.counters["run_s"] = run;
        state.counters["iterations"] = counter.iterations;
        if (threads == 1)
        {
            const double directStart = ThreadSeconds();
            DirectCalls(scene, counter.iterations);
            const double direct = ThreadSeconds() - directStart;
            state.counters["direct_s"] = direct;
            state.counters["added_pct"] = 100.0 * (run - direct) / direct;
        }
        else
        {
            std::vector<CMesh> single;
            CSimplePointSet singleReference;
            options.threadCount = 1;
            start = std::chrono::steady_clock::now();
            AlignPointSets(scene.specimens, scene.weights, scene.sets, single, singleReference,
                           CProgressManager(), nullptr, nullptr, false, 0, options);
            const double one = Seconds(start);
            state.counters["one_thread_s"] = one;
            state.counters["speedup"] = one / run;
            bool identical = single.size() == meshes.size();
            for (std::size_t k = 0; identical && k < single.size(); ++k)
                for (int v = 0; identical && v < single[k].GetVertexCount(); ++v)
                    identical = single[k].GetVertex(v) == meshes[k].GetVertex(v);
            state.counters["identical"] = identical ? 1 : 0;
        }
    }
}

void BM_AlignPointSets_OneThread(benchmark::State& state)
{
    RunAlignment(state, 1);
}

void BM_AlignPointSets_AllCores(benchmark::State& state)
{
    RunAlignment(state, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

void BM_AlignToWeightedAverage(benchmark::State& state)
{
    Scene scene;
    MakeScene(scene, 20, 10000);
    for (auto _ : state)
    {
        CLandmarkPointSets sets = scene.sets;
        auto start = std::chrono::steady_clock::now();
        if (!AlignToWeightedAverage(scene.specimens, scene.weights, sets, nullptr))
            state.SkipWithError("alignment failed");
        const double run = Seconds(start);
        // Its Horn fits alone: every specimen onto the same target, as often as one pass of ten iterations
        // and the final fits take.
        start = std::chrono::steady_clock::now();
        CHornAlignment fit;
        for (int round = 0; round < 12; ++round)
            for (const CSpecimenPoints& points : scene.sets.PointSets)
                fit.Compute(points.Points, scene.sets.PointSets[0].Points);
        const double fits = Seconds(start);
        state.counters["run_s"] = run;
        state.counters["horn_fits_s"] = fits;
    }
}

void BM_SplineFit(benchmark::State& state)
{
    Scene scene;
    MakeScene(scene, 2, static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        CThinPlateSpline spline;
        const auto start = std::chrono::steady_clock::now();
        if (!spline.Compute(scene.sets.PointSets[1].Points, scene.sets.PointSets[0].Points))
            state.SkipWithError("fit failed");
        state.counters["fit_s"] = Seconds(start);
    }
}

} // namespace

BENCHMARK(BM_AlignPointSets_OneThread)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AlignPointSets_AllCores)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AlignToWeightedAverage)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SplineFit)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    gsl_set_error_handler_off();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
