// Loading a model of 1,000,000 triangles into a specimen (what Load into A does on its worker: payload
// uncompressed from the project, PLY parsed, principal frame, search structures of mesh and low-resolution
// mesh), against reading the same PLY file as the mesh document does (file read, PLY parsed, principal
// frame). The parts of the load are timed alone as well, to show where the time goes. The drawing of the
// first frame is not part of these figures.
//
// The project and the file are generated once into a temporary folder, which is removed at the end.

#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CModelDatabase.h"
#include "project/LoadIntoMeshData.h"

#include "toolbox/CFile.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/ComputePrincipalAxes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
constexpr int kColumns = 708; // 708 x 708 vertices: 1,000,000 triangles and a few more
constexpr int kRows = 708;

// A wavy grid as binary PLY.
std::string GridPly()
{
    const int vertices = kColumns * kRows;
    const int faces = 2 * (kColumns - 1) * (kRows - 1);
    std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
                      "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                      std::to_string(faces) + "\nproperty list uchar int vertex_indices\nend_header\n";
    const auto put = [&](const void* data, std::size_t n) { ply.append(static_cast<const char*>(data), n); };
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            const float v[3] = {static_cast<float>(c), static_cast<float>(r),
                                5.0f * std::sin(0.05f * static_cast<float>(c)) *
                                    std::cos(0.07f * static_cast<float>(r))};
            put(v, sizeof v);
        }
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c)
        {
            const int a = r * kColumns + c;
            const int quad[2][3] = {{a, a + 1, a + kColumns + 1}, {a, a + kColumns + 1, a + kColumns}};
            for (const auto& t : quad)
            {
                const unsigned char three = 3;
                put(&three, 1);
                put(t, sizeof t);
            }
        }
    return ply;
}

struct CFixture
{
    CFixture()
    {
        folder = std::filesystem::temp_directory_path() / "tessorel-load-bench";
        std::filesystem::create_directories(folder);
        const std::string ply = GridPly();
        plyPath = (folder / "grid.ply").string();
        std::ofstream(plyPath, std::ios::binary).write(ply.data(), static_cast<std::streamsize>(ply.size()));
        projectPath = (folder / "grid.tess").string();
        CModelDatabase::CreateNewFile("bench", projectPath);
        database.Open(projectPath);
        Toolbox::CMemoryFile mesh;
        mesh.WriteCharArray(ply.data(), static_cast<unsigned>(ply.size()));
        Toolbox::CMemoryFile landmarks;
        CImportQuestions questions;
        database.ImportModel(mesh, landmarks, "grid", ".ply", 0, questions, model);
    }
    ~CFixture()
    {
        database.Close();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::string plyPath;
    std::string projectPath;
    CModelDatabase database;
    int model = 0;
};

CFixture& Fixture()
{
    static CFixture fixture;
    return fixture;
}

void BM_LoadIntoPane(benchmark::State& state)
{
    CFixture& f = Fixture();
    for (auto _ : state)
    {
        CMeshBlend::CMeshData target;
        const CLoadResult result = LoadIntoMeshData(f.database, f.model, target, CProgressManager());
        if (!result.loaded)
            state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(target.GetMesh().GetVertexCount());
    }
}

void BM_OpenAsMeshDocument(benchmark::State& state)
{
    CFixture& f = Fixture();
    for (auto _ : state)
    {
        Toolbox::CFile file;
        file.Open(f.plyPath, Toolbox::CGenericFile::kAccessRead);
        CMesh mesh;
        std::string error;
        if (!CPlyFile::ReadMesh(file, mesh, true, CProgressManager(), error))
            state.SkipWithError(error.c_str());
        Toolbox::CPoint<float> centre;
        Toolbox::CVector<float> axes[3];
        std::array<float, 6> extents{};
        std::vector<Toolbox::CPoint<float>> points(static_cast<std::size_t>(mesh.GetVertexCount()));
        for (int i = 0; i < mesh.GetVertexCount(); ++i)
            points[static_cast<std::size_t>(i)] = mesh.GetVertex(i);
        ComputePrincipalAxes(points, centre, axes[0], axes[1], axes[2], extents);
        benchmark::DoNotOptimize(extents);
    }
}

// The parts of the load: payload out of the project, PLY parse, search structure.
void BM_PartPayload(benchmark::State& state)
{
    CFixture& f = Fixture();
    for (auto _ : state)
    {
        Toolbox::CMemoryFile payload;
        f.database.GetFileData(f.model, payload);
        benchmark::DoNotOptimize(payload.GetSize());
    }
}

void BM_PartParse(benchmark::State& state)
{
    CFixture& f = Fixture();
    Toolbox::CMemoryFile payload;
    f.database.GetFileData(f.model, payload);
    for (auto _ : state)
    {
        payload.Seek(0, Toolbox::CGenericFile::kSeekSet);
        CMesh mesh;
        std::string error;
        CPlyFile::ReadMesh(payload, mesh, false, CProgressManager(), error);
        benchmark::DoNotOptimize(mesh.GetVertexCount());
    }
}

// The same parse into a specimen's mesh, whose update also computes smooth normals and curvature.
void BM_PartParseSpecimenMesh(benchmark::State& state)
{
    CFixture& f = Fixture();
    Toolbox::CMemoryFile payload;
    f.database.GetFileData(f.model, payload);
    for (auto _ : state)
    {
        payload.Seek(0, Toolbox::CGenericFile::kSeekSet);
        CMeshBlend::CMeshData specimen;
        std::string error;
        CPlyFile::ReadMesh(payload, specimen.GetMesh(), false, CProgressManager(), error);
        benchmark::DoNotOptimize(specimen.GetMesh().GetVertexCount());
    }
}

void BM_PartSearch(benchmark::State& state)
{
    CFixture& f = Fixture();
    Toolbox::CMemoryFile payload;
    f.database.GetFileData(f.model, payload);
    CMesh mesh;
    std::string error;
    CPlyFile::ReadMesh(payload, mesh, false, CProgressManager(), error);
    for (auto _ : state)
    {
        CMeshSearch search;
        search.Build(mesh);
        benchmark::DoNotOptimize(search.GetMesh());
    }
}

BENCHMARK(BM_LoadIntoPane)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenAsMeshDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartPayload)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartParseSpecimenMesh)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartSearch)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
