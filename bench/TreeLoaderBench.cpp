// The tree loaders on a generated tree of 50 leaves (98 edges) whose edge blobs hold two steps of a
// 100,000-triangle mesh each, in a tree folder on disk:
// (a) preview loading: attach, lay out, the extent pass, the first shape, then one visit of every edge,
//     beside reading the same meshes (the extent pass's first steps and every edge's two ends) with
//     CMeshBlob::ReadMesh alone;
// (b) playback: one tick (cursor move and load) on a cached edge with the preview loader, and on one edge
//     with the accurate loader (alternating its two steps), beside reading one step's mesh alone.
// Loads run in the foreground so that each iteration ends with its shape in the mesh loader; drawing and
// buffer swaps are not part of these figures.

#include "tests/trees/RecordingPainter.h"
#include "trees/CEvolutionaryTree.h"
#include "trees/CLoaderSettings.h"
#include "trees/CMeshDoubler.h"
#include "trees/CTreeDrawRequest.h"
#include "trees/CTreeLoaderAccurate.h"
#include "trees/CTreeLoaderOwner.h"
#include "trees/CTreeLoaderPreview.h"
#include "blobs/CMeshBlob.h"
#include "trees/gl/CMeshLoader.h"

#include "platform/KeepFreedMemory.h"
#include "project/CBlobInterface.h"
#include "project/CTreeOnDisk.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

constexpr int kLeaves = 50;
// Freed memory stays in the heap between loads, as in the program.
const bool kHeapKept = (Platform::KeepFreedMemory(), true);

// A grid of 51 x 1001 vertices and 100,000 triangles moved along x by shift.
CMesh MakeGrid(float shift)
{
    constexpr int kColumns = 51;
    constexpr int kRows = 1001;
    CMesh mesh;
    mesh.Allocate(kColumns * kRows, 100000);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            const int i = r * kColumns + c;
            mesh.GetVertex(i) =
                Toolbox::CPoint<float>(float(c) + shift, float(r), float((i * 7919) % 101) * 0.01f);
            mesh.GetVertexNormal(i) = Toolbox::CVector<float>(0, 0, 1);
        }
    int t = 0;
    for (int r = 0; r + 1 < kRows && t < 100000; ++r)
        for (int c = 0; c + 1 < kColumns && t < 100000; ++c)
        {
            const int a = r * kColumns + c;
            const int corners[2][3] = {{a, a + 1, a + kColumns}, {a + 1, a + kColumns + 1, a + kColumns}};
            for (int k = 0; k < 2 && t < 100000; ++k, ++t)
                for (int v = 0; v < 3; ++v)
                    mesh.GetTriangle(t).SetCorner(v, &mesh.GetKnot(corners[k][v]));
        }
    return mesh;
}

struct COwner : CTreeLoaderOwner
{
    CLoaderSettings settings;
    void NotifyRedraw() override {}
    CLoaderSettings* GetLoaderSettings() override { return &settings; }
};

// The tree folder, made once: a balanced binary tree of 50 leaves, every branch of length 1.
struct CTreeFolder
{
    std::string folder;
    std::unique_ptr<CMeshBlend::CTreeOnDisk> storage;
    CEvolutionaryTree tree;
    std::vector<std::string> blobNames;

    CTreeFolder()
    {
        folder =
            (std::filesystem::temp_directory_path() / ("tessorel-treebench-" + std::to_string(::getpid())))
                .string() +
            "/";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "bench.tree", std::ios::binary) << TreeText();
        storage = CMeshBlend::CTreeOnDisk::Create(folder, "bench.tree");
        Toolbox::CMemoryFile text;
        storage->ReadStructure(text);
        text.Seek(0, Toolbox::CGenericFile::kSeekSet);
        tree.ReadFile(text);
        CSimplePointSet points;
        for (int i = 0; i < 30; ++i)
            points.AddPoint(Toolbox::CPoint<float>(float(i), 0, 0), false, 0);
        for (const CEvolutionaryTree::CNode& node : tree.GetNodes())
            for (const int child : node.childIds)
            {
                const std::string name =
                    "From" + std::to_string(node.id) + "To" + std::to_string(child) + ".blob";
                auto blob = storage->GetBlob(name);
                CMeshBlend::CBlobInterface::MissingList missing;
                blob->Create(2, 1, missing, true);
                for (int step = 0; step < 2; ++step)
                {
                    blob->WriteMesh(step, 0, MakeGrid(float(child + step)), 1.0f);
                    blob->WriteInfo(step, points, {0, 0, 0}, 1.0f, {0, 1, 2, 3});
                }
                blob->Close();
                blobNames.push_back(name);
            }
    }
    ~CTreeFolder() { std::filesystem::remove_all(folder); }

    // Nodes in file order: node k has children 2k + 1 and 2k + 2 while they exist (99 nodes, 50 leaves).
    static std::string TreeText()
    {
        const int nodes = 2 * kLeaves - 1;
        std::string text = "Version 1\r\n";
        for (int k = 0; k < nodes; ++k)
        {
            const int children = 2 * k + 2 < nodes ? 2 : 0;
            text += "\"N" + std::to_string(k) + "\" \"none.ply\" " + std::to_string(children) + "\r\n";
            for (int c = 1; c <= children; ++c)
                text += "1.000000 \"N" + std::to_string(2 * k + c) + "\"\r\n";
        }
        return text + "\"end\"\r\n";
    }
};

