// The closest point transform in slabs (cpt::TransformInSlabs) as a species-average field runs it: one mesh
// of the species-average benchmark's project (a noisy sphere of 100,820 triangles) on the lattice of 300
// nodes across its box padded by the average's margin (0.2 of the extent per side), with the average's band
// (0.1 of a quarter of the padded box's extent sum, 22 voxels). On 1, 2, 4 and 8 slabs (one thread each):
// the wall time (the best of three runs), the process's CPU seconds of that run, and whether the grids the
// transform writes hold the same bytes as on one slab (and their hash, to compare builds). Figures are
// printed, not asserted.
#include "fields/cpt/TransformInSlabs.h"
#include "tests/toolbox/NoisySphere.h"
#include "toolbox/CMesh.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int kResolution = 300;
constexpr float kBandScale = 0.1f;
constexpr float kMargin = 2 * kBandScale;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

struct Input
{
    std::vector<float> vertices;
    std::vector<int> triangles;
    float domain[6] = {};
    int size[3] = {kResolution, 1, 1};
    float maximumDistance = 0;
};

const Input& TheInput()
{
    static const Input input = []
    {
        Input in;
        const CMesh mesh = NoisySphere::Make(71, 0.02f);
        float lower[3] = {1e30f, 1e30f, 1e30f}, upper[3] = {-1e30f, -1e30f, -1e30f};
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            for (int a = 0; a < 3; ++a)
            {
                const float x = mesh.GetVertex(v)[a];
                in.vertices.push_back(x);
                lower[a] = std::min(lower[a], x), upper[a] = std::max(upper[a], x);
            }
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
            for (int c = 0; c < 3; ++c)
                in.triangles.push_back(mesh.GetTriangle(t).GetVertex(c));
        float extent[3], sum = 0;
        for (int a = 0; a < 3; ++a)
        {
            const float pad = kMargin * (upper[a] - lower[a]);
            in.domain[a] = lower[a] - pad, in.domain[a + 3] = upper[a] + pad;
            extent[a] = in.domain[a + 3] - in.domain[a];
            sum += extent[a];
        }
        for (int a = 1; a < 3; ++a)
            in.size[a] = static_cast<int>(static_cast<double>(kResolution) * extent[a] / extent[0] + 0.5);
        in.maximumDistance = sum * 0.25f * kBandScale;
        return in;
    }();
    return input;
}

// An FNV-1a hash of the set nodes of the grids the transform joins, in the distance grid's walk order.
std::uint64_t HashGrids(const cpt::FloatGrid& distance, const cpt::FloatGrid& separation,
                        const cpt::PointGrid& closestPoint, const cpt::IntGrid& closestFace)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto add = [&](const void* data, std::size_t bytes)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t b = 0; b < bytes; ++b)
            hash = (hash ^ p[b]) * 1099511628211ull;
    };
    distance.ForEachSet(
        [&](int i, int j, int k, float d)
        {
            const int index[3] = {i, j, k};
            const float s = separation.Get(i, j, k);
            const auto c = closestPoint.Get(i, j, k);
            const int f = closestFace.Get(i, j, k);
            add(index, sizeof index), add(&d, sizeof d), add(&s, sizeof s), add(&c, sizeof c),
                add(&f, sizeof f);
        });
    return hash;
}

template <typename G> void Allocate(G& grid, const Input& in)
{
    grid.Allocate(in.size[0], in.size[1], in.size[2]);
    grid.SetCorners(in.domain, in.domain + 3);
}

// One transform on the given slabs: its wall and CPU seconds and the hash of its grids.
struct Run
{
    double wall = 0, cpu = 0;
    std::uint64_t hash = 0;
};

Run Transform(int slabs)
{
    const Input& in = TheInput();
    cpt::FloatGrid distance(cpt::kFarDistance), second(cpt::kFarDistance), separation;
    cpt::BoolGrid valid;
    cpt::PointGrid closestPoint;
    cpt::IntGrid closestFace(-1);
    for (cpt::FloatGrid* g : {&distance, &second, &separation})
        Allocate(*g, in);
    Allocate(valid, in);
    Allocate(closestPoint, in);
    Allocate(closestFace, in);
    closestPoint.SetDefault({{0, 0, 0}});
    std::string error;
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    cpt::TransformInSlabs(slabs, in.domain, in.maximumDistance, in.vertices.data(),
                          static_cast<int>(in.vertices.size() / 3), in.triangles.data(),
                          static_cast<int>(in.triangles.size() / 3), distance, second, separation, valid,
                          closestPoint, closestFace, nullptr, nullptr, error);
    Run run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = CpuSeconds() - cpu;
    run.hash = HashGrids(distance, separation, closestPoint, closestFace);
    return run;
}

void Slabs(benchmark::State& state)
{
    const int slabs = static_cast<int>(state.range(0));
    static std::uint64_t oneSlab = 0;
    Run best;
    for (auto _ : state)
        for (int r = 0; r < 3; ++r)
        {
            const Run run = Transform(slabs);
            if (r == 0 || run.wall < best.wall)
                best = run;
        }
    if (slabs == 1)
        oneSlab = best.hash;
    const Input& in = TheInput();
    state.counters["wall_s"] = best.wall;
    state.counters["cpu_s"] = best.cpu;
    state.counters["same_bytes"] = best.hash == oneSlab ? 1 : 0;
    std::printf(
        "  %d x %d x %d, band %.1f voxels, %d slab(s): wall %.3f s, CPU %.3f s, the same bytes as one "
        "slab: %s (hash %016llx)\n",
        in.size[0], in.size[1], in.size[2],
        in.maximumDistance * static_cast<float>(in.size[0] - 1) / (in.domain[3] - in.domain[0]), slabs,
        best.wall, best.cpu, best.hash == oneSlab ? "yes" : "NO", static_cast<unsigned long long>(best.hash));
}

} // namespace

BENCHMARK(Slabs)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
