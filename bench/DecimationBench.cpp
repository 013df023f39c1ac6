// Decimation of bumpy spheres of about 100,000, 1 million and 4.5 million triangles to a tenth: our
// quadric decimation against OpenMesh's quadric decimater on the same mesh in the same run. Each benchmark
// reports its time and, as counters, the mean and the worst ("hausdorff") two-sided distance between its
// result and the input by sampling (the sphere's radius is about 1), the resident memory before the run
// ("before_MB") and the run's own working set ("working_MB": the peak during the run less the memory
// before it; for OpenMesh this includes its copy of the mesh, for us the working copy and the result).
// Building the input and the conversions back are not timed.
// Run: build/bench/DecimationBench [--benchmark_filter=/100000] (the 4.5-million runs need several GB)
#include "bench/ProcessMemory.h"
#include "tests/toolbox/NoisySphere.h"
#include "tests/toolbox/SampledHausdorff.h"
#include "toolbox/CMesh.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using OpenMeshTriangles = OpenMesh::TriMesh_ArrayKernelT<>;

constexpr float kBumpAmplitude = 0.05f;
constexpr int kTargetDivisor = 10;

// The sphere of 20 f^2 triangles for the benchmark argument (the approximate triangle count); the last one
// made is kept, so that a run at one size holds one input.
const CMesh& Input(benchmark::State& state)
{
    static std::unique_ptr<CMesh> mesh;
    static std::int64_t made = -1;
    const std::int64_t triangles = state.range(0);
    if (made != triangles)
    {
        mesh.reset();
        int frequency = 1;
        while (20LL * (frequency + 1) * (frequency + 1) <= triangles)
            ++frequency;
        mesh = std::make_unique<CMesh>(NoisySphere::Make(frequency, kBumpAmplitude));
        made = triangles;
    }
    return *mesh;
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

void ToOpenMesh(const CMesh& mesh, OpenMeshTriangles& out)
{
    std::vector<OpenMeshTriangles::VertexHandle> handles;
    handles.reserve(static_cast<std::size_t>(mesh.GetVertexCount()));
    for (const Toolbox::CPoint<float>& p : mesh.GetVertices())
        handles.push_back(out.add_vertex(OpenMeshTriangles::Point(p.x, p.y, p.z)));
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& triangle = mesh.GetTriangle(t);
        out.add_face(handles[triangle.GetVertex(0)], handles[triangle.GetVertex(1)],
                     handles[triangle.GetVertex(2)]);
    }
}

CMesh FromOpenMesh(const OpenMeshTriangles& mesh)
{
    CMesh out;
    out.Allocate(static_cast<int>(mesh.n_vertices()), static_cast<int>(mesh.n_faces()));
    for (const auto vertex : mesh.vertices())
    {
        const auto& p = mesh.point(vertex);
        out.GetVertex(vertex.idx()) = Toolbox::CPoint<float>(p[0], p[1], p[2]);
    }
    int t = 0;
    for (const auto face : mesh.faces())
    {
        int c = 0;
        for (const auto vertex : mesh.fv_range(face))
            out.GetTriangle(t).SetCorner(c++, &out.GetKnot(vertex.idx()));
        ++t;
    }
    return out;
}

void BM_OurDecimation(benchmark::State& state)
{
    const CMesh& input = Input(state);
    const int target = input.GetTriangleCount() / kTargetDivisor;
    CMesh result;
    ProcessMemory::ResetPeak();
    const double before = ProcessMemory::ResidentMegabytes();
    for (auto _ : state)
        result.DecimateFrom(input, target, CProgressManager());
    const double peak = ProcessMemory::PeakMegabytes();
    ReportResult(state, input, result, before, peak);
}

void BM_OpenMeshQuadricDecimater(benchmark::State& state)
{
    const CMesh& input = Input(state);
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

// Approximate input triangle counts.
void Sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(100000)->Arg(1000000)->Arg(4500000);
}

} // namespace

BENCHMARK(BM_OurDecimation)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenMeshQuadricDecimater)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
