// Landmark transfer (operation 9) between a template and a target of the same analytic surface, the
// target bent, scaled by 1.3, turned, moved and tessellated differently: 500 template landmarks, 100 of
// them also on the target. Counters give the seconds per phase and the error of the other 400 against
// their true places, in mean target edge lengths. The floor, in the same run: the thin-plate-spline warp
// of the template by the same 100 pairs and the closest-point projection of the other 400.
// Args: the geodesic frequency n of the template (20 n^2 triangles; 71 gives about 100,000, 35 about
// 25,000); the target has frequency n + 2. Both run on the linked BLAS and again on the reference BLAS
// (see BlasComparison.h); the transferred landmarks of the two runs are compared, and each run's with the
// values stored under bench/reference (the 1,200 coordinates the solver gave before its assembly was
// rewritten).

#include "bench/BlasComparison.h"
#include "platform/KeepFreedMemory.h"
#include "transfer/AverageEdgeLength.h"
#include "transfer/CDeformationEngine.h"
#include "transfer/KdTree.h"
#include "transfer/TemplateProjection.h"
#include "transfer/TransferEngineData.h"
#include "transfer/VertexOneRing.h"

#include "tests/transfer/TransferTestSurface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using Points = std::vector<Toolbox::CPoint<float>>;
namespace Surface = TransferTestSurface;

constexpr int kLandmarks = 500;
constexpr int kShared = 100;

struct Case
{
    CMesh templateMesh, target;
    Points truth, shared, others;
    float edge = 0;
};

Case MakeCase(int n)
{
    Case c{Surface::Build(n, 0, false),
           Surface::Build(n + 2, 0.37, true),
           Surface::Landmarks(kLandmarks, 5),
           {},
           {},
           0};
    for (int k = 0; k < kLandmarks; ++k)
        (k < kShared ? c.shared : c.others).push_back(k < kShared ? Surface::Deform(c.truth[k]) : c.truth[k]);
    c.edge = AverageEdgeLength(c.target);
    return c;
}

// Mean and largest distance of found[i] from Deform(truth[kShared + i]), in edge lengths.
void SetError(benchmark::State& state, const Case& c, const Points& found)
{
    double sum = 0, largest = 0;
    for (std::size_t i = 0; i < found.size(); ++i)
    {
        const double d = (found[i] - Surface::Deform(c.truth[kShared + i])).Length() / c.edge;
        sum += d;
        largest = std::max(largest, d);
    }
    state.counters["error_mean_edges"] = found.empty() ? 0 : sum / found.size();
    state.counters["error_max_edges"] = largest;
    state.counters["triangles"] = c.templateMesh.GetTriangleCount();
}

// Compares the transferred landmarks with the values the earlier solver gave for the same case (stored
// under bench/reference): how many differ, and the largest difference relative to the largest value.
void CompareWithStored(benchmark::State& state, const std::vector<double>& values)
{
    const std::filesystem::path stored = std::filesystem::path(TESSOREL_BENCH_REFERENCE_DIR) /
                                         ("LandmarkTransfer_" + std::to_string(state.range(0)) + ".values");
    if (!std::filesystem::exists(stored))
        return;
    const std::vector<double> reference = BlasComparison::LoadResult(stored);
    if (reference.size() != values.size())
    {
        state.counters["stored_size_mismatch"] = 1;
        return;
    }
    double largest = 0, difference = 0, differing = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        largest = std::max(largest, std::fabs(reference[i]));
        difference = std::max(difference, std::fabs(values[i] - reference[i]));
        differing += values[i] != reference[i] ? 1 : 0;
    }
    state.counters["stored_values"] = static_cast<double>(values.size());
    state.counters["stored_differing"] = differing;
    state.counters["stored_largest_relative_difference"] = largest > 0 ? difference / largest : difference;
}

void BM_LandmarkTransfer(benchmark::State& state)
{
    const Case c = MakeCase(static_cast<int>(state.range(0)));
    const std::string folder = std::filesystem::temp_directory_path().string() + "/";
    Points positions;
    TransferEngineData::PhaseTimes times;
    for (auto _ : state)
    {
        CMesh target = c.target;
        Points templateControl(c.truth.begin(), c.truth.begin() + kShared);
        TransferEngineData data(c.templateMesh, target, templateControl, c.shared, c.others,
                                {"bench", "target"});
        const CDeformationEngine engine(data, 9, folder);
        std::vector<Toolbox::CVector<float>> normals;
        data.ProjectLandmarksOntoTarget(positions, normals);
        const float s = std::sqrt(data.targetSpread);
        for (auto& p : positions)
            p = Toolbox::CPoint<float>(data.targetCentroid.x + s * (p.x - data.targetCentroid.x),
                                       data.targetCentroid.y + s * (p.y - data.targetCentroid.y),
                                       data.targetCentroid.z + s * (p.z - data.targetCentroid.z));
        times = data.timings;
        if (!engine.Succeeded())
            state.SkipWithError(engine.GetError().c_str());
    }
    state.counters["s_setup"] = times.setUp;
    state.counters["s_align_warp"] = times.alignAndWarp;
    state.counters["s_spin_images"] = times.spinImages;
    state.counters["s_matching"] = times.matching;
    state.counters["s_fit_factorisation"] = times.factorisation;
    state.counters["s_deform_solves"] = times.solves;
    state.counters["s_projection"] = times.projection;
    SetError(state, c, positions);
    std::vector<double> values;
    for (const auto& p : positions)
        values.insert(values.end(), {p.x, p.y, p.z});
    BlasComparison::SaveResult("LandmarkTransfer_" + std::to_string(state.range(0)), values);
    CompareWithStored(state, values);
}

void BM_SplineAndProjectionFloor(benchmark::State& state)
{
    const Case c = MakeCase(static_cast<int>(state.range(0)));
    Points positions;
    for (auto _ : state)
    {
        CMesh warped = c.templateMesh;
        const Points source(c.truth.begin(), c.truth.begin() + kShared);
        // The landmarks ride along as extra vertices of the warped copy.
        CMesh landmarks;
        landmarks.Allocate(static_cast<int>(c.others.size()), 0);
        for (std::size_t i = 0; i < c.others.size(); ++i)
            landmarks.GetVertex(static_cast<int>(i)) = c.others[i];
        WarpMeshByThinPlateSpline(landmarks, source, c.shared);
        WarpMeshByThinPlateSpline(warped, source, c.shared);
        KdTree tree;
        tree.Build(c.target);
        positions.clear();
        for (int i = 0; i < landmarks.GetVertexCount(); ++i)
        {
            const Toolbox::CPoint<float>& p = landmarks.GetVertex(i);
            Toolbox::CPoint<float> q = c.target.GetVertex(tree.FindNearestIndex(p));
            int triangle = -1;
            VertexOneRing(c.target, tree.FindNearestIndex(p), p).FindClosestPoint(q, triangle);
            positions.push_back(q);
        }
        benchmark::DoNotOptimize(warped.GetVertex(0));
    }
    SetError(state, c, positions);
}

} // namespace

BENCHMARK(BM_LandmarkTransfer)->Arg(35)->Arg(71)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SplineAndProjectionFloor)
    ->Arg(35)
    ->Arg(71)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
int main(int argc, char** argv)
{
    // The transfer runs inside the program, which keeps the memory it frees for its next allocations.
    Platform::KeepFreedMemory();
    return BlasComparison::Main(argc, argv, TESSOREL_REFERENCE_BLAS);
}
