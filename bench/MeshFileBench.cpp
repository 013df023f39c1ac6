// Binary PLY reading and writing of coloured meshes of about 100,000, 1 million and 4.5 million triangles:
// our reader and writer against OpenMesh's on the same file in the same run. Reading means: file to a mesh
// ready for use (ours runs the mesh update: bounds, vertex normals, render buffers; OpenMesh builds its
// half-edge connectivity); freeing the mesh afterwards is not timed for either. Reads are timed as the
// program makes them, one after another with the allocator keeping what the last one freed. Reading
// reports the time per triangle ("per_triangle", seconds) and, from one untimed read before the timed
// ones, the resident memory before it ("before_MB") and the peak during it less that ("working_MB").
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

// Destroys a mesh outside the timed region: the benchmarks time reading, not freeing.
template <typename Mesh> void FreeUntimed(benchmark::State& state, std::unique_ptr<Mesh>& mesh)
{
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
}

// The memory counters of one untimed read (read makes a mesh, which is freed after the peak is taken),
// measured from a heap that has given back what it held, so that the peak counts the read's own working
// set. The read also brings the heap to the state the timed reads that follow it run in.
template <typename Read> void MeasureMemory(benchmark::State& state, Read read)
{
    ProcessMemory::ResetPeak();
    const double before = ProcessMemory::ResidentMegabytes();
    auto mesh = read();
    state.counters["before_MB"] = before;
    state.counters["working_MB"] = ProcessMemory::PeakMegabytes() - before;
}

std::unique_ptr<CMesh> ReadOurs(benchmark::State& state, const CFixture& fixture)
{
    auto mesh = std::make_unique<CMesh>();
    std::string error;
    if (!CPlyFile().Load(fixture.path, *mesh, CProgressManager(), error))
        state.SkipWithError(error.c_str());
    return mesh;
}

std::unique_ptr<OpenMeshTriangles> ReadOpenMesh(benchmark::State& state, const CFixture& fixture)
{
    auto mesh = std::make_unique<OpenMeshTriangles>();
    mesh->request_vertex_colors();
    OpenMeshOptions options = OpenMeshOptions::VertexColor;
    if (!OpenMesh::IO::read_mesh(*mesh, fixture.path, options))
        state.SkipWithError("OpenMesh could not read the file");
    return mesh;
}

void ReadPlyOurs(benchmark::State& state)
{
    const CFixture& fixture = Fixture(state);
    MeasureMemory(state, [&] { return ReadOurs(state, fixture); });
    for (auto _ : state)
    {
        auto mesh = ReadOurs(state, fixture);
        benchmark::DoNotOptimize(mesh->GetTriangleCount());
        FreeUntimed(state, mesh);
    }
    Report(state, fixture, fixture.fileBytes);
}

void ReadPlyOpenMesh(benchmark::State& state)
{
    const CFixture& fixture = Fixture(state);
    MeasureMemory(state, [&] { return ReadOpenMesh(state, fixture); });
    for (auto _ : state)
    {
        auto mesh = ReadOpenMesh(state, fixture);
        benchmark::DoNotOptimize(mesh->n_faces());
        FreeUntimed(state, mesh);
    }
    Report(state, fixture, fixture.fileBytes);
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

// The CPU column of the reads is the whole process's (every thread's) time, which a busy machine
// inflates less than the real time.
BENCHMARK(ReadPlyOurs)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(ReadPlyOpenMesh)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(WritePlyOurs)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WritePlyOpenMesh)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program keeps freed memory for its next loads (Platform::KeepFreedMemory at start-up); the
// benchmark runs under the same setting, for both readers.
const bool kHeapKept = (Platform::KeepFreedMemory(), true);

BENCHMARK_MAIN();
