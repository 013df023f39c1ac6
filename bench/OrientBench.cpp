// Deciding which way a scan faces (OrientClosedParts) on the shared atlas scan (tests/data/average-peg,
// 69,664 triangles) split by edge midpoints into 4 (278,656 triangles) and 16 (1,114,624 triangles): closed
// and facing out (the edge table and the enclosed volume), closed and inside out, and open at its base and
// inside out (the lines cast through it need the tree of boxes over its triangles). The reference in the
// same run: building the spatial search (CMeshSearch) that the program builds for every scan it shows.
// Run: build/bench/OrientBench

#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/OrientTriangles.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

struct Scan
{
    std::vector<float> vertices;
    std::vector<int> triangles;
};

// Each triangle split into four at its edges' midpoints (shared by the triangles on each edge).
Scan Split(const Scan& scan)
{
    Scan result{scan.vertices, {}};
    std::unordered_map<std::uint64_t, int> midpoints;
    const auto midpoint = [&](int a, int b)
    {
        const std::uint64_t key =
            (static_cast<std::uint64_t>(std::min(a, b)) << 32) | static_cast<std::uint32_t>(std::max(a, b));
        const auto [at, added] = midpoints.try_emplace(key, static_cast<int>(result.vertices.size() / 3));
        if (added)
            for (int k = 0; k < 3; ++k)
                result.vertices.push_back((scan.vertices[3 * static_cast<std::size_t>(a) + k] +
                                           scan.vertices[3 * static_cast<std::size_t>(b) + k]) /
                                          2);
        return at->second;
    };
    for (std::size_t t = 0; t < scan.triangles.size(); t += 3)
    {
        const int a = scan.triangles[t], b = scan.triangles[t + 1], c = scan.triangles[t + 2];
        const int ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
        result.triangles.insert(result.triangles.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
    }
    return result;
}

// The atlas scan split `splits` times; open: its triangles below y = 0.045 dropped first; insideOut: every
// triangle turned over.
Scan LoadScan(int splits, bool open, bool insideOut)
{
    CMesh mesh;
    std::string error;
    if (!CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/average-peg/lapin_atlas_été.ply", mesh, CProgressManager(),
                         error))
        std::fprintf(stderr, "%s\n", error.c_str());
    Scan scan;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        scan.vertices.insert(scan.vertices.end(),
                             {mesh.GetVertex(v).x, mesh.GetVertex(v).y, mesh.GetVertex(v).z});
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        bool below = true;
        for (int k = 0; k < 3; ++k)
            below = below && mesh.GetVertex(tri.GetVertex(k)).y < 0.045f;
        if (!(open && below))
            scan.triangles.insert(scan.triangles.end(),
                                  {tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)});
    }
    for (int s = 0; s < splits; ++s)
        scan = Split(scan);
    for (std::size_t t = 0; insideOut && t < scan.triangles.size(); t += 3)
        std::swap(scan.triangles[t + 1], scan.triangles[t + 2]);
    return scan;
}

// Arguments: splits (1 or 2); the case: 0 closed facing out, 1 closed inside out, 2 open inside out.
void BM_Orient(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(1));
    const Scan scan = LoadScan(static_cast<int>(state.range(0)), kind == 2, kind != 0);
    CTriangleOrientation outcome;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<int> triangles = scan.triangles;
        state.ResumeTiming();
        outcome = OrientClosedParts(scan.vertices, triangles);
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["triangles"] = outcome.triangles;
    state.counters["turned"] = outcome.turned;
    state.counters["undecided"] = outcome.mixedOpen;
}
BENCHMARK(BM_Orient)
    ->ArgsProduct({{1, 2}, {0, 1, 2}})
    ->ArgNames({"splits", "case"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The reference: the spatial search over the same scan (closed), as every shown scan gets it.
void BM_SearchBuildReference(benchmark::State& state)
{
    Scan scan = LoadScan(static_cast<int>(state.range(0)), false, false);
    std::vector<Toolbox::CPoint<float>> points;
    for (std::size_t v = 0; v < scan.vertices.size(); v += 3)
        points.emplace_back(scan.vertices[v], scan.vertices[v + 1], scan.vertices[v + 2]);
    std::vector<std::array<int, 3>> triangles;
    for (std::size_t t = 0; t < scan.triangles.size(); t += 3)
        triangles.push_back({scan.triangles[t], scan.triangles[t + 1], scan.triangles[t + 2]});
    CMesh mesh;
    mesh.AssignGeometry(std::move(points), CMesh::ColorSet(), triangles);
    CMeshSearch search;
    for (auto _ : state)
        search.Build(mesh);
    state.counters["triangles"] = mesh.GetTriangleCount();
}
BENCHMARK(BM_SearchBuildReference)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("splits")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
