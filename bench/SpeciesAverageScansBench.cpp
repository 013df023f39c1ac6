// Species averages of the bunny scans of the test data at the dialog's High (300) and Very High (400), the
// figures the model tests check on coarser lattices: the two scans open at their base (the open-rim test
// at 200), measured both ways against the scans in voxels, with the closing words of what was trimmed
// across the opening and what hung from it; and the bunny with its open, and its stretched, turned and
// moved copies (the over-atlas test at 50 and 150): the average's open and non-manifold edges, parts, and
// how far its centroid and main axis lie from the atlas's; and the two closed scans of one bunny imported
// into a project (the true-shape test at 50 and 150), measured both ways against the scans in voxels. Runs
// once per resolution; figures are printed, not asserted, each beside the bound its test holds.

#include "tests/morphometrics/AtlasFrameAverage.h"
#include "tests/morphometrics/OpenScanAverage.h"
#include "tests/morphometrics/ScanPairAverage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

const char* YesNo(bool yes)
{
    return yes ? "yes" : "NO";
}

void OpenRimAverage(benchmark::State& state)
{
    const int resolution = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const OpenScanAverage::Figures figures = OpenScanAverage::AverageOpenScans(resolution);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool hanging = figures.words.find(" triangles hanging from them more than 2 voxels from every "
                                                "specimen") != std::string::npos;
        std::printf("  open scans at %d: average and measures %.1f s; rim edges %d (open: %s), farthest "
                    "average point %.2f voxels (at most 3: %s), farthest scan point %.2f voxels (at most "
                    "3.5: %s), what hung from the lid said: %s, nothing said far from every specimen: %s\n",
                    resolution, seconds, figures.rimEdges, YesNo(figures.rimEdges > 0), figures.farFromScans,
                    YesNo(figures.farFromScans <= 3.0), figures.farFromAverage,
                    YesNo(figures.farFromAverage <= 3.5), YesNo(hanging),
                    YesNo(figures.words.find("surface that no specimen holds") == std::string::npos));
        std::fflush(stdout);
        state.counters["far_from_scans_voxels"] = figures.farFromScans;
        state.counters["far_from_average_voxels"] = figures.farFromAverage;
    }
}

BENCHMARK(OpenRimAverage)->Arg(300)->Arg(400)->Iterations(1)->Unit(benchmark::kSecond);

void OverAtlasAverages(benchmark::State& state)
{
    using AtlasFrameAverage::Copy;
    const int resolution = static_cast<int>(state.range(0));
    const AtlasFrameAverage::CBunnyScene scene;
    // The copies beside the atlas, and the bounds of the centroid's move and the axis's turn.
    const struct
    {
        const char* name;
        std::vector<Copy> copies;
        float moved;
        double turned;
    } cases[] = {{"the open copy", {Copy::Open}, 0.01f, 3},
                 {"the open and the stretched copy", {Copy::Open, Copy::Stretched}, 0.04f, 12},
                 {"the stretched copy", {Copy::Stretched}, 0.03f, 12}};
    for (auto _ : state)
        for (const auto& c : cases)
        {
            const StreamTest::TempFolder temp;
            const auto start = std::chrono::steady_clock::now();
            const CMesh average = scene.Average(c.copies, temp.File(""), resolution);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const AtlasFrameAverage::Figures f = AtlasFrameAverage::MeasureOverTheAtlas(scene, average);
            const bool closed =
                f.counts.boundary == 0 && f.counts.nonManifold == 0 && f.counts.components == 1;
            std::printf("  the atlas and %s at %d: average %.1f s; open edges %d, non-manifold %d, parts %d "
                        "(one closed 2-manifold: %s), centroid moved %.4f of the diagonal (below %.2f: %s), "
                        "main axis turned %.2f degrees (below %.0f: %s)\n",
                        c.name, resolution, seconds, f.counts.boundary, f.counts.nonManifold,
                        f.counts.components, YesNo(closed), f.moved, c.moved, YesNo(f.moved < c.moved),
                        f.turned, c.turned, YesNo(f.turned < c.turned));
            std::fflush(stdout);
        }
}

BENCHMARK(OverAtlasAverages)->Arg(300)->Arg(400)->Iterations(1)->Unit(benchmark::kSecond);

void TrueShapeAverage(benchmark::State& state)
{
    const int resolution = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        CMesh average;
        const auto start = std::chrono::steady_clock::now();
        const ScanPairAverage::Figures figures = ScanPairAverage::AverageScans(
            ScanPairAverage::kScans, resolution, average, ScanPairAverage::kShift);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "  two scans of one bunny at %d: average and measures %.1f s; farthest average point %.2f "
            "voxels (at most 2: %s), farthest scan point %.2f voxels (at most 2: %s), %d vertices facing "
            "into the average (none: %s)\n",
            resolution, seconds, figures.farFromInputs, YesNo(figures.farFromInputs <= 2.0),
            figures.farFromAverage, YesNo(figures.farFromAverage <= 2.0), figures.innerWalls,
            YesNo(figures.innerWalls == 0));
        std::fflush(stdout);
    }
}

BENCHMARK(TrueShapeAverage)->Arg(300)->Arg(400)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
