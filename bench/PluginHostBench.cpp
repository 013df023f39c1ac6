// Benchmarks of the plug-in host, each beside its reference in the same run: a 1,000,000-triangle mesh
// into a plug-in MESH and back (back into a CMesh, as pane C takes it, fresh or one that holds the last
// result, without the mesh update so that the normals are set apart, the update timed alone; and back into
// the decoded mesh data that storing a result writes) against copying the same bytes with memcpy both
// ways and one way, and AddResultToProject of that MESH against CModelDatabase::ImportModel of the same mesh
// as PLY bytes. The vertex normals of the update, by slices of triangles, beside the former way through each
// vertex's triangle list, and the first build of those lists that a reader of the knots pays.

#include "landmarks/CLandmarkData.h"
#include "platform/KeepFreedMemory.h"
#include "pluginhost/CPluginOperationHelperV3.h"
#include "pluginhost/PluginHostRecords.h"
#include "project/CImportQuestions.h"
#include "project/CModelDatabase.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/ForEachSlice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kSide = 708; // 2 * 707 * 707 = 999,698 triangles

// A gently curved grid, coloured, with its normals computed.
const CMesh& GridMesh()
{
    static CMesh mesh = []
    {
        CMesh grid;
        grid.Allocate(kSide * kSide, 2 * (kSide - 1) * (kSide - 1));
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i)
            {
                const float x = static_cast<float>(i) / kSide;
                const float y = static_cast<float>(j) / kSide;
                grid.GetVertex(j * kSide + i) =
                    Toolbox::CPoint<float>(x, y, 0.1f * std::sin(6 * x) * std::cos(5 * y));
                std::uint8_t* colour = grid.GetVertexColor(j * kSide + i);
                colour[0] = static_cast<std::uint8_t>(i);
                colour[1] = static_cast<std::uint8_t>(j);
                colour[2] = 128;
            }
        int t = 0;
        for (int j = 0; j + 1 < kSide; ++j)
            for (int i = 0; i + 1 < kSide; ++i)
            {
                const int a = j * kSide + i;
                const int corners[2][3] = {{a, a + 1, a + kSide + 1}, {a, a + kSide + 1, a + kSide}};
                for (const auto& triangle : corners)
                {
                    for (int c = 0; c < 3; ++c)
                        grid.GetTriangle(t).SetCorner(c, &grid.GetKnot(triangle[c]));
                    ++t;
                }
            }
        grid.Update(CProgressManager());
        return grid;
    }();
    return mesh;
}

std::size_t RecordBytes(const CMesh& mesh)
{
    return static_cast<std::size_t>(mesh.GetVertexCount()) * sizeof(TessorelPlugin::MESHPOINT) +
           static_cast<std::size_t>(mesh.GetTriangleCount()) * sizeof(TessorelPlugin::TRIANGLE);
}

void BM_MeshToRecord(benchmark::State& state)
{
    const CMesh& mesh = GridMesh();
    for (auto _ : state)
    {
        TessorelPlugin::MESH record;
        PluginHostRecords::FillPluginMesh(mesh, "grid", 1, record);
        benchmark::DoNotOptimize(record.points.data);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RecordBytes(mesh)));
}

void BM_RecordToMesh(benchmark::State& state)
{
    TessorelPlugin::MESH record;
    PluginHostRecords::FillPluginMesh(GridMesh(), "grid", 1, record);
    for (auto _ : state)
    {
        CMesh mesh(0);
        benchmark::DoNotOptimize(PluginHostRecords::ConvertPluginMesh(record, mesh, false));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RecordBytes(GridMesh())));
}

// The same into one mesh that holds the previous result, as a reader that replaces a mesh's content does.
void BM_RecordToExistingMesh(benchmark::State& state)
{
    TessorelPlugin::MESH record;
    PluginHostRecords::FillPluginMesh(GridMesh(), "grid", 1, record);
    CMesh mesh(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(PluginHostRecords::ConvertPluginMesh(record, mesh, false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RecordBytes(GridMesh())));
}

// The way back that storing a result takes: into decoded mesh data, which the PLY writer takes directly.
void BM_RecordToData(benchmark::State& state)
{
    TessorelPlugin::MESH record;
    PluginHostRecords::FillPluginMesh(GridMesh(), "grid", 1, record);
    for (auto _ : state)
    {
        CMeshFileData data;
        benchmark::DoNotOptimize(PluginHostRecords::ConvertPluginMesh(record, data));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RecordBytes(GridMesh())));
}

// Both ways: into the record and back into a mesh.
void BM_RoundTrip(benchmark::State& state)
{
    const CMesh& source = GridMesh();
    for (auto _ : state)
    {
        TessorelPlugin::MESH record;
        PluginHostRecords::FillPluginMesh(source, "grid", 1, record);
        CMesh mesh(0);
        benchmark::DoNotOptimize(PluginHostRecords::ConvertPluginMesh(record, mesh, false));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RecordBytes(source)));
}

