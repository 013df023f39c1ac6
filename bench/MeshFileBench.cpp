// Binary PLY reading and writing of coloured meshes of about 100,000, 1 million and 4.5 million triangles:
// our reader and writer against OpenMesh's on the same file in the same run. Reading means: file to a mesh
// ready for use (ours runs the mesh update: bounds, vertex normals, render buffers; OpenMesh builds its
// half-edge connectivity); freeing the mesh afterwards is not timed for either. Reading reports the time
// per triangle ("per_triangle", seconds), the resident memory before it ("before_MB") and the peak during
// it less that ("working_MB").
// Run: build/bench/MeshFileBench [--benchmark_filter=/100000] [--benchmark_repetitions=3]

// gcc's maybe-uninitialised analysis trips over OpenMesh's property containers when they are instantiated.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "bench/ProcessMemory.h"
#include "platform/KeepFreedMemory.h"
#include "tests/toolbox/MeshGenerator.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{

using OpenMeshTriangles = OpenMesh::TriMesh_ArrayKernelT<>;
using OpenMeshOptions = OpenMesh::IO::Options;

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("tessorel-meshfilebench-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// The benchmark mesh for the argument (the approximate triangle count: a sphere of n rings of n segments
// has about 2 n^2), written once by our writer to the file every read benchmark of that size reads. The
// last one made is kept.
struct CFixture
{
    CMesh mesh;
    std::string path = TempPath("input.ply");
    std::int64_t fileBytes = 0;

    explicit CFixture(std::int64_t triangles)
    {
        int rings = 2;
        while (2LL * (rings + 1) * (rings + 1) <= triangles)
            ++rings;
        MeshGenerator::ToMesh(MeshGenerator::MakeSphere(rings, rings, 1.0f), mesh);
        std::string error;
        if (!CPlyFile().Save(path, mesh, CProgressManager(), error))
            std::fprintf(stderr, "%s\n", error.c_str());
        fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    }
    ~CFixture() { std::remove(path.c_str()); }
};

CFixture& Fixture(const benchmark::State& state)
{
    static std::unique_ptr<CFixture> fixture;
    static std::int64_t made = -1;
    if (made != state.range(0))
    {
        fixture.reset();
        fixture = std::make_unique<CFixture>(state.range(0));
        made = state.range(0);
    }
    return *fixture;
}

void Report(benchmark::State& state, const CFixture& fixture, std::int64_t bytes)
{
    const std::int64_t triangles = fixture.mesh.GetTriangleCount();
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["per_triangle"] =
        benchmark::Counter(static_cast<double>(triangles),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Memory counters of a read loop: before is the resident size before it, the peak is read after it.
void ReportMemory(benchmark::State& state, double before)
{
    state.counters["before_MB"] = before;
    state.counters["working_MB"] = ProcessMemory::PeakMegabytes() - before;
}

// Destroys a mesh outside the timed region: the benchmarks time reading, not freeing.
template <typename Mesh> void FreeUntimed(benchmark::State& state, std::unique_ptr<Mesh>& mesh)
{
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
}

void ReadPlyOurs(benchmark::State& state)
{
    CFixture& fixture = Fixture(state);
    ProcessMemory::ResetPeak();
    const double before = ProcessMemory::ResidentMegabytes();
    for (auto _ : state)
    {
        auto mesh = std::make_unique<CMesh>();
        std::string error;
        if (!CPlyFile().Load(fixture.path, *mesh, CProgressManager(), error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(mesh->GetTriangleCount());
        FreeUntimed(state, mesh);
    }
    Report(state, fixture, fixture.fileBytes);
    ReportMemory(state, before);
}

void ReadPlyOpenMesh(benchmark::State& state)
{
    CFixture& fixture = Fixture(state);
    ProcessMemory::ResetPeak();
    const double before = ProcessMemory::ResidentMegabytes();
    for (auto _ : state)
    {
        auto mesh = std::make_unique<OpenMeshTriangles>();
        mesh->request_vertex_colors();
        OpenMeshOptions options = OpenMeshOptions::VertexColor;
        if (!OpenMesh::IO::read_mesh(*mesh, fixture.path, options))
            state.SkipWithError("OpenMesh could not read the file");
        benchmark::DoNotOptimize(mesh->n_faces());
        FreeUntimed(state, mesh);
    }
    Report(state, fixture, fixture.fileBytes);
    ReportMemory(state, before);
}

void WritePlyOurs(benchmark::State& state)
{
    CFixture& fixture = Fixture(state);
    const std::string path = TempPath("ours.ply");
    for (auto _ : state)
    {
        std::string error;
        if (!CPlyFile().Save(path, fixture.mesh, CProgressManager(), error))
            state.SkipWithError(error.c_str());
    }
    Report(state, fixture, static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}

void WritePlyOpenMesh(benchmark::State& state)
{
    CFixture& fixture = Fixture(state);
    OpenMeshTriangles mesh;
    mesh.request_vertex_colors();
    OpenMeshOptions options = OpenMeshOptions::VertexColor;
    OpenMesh::IO::read_mesh(mesh, fixture.path, options);
    const std::string path = TempPath("openmesh.ply");
    for (auto _ : state)
    {
        if (!OpenMesh::IO::write_mesh(
                mesh, path, OpenMeshOptions(OpenMeshOptions::Binary | OpenMeshOptions::VertexColor)))
            state.SkipWithError("OpenMesh could not write the file");
    }
    Report(state, fixture, static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}

// Approximate triangle counts.
void Sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(100000)->Arg(1000000)->Arg(4500000);
}

} // namespace

BENCHMARK(ReadPlyOurs)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadPlyOpenMesh)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WritePlyOurs)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WritePlyOpenMesh)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program keeps freed memory for its next loads (Platform::KeepFreedMemory at start-up); the
// benchmark runs under the same setting, for both readers.
int main(int argc, char** argv)
{
    Platform::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