CTreeFolder& Folder()
{
    static CTreeFolder folder;
    return folder;
}

void LayOut(CTreeLoadingInterface& loader, COwner& owner, CMeshLoadingInterface& meshLoader)
{
    CTreeFolder& data = Folder();
    loader.Attach(&owner, &meshLoader, data.storage.get());
    CRecordingPainter painter;
    CTreeDrawRequest request;
    request.bounds = {0, 0, 1200, 900};
    request.tree = &data.tree;
    request.addBlobs = true;
    loader.DrawTree(painter, request);
}

void BM_PreviewLoadingWholeTree(benchmark::State& state)
{
    CTreeFolder& data = Folder();
    for (auto _ : state)
    {
        COwner owner;
        CMeshLoader meshLoader;
        CTreeLoaderPreview loader;
        LayOut(loader, owner, meshLoader);
        CEvolutionaryTree display = data.tree;
        std::array<float, 6> extent{};
        loader.DetermineTreeBounds(&display, extent);
        for (int edge = 0; edge < loader.GetEdgeCount(); ++edge)
        {
            loader.SetCursor(edge, 0.5f);
            loader.LoadMesh(false, false);
        }
        benchmark::DoNotOptimize(meshLoader.GetMesh()->GetVertexCount());
    }
}

void BM_ReadSameMeshesAlone(benchmark::State& state)
{
    CTreeFolder& data = Folder();
    for (auto _ : state)
    {
        // The extent pass reads every first step; the preview reads every edge's two ends.
        for (const int pass : {0, 1})
            for (const std::string& name : data.blobNames)
            {
                CMeshBlob blob;
                blob.Open(data.folder + name);
                CMesh mesh;
                float weight = 0;
                blob.ReadMesh(0, 0, mesh, weight);
                if (pass == 1)
                    blob.ReadMesh(1, 0, mesh, weight);
                benchmark::DoNotOptimize(mesh.GetVertexCount());
            }
    }
}

void BM_PreviewTickOnCachedEdge(benchmark::State& state)
{
    COwner owner;
    CMeshLoader meshLoader;
    CTreeLoaderPreview loader;
    LayOut(loader, owner, meshLoader);
    loader.SetCursor(0, 0);
    loader.LoadMesh(false, false);
    float position = 0;
    for (auto _ : state)
    {
        position = position >= 1 ? 0 : position + 0.025f;
        loader.SetCursor(0, position);
        loader.LoadMesh(false, false);
    }
}

void BM_AccurateTickOnOneEdge(benchmark::State& state)
{
    COwner owner;
    CMeshDoubler meshLoader;
    CTreeLoaderAccurate loader;
    LayOut(loader, owner, meshLoader);
    bool end = false;
    for (auto _ : state)
    {
        // Each tick crosses to the other step, so each one loads.
        end = !end;
        loader.SetCursor(0, end ? 1.0f : 0.0f);
        loader.LoadMesh(false, false);
    }
}

void BM_ReadOneStepAlone(benchmark::State& state)
{
    CTreeFolder& data = Folder();
    CMeshBlob blob;
    blob.Open(data.folder + data.blobNames.front());
    bool end = false;
    for (auto _ : state)
    {
        end = !end;
        CMesh mesh;
        float weight = 0;
        blob.ReadMesh(end ? 1 : 0, -1, mesh, weight);
        benchmark::DoNotOptimize(mesh.GetVertexCount());
    }
}

} // namespace

BENCHMARK(BM_PreviewLoadingWholeTree)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReadSameMeshesAlone)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PreviewTickOnCachedEdge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AccurateTickOnOneEdge)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReadOneStepAlone)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
