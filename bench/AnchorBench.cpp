// Anchoring 500 landmarks on a scan (AnchorTransferPoints, shared by the template projection and the
// landmark transfers): the bunny of the test data with five holes cut into its base, as a scanner leaves
// them, refined by four Loop steps (the open scan), and the same scan with its holes capped by fans of
// long thin triangles, as a careless repair leaves them. The points lie beside the scan, each near a vertex of the unrefined bunny,
// off the surface along its normal. The reference in the same run: the search the anchor used before,
// which tried the triangles around every vertex within the mesh's longest edge, so that long cap
// triangles made every query wide. Each case prints its seconds; the reference also reports how many of
// its anchors differ from the program's (counter "differing", expected 0).
#include "bench/OpenMeshConversion.h"
#include "toolbox/ClosestPointOnTriangle.h"
#include "transfer/KdTree.h"
#include "transfer/LandmarkAnchor.h"
#include "transfer/VertexOneRing.h"

#include "tests/transfer/TransferTestBunny.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{

namespace Bunny = TransferTestBunny;
using Points = std::vector<Toolbox::CPoint<float>>;

constexpr int kPoints = 500;
constexpr int kLoopSteps = 4;

struct Scans
{
    CMesh open, capped;
    Points points;
};

const Scans& MakeScans()
{
    static const Scans scans = []
    {
        Scans s;
        const CMesh bunny = Bunny::Load();
        s.open = LoopSubdivided(Bunny::WithBaseHoles(bunny), kLoopSteps);
        s.open.ComputeVertexNormals();
        int holes = 0;
        s.capped = Bunny::CappedByFans(s.open, holes);
        const float step = static_cast<float>(bunny.GetVertexCount()) / kPoints;
        for (int k = 0; k < kPoints; ++k)
        {
            const int v = static_cast<int>(static_cast<float>(k) * step);
            s.points.push_back(bunny.GetVertex(v) + bunny.GetVertexNormal(v) * (0.01f * float(k % 7 - 3)));
        }
        std::printf("open scan: %d triangles; capped: %d triangles over %d holes; %d points\n",
                    s.open.GetTriangleCount(), s.capped.GetTriangleCount(), holes, kPoints);
        return s;
    }();
    return scans;
}

// The former search: the one-ring of the nearest vertex, then the triangles around every vertex within
// the current distance plus the mesh's longest edge.
void AnchorWithinLongestEdge(const CMesh& mesh, const Points& points, std::vector<LandmarkAnchor>& anchors)
{
    anchors.clear();
    KdTree tree;
    tree.Build(mesh);
    float longest = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int c = 0; c < 3; ++c)
            longest = std::max(longest, (mesh.GetVertex(mesh.GetTriangle(t).GetVertex(c)) -
                                         mesh.GetVertex(mesh.GetTriangle(t).GetVertex((c + 1) % 3)))
                                            .Length());
    for (const Toolbox::CPoint<float>& point : points)
    {
        LandmarkAnchor anchor;
        anchor.nearestVertex = tree.FindNearestIndex(point);
        Toolbox::CPoint<float> closest = mesh.GetVertex(anchor.nearestVertex);
        int triangle = -1;
        VertexOneRing(mesh, anchor.nearestVertex, point).FindClosestPoint(closest, triangle);
        float best = (closest - point).SquaredLength();
        const float reach = std::sqrt(best) + longest;
        std::vector<KdTree::Found> found;
        tree.FindWithinRadiusUnordered(point, reach * reach * 1.0001f, found);
        std::vector<int> near;
        for (const KdTree::Found& vertex : found)
            for (const int t : mesh.GetKnot(vertex.index).GetTriangleList())
                near.push_back(t);
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (const int t : near)
        {
            const TRI& tri = mesh.GetTriangle(t);
            const Toolbox::CPoint<float> candidate =
                ClosestPointOnTriangle(point, mesh.GetVertex(tri.GetVertex(0)), mesh.GetVertex(tri.GetVertex(1)),
                                       mesh.GetVertex(tri.GetVertex(2)));
            const float distance = (candidate - point).SquaredLength();
            if (t != triangle && distance < best)
                best = distance, closest = candidate, triangle = t;
        }
        anchor.position = closest;
        anchor.triangle = triangle;
        anchors.push_back(anchor);
    }
}

const CMesh& ScanOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? MakeScans().open : MakeScans().capped;
}

void Report(benchmark::State& state, const char* what, double seconds)
{
    state.counters["seconds"] = seconds;
    std::printf("%s, %s scan: %.3f s\n", what, state.range(0) == 0 ? "open" : "capped", seconds);
}

void BM_Anchor(benchmark::State& state)
{
    const CMesh& mesh = ScanOf(state);
    std::vector<LandmarkAnchor> anchors;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        AnchorTransferPoints(mesh, MakeScans().points, anchors);
        Report(state, "anchors", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_AnchorWithinLongestEdge(benchmark::State& state)
{
    const CMesh& mesh = ScanOf(state);
    std::vector<LandmarkAnchor> reference, anchors;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        AnchorWithinLongestEdge(mesh, MakeScans().points, reference);
        Report(state, "reference (longest-edge search)",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    AnchorTransferPoints(mesh, MakeScans().points, anchors);
    int differing = 0;
    for (std::size_t k = 0; k < anchors.size(); ++k)
        differing += (anchors[k].position - reference[k].position).Length() > 1e-6f;
    state.counters["differing"] = differing;
}

// Argument 0: the open scan, 1: the capped one.
BENCHMARK(BM_Anchor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AnchorWithinLongestEdge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
