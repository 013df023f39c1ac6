// Binary PLY reading and writing of a coloured mesh of 2 million triangles: our reader and writer against
// OpenMesh's on the same file in the same run. Reading means: file to a mesh ready for use (ours runs the
// mesh update: bounds, vertex normals, render buffers; OpenMesh builds its half-edge connectivity); freeing
// the mesh afterwards is not timed for either.
// Run: build/bench/MeshFileBench [--benchmark_repetitions=3]

// gcc's maybe-uninitialised analysis trips over OpenMesh's property containers when they are instantiated.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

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

// 1000 rings of 1000 segments: 1,000,002 vertices and 2,000,000 triangles.
constexpr int kRings = 1000;
constexpr int kSegments = 1000;

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("tessorel-meshfilebench-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// The benchmark mesh, written once by our writer to the file every read benchmark reads.
struct CFixture
{
    CMesh mesh;
    std::string path = TempPath("input.ply");
    std::int64_t fileBytes = 0;

    CFixture()
    {
        MeshGenerator::ToMesh(MeshGenerator::MakeSphere(kRings, kSegments, 1.0f), mesh);
        std::string error;
        if (!CPlyFile().Save(path, mesh, CProgressManager(), error))
            std::fprintf(stderr, "%s\n", error.c_str());
        fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    }
    ~CFixture() { std::remove(path.c_str()); }
};

CFixture& Fixture()
{
    static CFixture fixture;
    return fixture;
}

void Report(benchmark::State& state, std::int64_t bytes)
{
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * Fixture().mesh.GetTriangleCount());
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
    CFixture& fixture = Fixture();
    for (auto _ : state)
    {
        auto mesh = std::make_unique<CMesh>();
        std::string error;
        if (!CPlyFile().Load(fixture.path, *mesh, CProgressManager(), error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(mesh->GetTriangleCount());
        FreeUntimed(state, mesh);
    }
    Report(state, fixture.fileBytes);
}

void ReadPlyOpenMesh(benchmark::State& state)
{
    CFixture& fixture = Fixture();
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
    Report(state, fixture.fileBytes);
}

void WritePlyOurs(benchmark::State& state)
{
    CFixture& fixture = Fixture();
    const std::string path = TempPath("ours.ply");
    for (auto _ : state)
    {
        std::string error;
        if (!CPlyFile().Save(path, fixture.mesh, CProgressManager(), error))
            state.SkipWithError(error.c_str());
    }
    Report(state, static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}

void WritePlyOpenMesh(benchmark::State& state)
{
    CFixture& fixture = Fixture();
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
    Report(state, static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(ReadPlyOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadPlyOpenMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WritePlyOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WritePlyOpenMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
