// Mesh blobs against raw file transfers of the same bytes: a blob of 200 meshes of 100,000 triangles
// (51,051 coloured vertices each) with a step record of 30 landmark points, written and read through the
// container beside fwrite and fread of the same bytes; reading is also timed as mesh construction alone
// (the same items parsed from memory), so that the container's own share is read-whole minus
// construction, to be compared with the raw read.
//
// The files go to a temporary folder, removed at the end.

#include "blobs/CMeshBlob.h"

#include "platform/KeepFreedMemory.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

constexpr int kMeshes = 200;

// Freed memory stays in the heap between meshes in every benchmark here, as in the program, so that no
// timing is dominated by the system zeroing fresh pages for each mesh (which depends on the allocator's
// history, not on the code).
const bool kHeapKept = (Platform::KeepFreedMemory(), true);

// A grid of 51 x 1001 vertices and 100,000 triangles with colours and a little relief.
CMesh MakeGrid()
{
    constexpr int kColumns = 51;
    constexpr int kRows = 1001;
    CMesh mesh;
    mesh.Allocate(kColumns * kRows, 100000);
    for (int r = 0; r < kRows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
        {
            const int i = r * kColumns + c;
            mesh.GetVertex(i) = Toolbox::CPoint<float>(float(c), float(r), float((i * 7919) % 101) * 0.01f);
            mesh.GetVertexNormal(i) = Toolbox::CVector<float>(0, 0, 1);
            mesh.GetVertexColor(i)[0] = std::uint8_t(i);
        }
    }
    int t = 0;
    for (int r = 0; r + 1 < kRows && t < 100000; ++r)
    {
        for (int c = 0; c + 1 < kColumns && t < 100000; ++c)
        {
            const int a = r * kColumns + c;
            const int corners[2][3] = {{a, a + 1, a + kColumns}, {a + 1, a + kColumns + 1, a + kColumns}};
            for (int k = 0; k < 2 && t < 100000; ++k, ++t)
                for (int v = 0; v < 3; ++v)
                    mesh.GetTriangle(t).SetCorner(v, &mesh.GetKnot(corners[k][v]));
        }
    }
    return mesh;
}

struct CFixture
{
    std::filesystem::path folder;
    CMesh mesh = MakeGrid();
    CSimplePointSet points;
    std::vector<unsigned char> item; // the bytes of one stored mesh item

    CFixture()
    {
        folder = std::filesystem::temp_directory_path() / ("tessorel-blobbench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 30; ++i)
            points.AddPoint(Toolbox::CPoint<float>(float(i), 1, 2), false, 0);
        Toolbox::CMemoryFile file;
        file.SetVersion(258);
        CMeshBlob::CMeshItem record(nullptr, &mesh, 0.5f);
        record.Write(file);
        item.assign(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    ~CFixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Path(const char* name) const { return (folder / name).string(); }
};

CFixture& Fixture()
{
    static CFixture fixture;
    return fixture;
}

void WriteBlob()
{
    CFixture& f = Fixture();
    CMeshBlob blob;
    CBlobBase::MissingList missing;
    blob.OpenOrCreate(f.Path("meshes.blob"), kMeshes, 1, &missing);
    for (int s = 0; s < kMeshes; ++s)
    {
        blob.WriteMesh(s, 0, f.mesh, float(s));
        blob.WriteInfo(s, f.points, {1, 2, 3}, 0.5f, {0, 1, 2, 3});
    }
}

void BM_BlobWrite(benchmark::State& state)
{
    for (auto _ : state)
        WriteBlob();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kMeshes * std::int64_t(Fixture().item.size()));
}

void BM_RawWrite(benchmark::State& state)
{
    CFixture& f = Fixture();
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(f.Path("raw.bin").c_str(), "wb");
        for (int s = 0; s < kMeshes; ++s)
            std::fwrite(f.item.data(), 1, f.item.size(), file);
        std::fflush(file);
        std::fclose(file);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kMeshes * std::int64_t(f.item.size()));
}

void BM_BlobRead(benchmark::State& state)
{
    WriteBlob();
    CMeshBlob blob;
    blob.Open(Fixture().Path("meshes.blob"));
    double triangles = 0;
    for (auto _ : state)
    {
        for (int s = 0; s < kMeshes; ++s)
        {
            CMesh mesh;
            float weight = 0;
            if (!blob.ReadMesh(s, 0, mesh, weight) || mesh.GetTriangleCount() != 100000)
                state.SkipWithError("read failed");
            triangles += mesh.GetTriangleCount();
            CSimplePointSet points;
            std::array<float, 3> centroid{};
            float scale = 0;
            std::array<int, 4> frame{};
            blob.ReadInfo(s, points, centroid, scale, frame);
        }
    }
    state.counters["triangles"] = triangles;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kMeshes * std::int64_t(Fixture().item.size()));
}

void BM_RawRead(benchmark::State& state)
{
    CFixture& f = Fixture();
    std::vector<unsigned char> buffer(f.item.size());
    {
        std::FILE* file = std::fopen(f.Path("raw.bin").c_str(), "wb");
        for (int s = 0; s < kMeshes; ++s)
            std::fwrite(f.item.data(), 1, f.item.size(), file);
        std::fclose(file);
    }
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(f.Path("raw.bin").c_str(), "rb");
        for (int s = 0; s < kMeshes; ++s)
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
        std::fclose(file);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kMeshes * std::int64_t(f.item.size()));
}

// The same items parsed and built from memory: what reading costs without the file.
void BM_MeshConstruction(benchmark::State& state)
{
    CFixture& f = Fixture();
    Toolbox::CMemoryFile file;
    file.Assign(f.item.data(), f.item.size());
    file.SetVersion(258);
    for (auto _ : state)
    {
        for (int s = 0; s < kMeshes; ++s)
        {
            file.Seek(0, Toolbox::CGenericFile::kSeekSet);
            CMesh mesh;
            CMeshBlob::CMeshItem record(&mesh, nullptr);
            if (!record.Read(file))
                state.SkipWithError("read failed");
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kMeshes * std::int64_t(f.item.size()));
}

} // namespace

BENCHMARK(BM_BlobWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BlobRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshConstruction)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
