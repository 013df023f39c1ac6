// The transfer plug-in's kd-tree beside nanoflann's single-index kd-tree on the same points: building,
// k nearest (k = 1, 10, 100) for 100,000 queries near the surface, and the radius query at the size the
// spin images use (12 bins of one average edge). Each pair is checked to find the same neighbours.

#include "transfer/KdTree.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{

using Toolbox::CPoint;

// Length of every surface's query list. The loops that index a fixed number of queries (200, 100
// or kRadiusQueries) rely on this being at least as large.
constexpr int kQueries = 100000;
// The radius runs take only the first tenth of the queries, since each one gathers a whole
// neighbourhood: with about one point per unit of area, a disc of radius 12 holds roughly 3.14 *
// 144 = 452 points.
constexpr int kRadiusQueries = 10000;
// Grid neighbours lie about 1 apart, so this count of edges serves directly as a radius in
// coordinates.
constexpr float kRadiusInEdges = 12.0f;

// The vertices of a scan-like height field with about `triangles` triangles (two per grid cell) and an
// edge length of 1, with ripples and a little noise, and queries within half an edge of the surface.
struct Surface
{
    std::vector<CPoint<float>> points;
    std::vector<CPoint<float>> queries;
};

// Builds a surface on the first request for a size and returns the same one afterwards, so both
// trees are measured on identical points and queries. Callers do this before their timed loop,
// which keeps generation out of the figures.
const Surface& GetSurface(int triangles)
{
    // The map owns each surface through a pointer and never erases one, so the returned
    // references, and the Cloud pointers taken from them, hold for the rest of the run.
    static std::map<int, std::unique_ptr<Surface>> cache;
    auto& slot = cache[triangles];
    if (slot)
        return *slot;
    slot = std::make_unique<Surface>();
    // Vertices per side, one more than the cells. For 2,000,000 triangles: sqrt(1,000,000) + 1 =
    // 1001, giving 1,002,001 points. For 100,000: 223 + 1 = 224, giving 50,176 points and 99,458
    // triangles, as the root is rounded down.
    const int side = static_cast<int>(std::sqrt(triangles / 2.0)) + 1;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
        {
            const float x = i + noise(random), y = j + noise(random);
            const float z = 20.0f * std::sin(x * 0.01f) * std::cos(y * 0.013f) + 2.0f * std::sin(x * 0.2f);
            slot->points.emplace_back(x, y, z);
        }
    // Both bounds are inclusive, hence size - 1.
    std::uniform_int_distribution<std::size_t> pick(0, slot->points.size() - 1);
    std::uniform_real_distribution<float> offset(-0.5f, 0.5f);
    for (int q = 0; q < kQueries; ++q)
    {
        const CPoint<float>& p = slot->points[pick(random)];
        slot->queries.emplace_back(p.x + offset(random), p.y + offset(random), p.z + offset(random));
    }
    return *slot;
}

// Lets nanoflann read the points in place through the member names it requires. It holds only a
// pointer, so the vector must outlive every tree built on it.
struct Cloud
{
    const std::vector<CPoint<float>>* points;
    std::size_t kdtree_get_point_count() const { return points->size(); }
    float kdtree_get_pt(std::size_t i, std::size_t dim) const { return (*points)[i][static_cast<int>(dim)]; }
    // Returning false tells nanoflann to work out the bounding box from the points itself.
    template <class Box> bool kdtree_get_bbox(Box&) const { return false; }
};

using NanoTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3, unsigned>;

