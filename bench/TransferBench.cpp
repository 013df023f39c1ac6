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

// The program's own path on a scan (BM_ScanTransferThroughHost): the bunny of the test data refined by
// three Loop steps and decimated to about 104,000 triangles (the template) and, tessellated again, to
// 100,000 (the target, stretched by 1.3 along the body, turned and moved); seven landmarks on the template,
// four of them on the target. Operation 9 runs as the project tree runs it: the built TessorelTransfer.so
// copied into a Plugins folder and loaded, its inputs exported from a real project, on a worker thread,
// results written back into the project. Counters give the seconds to each status the plug-in reports
// (reading the inputs, preparing, spin images, the passes, the rest) and the worst landmark's distance
// from where the stretch puts it, in percent of the body length. BM_ScanTransfer runs the engine alone on
// the same meshes, for the difference the host makes.
#include "bench/BlasComparison.h"
#include "bench/OpenMeshConversion.h"
#include "platform/KeepFreedMemory.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/CPluginOperationHelperV3.h"
#include "pluginhost/RunPluginOperation.h"
#include "tests/toolbox/StreamTestSupport.h"
#include "transfer/LandmarkTransfer.h"
#include "transfer/AverageEdgeLength.h"
#include "transfer/CDeformationEngine.h"
#include "transfer/KdTree.h"
#include "transfer/TemplateProjection.h"
#include "transfer/TransferEngineData.h"
#include "transfer/VertexOneRing.h"

#include "tests/transfer/TransferTestBunny.h"
#include "tests/transfer/TransferTestProject.h"
#include "tests/transfer/TransferTestSurface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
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

// Operation 9's engine on a copy of target: the landmarks transferred, in the target's frame.
// Out: times - the engine's seconds per phase; error - why the engine failed, "" when it did not.
Points RunEngine(const CMesh& templateMesh, const CMesh& target, const Points& templateControl,
                 const Points& targetControl, const Points& transfer, TransferEngineData::PhaseTimes& times,
                 std::string& error)
{
    CMesh scaled = target;
    TransferEngineData data(templateMesh, scaled, templateControl, targetControl, transfer, {"bench", "target"});
    const CDeformationEngine engine(data, 9, std::filesystem::temp_directory_path().string() + "/");
    Points positions;
    std::vector<Toolbox::CVector<float>> normals;
    data.ProjectLandmarksOntoTarget(positions, normals);
    const float s = std::sqrt(data.targetSpread);
    for (auto& p : positions)
        p = Toolbox::CPoint<float>(data.targetCentroid.x + s * (p.x - data.targetCentroid.x),
                                   data.targetCentroid.y + s * (p.y - data.targetCentroid.y),
                                   data.targetCentroid.z + s * (p.z - data.targetCentroid.z));
    times = data.timings;
    error = engine.Succeeded() ? std::string() : engine.GetError();
    return positions;
}

void SetPhaseCounters(benchmark::State& state, const TransferEngineData::PhaseTimes& times)
{
    state.counters["s_setup"] = times.setUp;
    state.counters["s_align_warp"] = times.alignAndWarp;
    state.counters["s_spin_images"] = times.spinImages;
    state.counters["s_spin_image_matching"] = times.spinImageMatching;
    state.counters["s_matching"] = times.matching;
    state.counters["s_fit_factorisation"] = times.factorisation;
    state.counters["s_deform_solves"] = times.solves;
    state.counters["s_projection"] = times.projection;
}