// Both ways with the way back that storing a result takes: into the record and back into decoded data.
void BM_RoundTripToData(benchmark::State& state)
{
    const CMesh& source = GridMesh();
    for (auto _ : state)
    {
        TessorelPlugin::MESH record;
        PluginHostRecords::FillPluginMesh(source, "grid", 1, record);
        CMeshFileData data;
        benchmark::DoNotOptimize(PluginHostRecords::ConvertPluginMesh(record, data));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RecordBytes(source)));
}

// The update that the conversion back ends with (normals, bounds, render buffers), alone.
void BM_MeshUpdateAlone(benchmark::State& state)
{
    CMesh mesh = GridMesh();
    for (auto _ : state)
    {
        mesh.SetUpdateFlags(CMesh::kUpdateVertexNormals | CMesh::kUpdateBounds | CMesh::kUpdateRenderBuffers);
        mesh.Update(CProgressManager());
    }
}

// The vertex normals alone, as the update computes them (by slices of triangles, no lists).
void BM_VertexNormals(benchmark::State& state)
{
    CMesh mesh = GridMesh();
    for (auto _ : state)
        mesh.ComputeVertexNormals();
    benchmark::DoNotOptimize(mesh.GetVertexNormal(0));
}

// The former way, the reference of the one above: each vertex sums the face normals of its triangle list,
// vertices split over the cores (the lists already built, as they were by every mesh).
void BM_VertexNormalsThroughLists(benchmark::State& state)
{
    CMesh mesh = GridMesh();
    mesh.GetKnot(0);
    for (auto _ : state)
        ForEachSlice(static_cast<std::size_t>(mesh.GetVertexCount()), 4096,
                     [&mesh](std::size_t first, std::size_t last)
                     {
                         for (std::size_t i = first; i < last; ++i)
                         {
                             const int v = static_cast<int>(i);
                             mesh.ComputeVertexNormal(v, mesh.GetVertexNormal(v));
                         }
                     });
    benchmark::DoNotOptimize(mesh.GetVertexNormal(0));
}

// What the first reader of the knots of a converted mesh pays: the lists built from the triangles.
void BM_KnotListsFirstBuild(benchmark::State& state)
{
    TessorelPlugin::MESH record;
    PluginHostRecords::FillPluginMesh(GridMesh(), "grid", 1, record);
    CMesh mesh(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        PluginHostRecords::ConvertPluginMesh(record, mesh, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(mesh.GetKnot(0).GetTriangleCount());
    }
}

// The reference: the record's bytes copied once each way.
void BM_MemcpyReference(benchmark::State& state)
{
    const std::size_t bytes = RecordBytes(GridMesh());
    std::vector<char> source(bytes, 1);
    std::vector<char> target(bytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), bytes);
        std::memcpy(source.data(), target.data(), bytes);
        benchmark::DoNotOptimize(source.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The reference of a conversion one way: the record's bytes copied once.
void BM_MemcpyOneWay(benchmark::State& state)
{
    const std::size_t bytes = RecordBytes(GridMesh());
    std::vector<char> source(bytes, 1);
    std::vector<char> target(bytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

struct CProject
{
    fs::path folder;
    CModelDatabase database;

    CProject()
    {
        folder = fs::temp_directory_path() / ("tessorel-pluginhost-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const std::string path = (folder / "bench.tess").string();
        CModelDatabase::CreateNewFile("bench", path);
        database.Open(path);
    }
    ~CProject()
    {
        database.Close();
        fs::remove_all(folder);
    }
};

void BM_AddResultToProject(benchmark::State& state)
{
    TessorelPlugin::MESH record;
    PluginHostRecords::FillPluginMesh(GridMesh(), "grid", 1, record);
    const TessorelPlugin::String name("result");
    CProject project;
    for (auto _ : state)
    {
        CPluginOperationHelperV3 host;
        host.database = &project.database;
        if (!host.AddResultToProject(&record, nullptr, &name))
            state.SkipWithError("AddResultToProject failed");
    }
}

void BM_ImportModelReference(benchmark::State& state)
{
    CProject project;
    for (auto _ : state)
    {
        // What the host hands to the database: the mesh as PLY bytes and empty landmark data.
        Toolbox::CMemoryFile mesh;
        Toolbox::CMemoryFile landmarks;
        std::string error;
        CPlyFile::Write(mesh, GridMesh(), true, CProgressManager(), error);
        CLandmarkData().Write(landmarks);
        CImportQuestions questions;
        int id = 0;
        if (!project.database.ImportModel(mesh, landmarks, "result", ".ply", 0, questions, id))
            state.SkipWithError("ImportModel failed");
    }
}
} // namespace

// The CPU column of the conversions is the whole process's (every thread's) time, which a busy machine
// inflates less than the real time.
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MemcpyOneWay)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MeshToRecord)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RecordToMesh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RecordToExistingMesh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordToData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTripToData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshUpdateAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertexNormals)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_VertexNormalsThroughLists)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_KnotListsFirstBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportModelReference)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddResultToProject)->Unit(benchmark::kMillisecond)->Iterations(5);

// The program keeps freed memory for its next allocations (Platform::KeepFreedMemory at start-up); the
// benchmark runs under the same setting, references included.
const bool kHeapKept = (Platform::KeepFreedMemory(), true);

BENCHMARK_MAIN();