// The tree keeps a reference to the cloud, so the cloud must outlive it; the non-const parameter
// prevents passing a temporary.
std::unique_ptr<NanoTree> BuildNano(Cloud& cloud)
{
    auto tree = std::make_unique<NanoTree>(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    tree->buildIndex();
    return tree;
}

// Compares the k-th nearest distance of both trees on the first queries; false on any difference.
bool SameNeighbours(const Surface& surface, const KdTree& ours, const NanoTree& nano, int k)
{
    std::vector<KdPoint> found;
    std::vector<int> indices;
    std::vector<unsigned> nanoIndices(k);
    std::vector<float> nanoDistances(k);
    for (int q = 0; q < 200; ++q)
    {
        const CPoint<float>& p = surface.queries[q];
        const float query[3] = {p.x, p.y, p.z};
        ours.FindNearest(p, k, found, indices);
        const std::size_t n = nano.knnSearch(query, k, nanoIndices.data(), nanoDistances.data());
        // The counts can fall below k when there are fewer points than k, so they are compared
        // before the distances.
        if (n != found.size())
            return false;
        // Every rank is compared, not just the last, which needs both results ordered nearest
        // first. Distances are used instead of indices because equally distant points may come in
        // either order. The test is exact, so both sides must round their float sums alike.
        for (std::size_t i = 0; i < n; ++i)
            if (KdSquaredDistance(found[i], query) != nanoDistances[i])
                return false;
    }
    return true;
}

void BM_BuildKdTree(benchmark::State& state)
{
    const Surface& surface = GetSurface(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        // Constructed inside the loop, so each iteration starts from an empty tree and its
        // destruction is timed too, as for the nanoflann tree.
        KdTree tree;
        benchmark::DoNotOptimize(tree.Build(surface.points));
    }
    state.counters["points"] = static_cast<double>(surface.points.size());
}

void BM_BuildNanoflann(benchmark::State& state)
{
    const Surface& surface = GetSurface(static_cast<int>(state.range(0)));
    Cloud cloud{&surface.points};
    for (auto _ : state)
    {
        auto tree = BuildNano(cloud);
        benchmark::DoNotOptimize(tree.get());
    }
}

void BM_NearestKdTree(benchmark::State& state)
{
    const Surface& surface = GetSurface(static_cast<int>(state.range(0)));
    const int k = static_cast<int>(state.range(1));
    KdTree tree;
    tree.Build(surface.points);
    Cloud cloud{&surface.points};
    // Runs before timing starts; after SkipWithError the loop below does no iterations, so
    // differing trees yield no figure.
    if (!SameNeighbours(surface, tree, *BuildNano(cloud), k))
        state.SkipWithError("the trees found different neighbours");
    // Kept outside the loop so that their storage can be reused from query to query.
    std::vector<KdPoint> found;
    std::vector<int> indices;
    for (auto _ : state)
        for (const CPoint<float>& q : surface.queries)
        {
            tree.FindNearest(q, k, found, indices);
            benchmark::DoNotOptimize(indices.data());
        }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_NearestNanoflann(benchmark::State& state)
{
    const Surface& surface = GetSurface(static_cast<int>(state.range(0)));
    const int k = static_cast<int>(state.range(1));
    Cloud cloud{&surface.points};
    auto tree = BuildNano(cloud);
    std::vector<unsigned> indices(k);
    std::vector<float> distances(k);
    for (auto _ : state)
        for (const CPoint<float>& q : surface.queries)
        {
            const float query[3] = {q.x, q.y, q.z};
            benchmark::DoNotOptimize(tree->knnSearch(query, k, indices.data(), distances.data()));
        }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_RadiusKdTree(benchmark::State& state)
{
    const Surface& surface = GetSurface(static_cast<int>(state.range(0)));
    KdTree tree;
    tree.Build(surface.points);
    Cloud cloud{&surface.points};
    auto nano = BuildNano(cloud);
    // Both searches take the squared radius, here 144, because nanoflann's L2 metric works in
    // squared distances.
    const float radius2 = kRadiusInEdges * kRadiusInEdges;
    std::vector<KdPoint> found;
    std::vector<int> indices;
    std::vector<std::pair<unsigned, float>> matches;
    for (int q = 0; q < 100; ++q)
    {
        const CPoint<float>& p = surface.queries[q];
        const float query[3] = {p.x, p.y, p.z};
        tree.FindWithinRadius(p, radius2, found, indices);
        nano->radiusSearch(query, radius2, matches, nanoflann::SearchParams());
        // Only the number of neighbours is compared, not which points they are.
        if (matches.size() != indices.size())
            state.SkipWithError("the trees found different neighbours");
    }
    std::size_t total = 0;
    for (auto _ : state)
        for (int q = 0; q < kRadiusQueries; ++q)
        {
            tree.FindWithinRadius(surface.queries[q], radius2, found, indices);
            // Summing the counts uses each result and also supplies the average neighbourhood size
            // reported below.
            total += indices.size();
        }
    state.counters["neighbours"] = static_cast<double>(total) / (state.iterations() * kRadiusQueries);
    state.SetItemsProcessed(state.iterations() * kRadiusQueries);
}

void BM_RadiusNanoflann(benchmark::State& state)
{
    const Surface& surface = GetSurface(static_cast<int>(state.range(0)));
    Cloud cloud{&surface.points};
    auto tree = BuildNano(cloud);
    const float radius2 = kRadiusInEdges * kRadiusInEdges;
    std::vector<std::pair<unsigned, float>> matches;
    for (auto _ : state)
        for (int q = 0; q < kRadiusQueries; ++q)
        {
            const CPoint<float>& p = surface.queries[q];
            const float query[3] = {p.x, p.y, p.z};
            // The default SearchParams sort the matches by distance, and that sorting is part of
            // the time measured.
            benchmark::DoNotOptimize(tree->radiusSearch(query, radius2, matches, nanoflann::SearchParams()));
        }
    state.SetItemsProcessed(state.iterations() * kRadiusQueries);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100000)->Arg(2000000)->Unit(benchmark::kMillisecond);
}

// Registers six runs, each size with each k; the size arrives as range(0) and k as range(1).
void SizesAndK(benchmark::internal::Benchmark* b)
{
    for (const int size : {100000, 2000000})
        for (const int k : {1, 10, 100})
            b->Args({size, k});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BuildKdTree)->Apply(Sizes);
BENCHMARK(BM_BuildNanoflann)->Apply(Sizes);
BENCHMARK(BM_NearestKdTree)->Apply(SizesAndK);
BENCHMARK(BM_NearestNanoflann)->Apply(SizesAndK);
BENCHMARK(BM_RadiusKdTree)->Apply(Sizes);
BENCHMARK(BM_RadiusNanoflann)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