void BM_LandmarkTransfer(benchmark::State& state)
{
    const Case c = MakeCase(static_cast<int>(state.range(0)));
    Points positions;
    TransferEngineData::PhaseTimes times;
    const Points templateControl(c.truth.begin(), c.truth.begin() + kShared);
    for (auto _ : state)
    {
        std::string error;
        positions = RunEngine(c.templateMesh, c.target, templateControl, c.shared, c.others, times, error);
        if (!error.empty())
            state.SkipWithError(error.c_str());
    }
    SetPhaseCounters(state, times);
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

// ---- The scan through the plug-in host ----

namespace Bunny = TransferTestBunny;
using Clock = std::chrono::steady_clock;

constexpr int kScanTemplateTriangles = 104000;
constexpr int kScanTargetTriangles = 100000;
constexpr int kScanLandmarks = 7;
constexpr int kScanPaired[] = {0, 1, 3, 4};

// Stretched by 1.3 along the body (x), then turned and moved.
Toolbox::CPoint<float> Stretch(const Toolbox::CPoint<float>& p)
{
    return Bunny::Move(Toolbox::CPoint<float>(1.3f * p.x, p.y, p.z));
}

struct ScanCase
{
    CMesh templateMesh, target;
    Points landmarks, paired, truth; // template's, target's, and where the stretch puts the template's
    float bodyLength = 0;
};

const ScanCase& MakeScanCase()
{
    static const ScanCase scan = []
    {
        ScanCase c;
        const CMesh refined = LoopSubdivided(Bunny::Load(), 3);
        c.templateMesh.DecimateFrom(refined, kScanTemplateTriangles, CProgressManager());
        CMesh other;
        other.DecimateFrom(refined, kScanTargetTriangles, CProgressManager());
        c.templateMesh.ComputeVertexNormals();
        c.target = other;
        float low = INFINITY, high = -INFINITY;
        for (int i = 0; i < other.GetVertexCount(); ++i)
        {
            c.target.GetVertex(i) = Stretch(other.GetVertex(i));
            low = std::min(low, 1.3f * other.GetVertex(i).x);
            high = std::max(high, 1.3f * other.GetVertex(i).x);
        }
        c.target.ComputeVertexNormals();
        c.bodyLength = high - low;
        std::vector<int> vertices = Bunny::LandmarkVertices(c.templateMesh);
        vertices.resize(kScanLandmarks);
        for (const int v : vertices)
        {
            c.landmarks.push_back(c.templateMesh.GetVertex(v));
            c.truth.push_back(Stretch(c.templateMesh.GetVertex(v)));
        }
        for (const int k : kScanPaired)
            c.paired.push_back(c.truth[static_cast<std::size_t>(k)]);
        return c;
    }();
    return scan;
}

// The largest distance of a transferred landmark from its true place, in percent of the body length.
double WorstLandmarkPercent(const ScanCase& c, const std::vector<TransferLandmark>& landmarks)
{
    double worst = 0;
    for (const TransferLandmark& landmark : landmarks)
    {
        const std::size_t k = static_cast<std::size_t>(std::stoi(landmark.name) - 1);
        if (k < c.truth.size())
            worst = std::max(worst, 100.0 * (landmark.position - c.truth[k]).Length() / c.bodyLength);
    }
    return worst;
}

void BM_ScanTransfer(benchmark::State& state)
{
    const ScanCase& c = MakeScanCase();
    Points templateControl, others;
    std::vector<TransferLandmark> transferred;
    for (std::size_t k = 0; k < c.landmarks.size(); ++k)
    {
        const bool paired = std::find(std::begin(kScanPaired), std::end(kScanPaired), static_cast<int>(k)) !=
                            std::end(kScanPaired);
        (paired ? templateControl : others).push_back(c.landmarks[k]);
        if (!paired)
            transferred.push_back({std::to_string(k + 1), 0, 0, {}, {0, 0, 0}});
    }
    TransferEngineData::PhaseTimes times;
    for (auto _ : state)
    {
        std::string error;
        const Points positions = RunEngine(c.templateMesh, c.target, templateControl, c.paired, others, times, error);
        for (std::size_t i = 0; i < positions.size() && i < transferred.size(); ++i)
            transferred[i].position = positions[i];
        if (!error.empty())
            state.SkipWithError(error.c_str());
    }
    SetPhaseCounters(state, times);
    state.counters["triangles"] = c.templateMesh.GetTriangleCount();
    state.counters["worst_landmark_percent_of_body"] = WorstLandmarkPercent(c, transferred);
}

// The statuses the plug-in reports, with the time each arrived.
struct StatusLog
{
    std::mutex lock;
    std::vector<std::pair<Clock::time_point, std::string>> entries;

    static bool Record(const char* text, void* self)
    {
        auto* log = static_cast<StatusLog*>(self);
        const std::lock_guard<std::mutex> guard(log->lock);
        log->entries.emplace_back(Clock::now(), text != nullptr ? text : "");
        return true;
    }
};

// The phase a status text belongs to.
std::string PhaseOf(const std::string& status)
{
    for (const char* phase : {"preparing", "Spin-image matching", "Spin images", "Translation pass"})
        if (status.find(phase) != std::string::npos)
            return phase;
    return "other";
}

void BM_ScanTransferThroughHost(benchmark::State& state)
{
    const ScanCase& c = MakeScanCase();
    StreamTest::TempFolder folder;
    std::filesystem::create_directory(folder.File("Plugins"));
    std::filesystem::create_directory(folder.File("transfer"));
    setenv("TESSOREL_TRANSFER_DIR", folder.File("transfer").c_str(), 1);
    const std::string copy = folder.File("Plugins/TessorelTransfer.so");
    std::filesystem::copy_file(TESSOREL_TRANSFER_PLUGIN, copy);
    CPluginLibrary plugin;
    if (!plugin.Load(copy, "TessorelTransfer.so", false))
        return state.SkipWithError(plugin.GetErrorText().c_str());
    const std::string path = folder.File("transfer.tess");
    CModelDatabase database;
    if (!CModelDatabase::CreateNewFile("transfer", path) || !database.Open(path))
        return state.SkipWithError("the project cannot be made");
    const std::vector<int> ids = TransferTestProject::FillProject(database, {"bunny.ply", c.templateMesh, c.landmarks},
                                                                  {{"copy.ply", c.target, {}}});
    if (ids.empty())
        return state.SkipWithError("the project cannot be filled");
    {
        // The target's four landmarks, paired with the atlas's by number.
        CLandmarkData data = TransferTestProject::SinglePoints({"copy.ply", c.target, c.paired});
        data.SelectCorrespondence("bunny.ply");
        for (std::size_t j = 0; j < c.paired.size(); ++j)
            data.GetActiveCorrespondence()->SetSinglePointPair(static_cast<int>(j), kScanPaired[j]);
        std::unique_ptr<CMeshBlend::CMeshDatabase> item(CMeshBlend::CMeshDatabase::Create(ids[1], &database));
        CLandmarkData atlas = TransferTestProject::SinglePoints({"bunny.ply", c.templateMesh, c.landmarks});
        atlas.SelectCorrespondence("copy.ply");
        for (std::size_t j = 0; j < c.paired.size(); ++j)
            atlas.GetActiveCorrespondence()->SetSinglePointPair(kScanPaired[j], static_cast<int>(j));
        std::unique_ptr<CMeshBlend::CMeshDatabase> atlasItem(CMeshBlend::CMeshDatabase::Create(ids[0], &database));
        if (!item->WriteLandmarks(data) || !atlasItem->WriteLandmarks(atlas) || !database.UpdateFile())
            return state.SkipWithError("the landmarks cannot be stored");
    }
    std::map<std::string, double> phases;
    std::string summary;
    double total = 0;
    for (auto _ : state)
    {
        StatusLog log;
        CPluginOperationHelperV3 host;
        host.plugin = &plugin;
        host.operationIndex = 9;
        host.database = &database;
        host.itemIds = ids;
        host.atlasId = ids[0];
        host.progress.SetMessageCallback(&StatusLog::Record, &log);
        host.callbacks.showMessage = [&summary](const std::string& text) { summary += text; };
        CPluginOperationRequest request;
        request.operation = *plugin.GetOperation(9);
        request.jobs = MakePluginJobs(database, request.operation.type, ids);
        std::string report;
        bool succeeded = false;
        const Clock::time_point start = Clock::now();
        std::thread worker([&] { succeeded = RunPluginOperation(host, request, report); });
        worker.join();
        const Clock::time_point end = Clock::now();
        total = std::chrono::duration<double>(end - start).count();
        if (!succeeded)
            state.SkipWithError((report + summary).c_str());
        // Each phase runs from its first status to the next phase's first status.
        Clock::time_point from = start;
        std::string phase = "inputs";
        for (const auto& [time, text] : log.entries)
            if (PhaseOf(text) != phase)
            {
                phases[phase] += std::chrono::duration<double>(time - from).count();
                from = time;
                phase = PhaseOf(text);
            }
        phases[phase] += std::chrono::duration<double>(end - from).count();
    }
    for (const auto& [phase, seconds] : phases)
        state.counters["s_" + phase] = seconds;
    state.counters["s_total"] = total;
    std::unique_ptr<CMeshBlend::CMeshDatabase> item(CMeshBlend::CMeshDatabase::Create(ids[1], &database));
    CLandmarkData stored;
    bool newer = false;
    std::vector<TransferLandmark> landmarks;
    const COneWayCurveCorrespondence* pairing =
        item && item->ReadLandmarks(stored, newer) ? stored.GetCorrespondence(stored.FindCorrespondence("bunny.ply"))
                                                   : nullptr;
    // Each stored point is named by the atlas point it pairs with.
    for (int i = 0; pairing != nullptr && i < pairing->GetNumberOfSinglePointPairs(); ++i)
    {
        const auto& pair = pairing->GetSinglePointPair(i);
        landmarks.push_back({std::to_string(pair.b + 1), 0, 0,
                             stored.GetPoint(stored.GetSinglePoint(pair.a).GetPointIndex()).position, {0, 0, 0}});
    }
    state.counters["stored_landmarks"] = static_cast<double>(landmarks.size());
    state.counters["worst_landmark_percent_of_body"] = WorstLandmarkPercent(c, landmarks);
    unsetenv("TESSOREL_TRANSFER_DIR");
}

} // namespace

BENCHMARK(BM_ScanTransfer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ScanTransferThroughHost)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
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
