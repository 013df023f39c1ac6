// Spatial search and mesh update on a generated mesh of about two million triangles: building the tree,
// casting a million random lines through it beside a brute-force cast over every triangle, and the lazy
// update of bounds, normals, curvature and render buffers.

#include "tests/toolbox/MeshSearchTestMeshes.h"

#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/IntersectLineTriangle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

// 20 * 320^2 = 2,048,000 triangles.
constexpr int kSphereSubdivision = 320;
constexpr int kTreeRays = 1000000;
constexpr int kBruteForceRays = 1000;
constexpr int kSpecimenUpdateMask = 7;

// A bumpy closed surface: a subdivided sphere pushed in and out by a smooth pattern, so that the boxes of
// the tree follow varied shapes.
MeshSearchTest::TriangleSoup MakeBumpySphere()
{
    MeshSearchTest::TriangleSoup soup = MeshSearchTest::MakeSphere(kSphereSubdivision);
    for (Toolbox::CPoint<float>& p : soup.vertices)
    {
        const float scale = 1.0f + 0.15f * std::sin(5.0f * p.x) * std::sin(4.0f * p.y) * std::sin(3.0f * p.z);
        p = Toolbox::CPoint<float>(p.x * scale, p.y * scale * 0.8f, p.z * scale * 0.6f);
    }
    return soup;
}

// The benchmark mesh with the specimen update mask, generated once.
CMesh& SharedMesh()
{
    static const std::unique_ptr<CMesh> mesh = []
    {
        auto m = std::make_unique<CMesh>(kSpecimenUpdateMask);
        MeshSearchTest::FillMesh(MakeBumpySphere(), *m);
        return m;
    }();
    return *mesh;
}

// Lines with origins spread over a box a little larger than the mesh and directions spread over the
// sphere; the same seed gives the same lines to the tree and to the brute force.
std::vector<Toolbox::CRay<float>> RandomLines(int count)
{
    std::mt19937 generator(20240611);
    std::uniform_real_distribution<float> position(-1.3f, 1.3f);
    std::normal_distribution<float> direction(0.0f, 1.0f);
    std::vector<Toolbox::CRay<float>> lines;
    lines.reserve(count);
    while (static_cast<int>(lines.size()) < count)
    {
        Toolbox::CVector<float> d(direction(generator), direction(generator), direction(generator));
        if (d.Length() < 1e-3f)
            continue;
        d.Normalize();
        lines.emplace_back(
            Toolbox::CPoint<float>(position(generator), position(generator), position(generator)), d);
    }
    return lines;
}

// The nearest hit by |t| over every triangle of the mesh.
bool BruteForceNearest(const CMesh& mesh, const Toolbox::CRay<float>& ray, float& nearestT)
{
    bool found = false;
    for (int i = 0; i < mesh.GetTriangleCount(); ++i)
    {
        const TRI& triangle = mesh.GetTriangle(i);
        Toolbox::CPoint<float> point;
        float u = 0;
        float v = 0;
        float t = 0;
        if (IntersectLineTriangle(ray, mesh.GetVertex(triangle.GetVertex(0)),
                                  mesh.GetVertex(triangle.GetVertex(1)),
                                  mesh.GetVertex(triangle.GetVertex(2)), point, u, v, t) &&
            (!found || std::abs(t) < std::abs(nearestT)))
        {
            nearestT = t;
            found = true;
        }
    }
    return found;
}

void BM_BuildMeshSearch(benchmark::State& state)
{
    const CMesh& mesh = SharedMesh();
    for (auto _ : state)
    {
        CMeshSearch search;
        search.Build(mesh);
        benchmark::DoNotOptimize(search.GetMesh());
    }
    state.counters["triangles"] = mesh.GetTriangleCount();
}
BENCHMARK(BM_BuildMeshSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CastRaysThroughTree(benchmark::State& state)
{
    const CMesh& mesh = SharedMesh();
    CMeshSearch search;
    search.Build(mesh);
    const std::vector<Toolbox::CRay<float>> lines = RandomLines(kTreeRays);
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Toolbox::CRay<float>& line : lines)
        {
            Toolbox::CPoint<float> point;
            hits += search.FindNearestHit(line, point) ? 1 : 0;
        }
    }
    state.counters["rays/s"] =
        benchmark::Counter(static_cast<double>(kTreeRays) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["hit fraction"] = static_cast<double>(hits) / kTreeRays;
}
BENCHMARK(BM_CastRaysThroughTree)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CastRaysBruteForce(benchmark::State& state)
{
    const CMesh& mesh = SharedMesh();
    CMeshSearch search;
    search.Build(mesh);
    const std::vector<Toolbox::CRay<float>> lines = RandomLines(kBruteForceRays);
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Toolbox::CRay<float>& line : lines)
        {
            float t = 0;
            hits += BruteForceNearest(mesh, line, t) ? 1 : 0;
        }
    }
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(kBruteForceRays) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
    state.counters["hit fraction"] = static_cast<double>(hits) / kBruteForceRays;
    // The tree must answer these lines as the brute force does (outside the timing).
    int disagreements = 0;
    for (const Toolbox::CRay<float>& line : lines)
    {
        float bruteT = 0;
        float treeT = 0;
        Toolbox::CPoint<float> point;
        const bool brute = BruteForceNearest(mesh, line, bruteT);
        const bool tree = search.FindNearestHit(line, point, nullptr, nullptr, &treeT);
        disagreements += (brute != tree || (brute && std::abs(bruteT) != std::abs(treeT))) ? 1 : 0;
    }
    state.counters["disagreements"] = disagreements;
}
BENCHMARK(BM_CastRaysBruteForce)->Unit(benchmark::kMillisecond)->Iterations(1);

// CMesh::Update with the given pending flags (restricted to the enabled ones) on the shared mesh.
void BM_MeshUpdate(benchmark::State& state)
{
    CMesh& mesh = SharedMesh();
    const int pending = static_cast<int>(state.range(0));
    // Bring everything up to date first, so that the measured update computes only what is asked.
    mesh.SetUpdateFlags(CMesh::kUpdateAll);
    mesh.Update(CProgressManager());
    for (auto _ : state)
    {
        mesh.SetUpdateFlags(pending);
        benchmark::DoNotOptimize(mesh.Update(CProgressManager()));
    }
    state.counters["vertices"] = mesh.GetVertexCount();
}
BENCHMARK(BM_MeshUpdate)
    ->ArgName("pending")
    ->Arg(CMesh::kUpdateAll)
    ->Arg(CMesh::kUpdateVertexNormals)
    ->Arg(CMesh::kUpdateCurvature)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
