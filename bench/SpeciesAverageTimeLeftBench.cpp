// The time left the progress strip shows during a species average, beside the time that was really left.
// ComputeSpeciesAverage runs whole, its reports fed to the bar and the strip as the project tree feeds them
// (SpeciesAverageStrip), the strip asked four times a second as the view asks it. Specimens: "spheres", the
// four generated models of the bench project (SpeciesAverageProject), "scans", the atlas and the moved
// scan of the test data's average-peg (the workflow's bunnies), or of the folder TESSOREL_TIMELEFT_SCANS
// names (its scans of the same names), and "cut scans", the atlas cut below y = 0.045 and its decimated copy
// cut 30 voxels of the resolution 150 higher (or as many as TESSOREL_TIMELEFT_CUT_APART says) (open scans
// whose count beyond the bands is most of the fields' work; the log's line of that count is printed); at
// resolutions 150 and 300 (400 with TESSOREL_TIMELEFT_400 set). Run it as it is for all threads, and under
// `taskset -c 0` for one core. Per run: the machine's load, the threads, each step's seconds, share of the
// run and CPU seconds beside its usual CPU seconds (SpeciesAverageWork: where the bar's model is off), the
// ratio of the time left shown to the time really left over the run's time (min, 10%, median, 90%, max)
// overall and per step, the share of the run's time in which it lay within 0.75-1.33 (and in which it lay
// within that or within half a second, the steps of the strip's text), and a line every twentieth of the run
// with the CPU seconds the process got a second. TESSOREL_TIMELEFT_TRACE prints each new inner report with
// its time; TESSOREL_TIMELEFT_KEEP names a folder the run's work files (fields, surfaces, the average) are
// copied into. Figures are printed, not asserted. "hole mix": the atlas and the moved scan closed, the
// decimated copy with a hole 10 voxels (at 150) across, and the copy cut 16 voxels above
// the atlas's cut (a count beyond the bands as long as between cuts, but no opening every scan shares); what
// the run says is printed.

#include "bench/SpeciesAverageProject.h"
#include "bench/SpeciesAverageStrip.h"
#include "fields/ComputeSpeciesAverage.h"
#include "fields/FieldsInOrder.h"
#include "project/CImportQuestions.h"
#include "project/CMeshList.h"
#include "project/CMeshName.h"
#include "tests/morphometrics/ScanAverage.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using SpeciesAverageStrip::Clock;
using SpeciesAverageStrip::CSample;
using SpeciesAverageStrip::Seconds;

// The one-minute load of the machine, as uptime says it.
double Load()
{
    std::ifstream file("/proc/loadavg");
    double load = -1;
    file >> load;
    return load;
}

enum class Specimens
{
    spheres,
    scans,
    cutScans,
    holeMix
};

const char* Name(Specimens specimens)
{
    return specimens == Specimens::spheres    ? "spheres"
           : specimens == Specimens::scans    ? "scans"
           : specimens == Specimens::cutScans ? "cut scans"
                                              : "hole mix";
}

// The scan name of the test data's folder from, edited, written into folder as saved with its landmarks,
// added to list.
void AddScan(const std::filesystem::path& folder, const char* from, const char* name,
             const std::string& saved, const std::function<CMesh(const CMesh&)>& edit,
             CMeshBlend::CMeshList& list)
{
    std::unique_ptr<CMeshBlend::CMeshName> source(
        CMeshBlend::CMeshName::Create(TESSOREL_TEST_DATA_DIR + std::string(from), name));
    CMesh mesh;
    CLandmarkData landmarks;
    bool newer = false;
    if (!source->LoadMesh(mesh) || !source->ReadLandmarks(landmarks, newer))
        std::printf("  could not read %s\n", name);
    landmarks.SetModelName(name);
    std::filesystem::create_directories(folder / saved);
    const std::string into = (folder / saved).string() + "/";
    std::unique_ptr<CMeshBlend::CMeshName> copy(CMeshBlend::CMeshName::Create(into, name));
    copy->SaveMesh(edit(mesh));
    copy->WriteLandmarks(landmarks);
    list.Add(CMeshBlend::CMeshName::Create(into, name));
}

// The cut scans, or the mix of closed scans, one with a hole and one cut, written into folder with their
// landmarks, added to list, the atlas first.
void AddOpenScans(Specimens specimens, const std::filesystem::path& folder, CMeshBlend::CMeshList& list)
{
    constexpr float kAtlasCut = 0.045f, kVoxelAt150 = 0.00104f;
    const auto openBelow = [](float y)
    { return [y](const CMesh& mesh) { return ScanAverage::OpenBelow(mesh, y); }; };
    const auto asIs = [](const CMesh& mesh) { return mesh; };
    if (specimens == Specimens::cutScans)
    {
        const char* apart = std::getenv("TESSOREL_TIMELEFT_CUT_APART");
        const float voxels = apart ? std::strtof(apart, nullptr) : 30;
        AddScan(folder, "/average-peg/", "lapin_atlas_été.ply", "atlas", openBelow(kAtlasCut), list);
        AddScan(folder, "/average-decimated/", "lapin_décimé.ply", "copy",
                openBelow(kAtlasCut + voxels * kVoxelAt150), list);
        return;
    }
    // A foramen 10 voxels across at 150, in the atlas's frame as the decimated copy's.
    const auto foramen = [](const CMesh& mesh)
    {
        const Toolbox::CPoint<float> centre(-0.0065f, 0.0912f, 0.0568f);
        int nearest = 0;
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            if ((mesh.GetVertex(v) - centre).Length() < (mesh.GetVertex(nearest) - centre).Length())
                nearest = v;
        return ScanAverage::Punch(mesh, {mesh.GetVertex(nearest)}, 5 * kVoxelAt150);
    };
    AddScan(folder, "/average-peg/", "lapin_atlas_été.ply", "atlas", asIs, list);
    AddScan(folder, "/average-decimated/", "lapin_décimé.ply", "holed", foramen, list);
    AddScan(folder, "/average-decimated/", "lapin_décimé.ply", "cut", openBelow(kAtlasCut + 16 * kVoxelAt150),
            list);
    AddScan(folder, "/average-peg/", "lapin_déplacé.ply", "moved", asIs, list);
}

// The chosen specimens, written into folder, added to list (the atlas first).
void AddSpecimens(Specimens specimens, const std::filesystem::path& folder, CModelDatabase& database,
                  CMeshBlend::CMeshList& list)
{
    if (specimens == Specimens::cutScans || specimens == Specimens::holeMix)
        return AddOpenScans(specimens, folder, list);
    std::vector<int> ids;
    if (specimens == Specimens::spheres)
    {
        constexpr int kSpheres = 4;
        database.Open(SpeciesAverageProject::Make(folder, kSpheres));
        ids = SpeciesAverageProject::ModelIds(database, kSpheres);
    }
    else
    {
        const std::string path = (folder / "scans.tess").string();
        CModelDatabase::CreateNewFile("scans", path);
        database.Open(path);
        CImportQuestions questions;
        const char* other = std::getenv("TESSOREL_TIMELEFT_SCANS");
        const std::string scansFolder = other ? other : TESSOREL_TEST_DATA_DIR "/average-peg";
        for (const char* name : {"lapin_atlas_été.ply", "lapin_déplacé.ply"})
        {
            int id = 0;
            if (database.ImportModelFile(scansFolder + "/" + name, 0, questions, id))
                ids.push_back(id);
        }
    }
    for (const int id : ids)
        list.Add(CMeshBlend::CMeshDatabase::Create(id, &database));
}

// The value below which share q (0..1) of the run's time lies, each sample standing until the next.
double TimeQuantile(std::vector<std::pair<double, double>> weighted, double q)
{
    if (weighted.empty())
        return NAN;
    std::sort(weighted.begin(), weighted.end());
    double total = 0;
    for (const auto& [value, weight] : weighted)
        total += weight;
    double sum = 0;
    for (const auto& [value, weight] : weighted)
        if ((sum += weight) >= q * total)
            return value;
    return weighted.back().first;
}

// The ratios shown / really left of the samples of step (0: all) with the time each stood, and the share of
// that time within 0.75-1.33.
void PrintRatios(const std::vector<CSample>& samples, double run, int step, const char* label)
{
    std::vector<std::pair<double, double>> weighted;
    double within = 0, near = 0, shown = 0, none = 0;
    for (std::size_t k = 0; k + 1 < samples.size(); ++k)
    {
        const CSample& s = samples[k];
        const double stood = samples[k + 1].seconds - s.seconds;
        if ((step != 0 && s.step != step) || stood <= 0)
            continue;
        if (s.left < 0)
        {
            none += stood;
            continue;
        }
        const double ratio = s.left / 1000.0 / std::max(1e-3, run - s.seconds);
        weighted.emplace_back(ratio, stood);
        shown += stood;
        if (ratio >= 0.75 && ratio <= 1.33)
            within += stood;
        // The strip's text moves in half seconds.
        if ((ratio >= 0.75 && ratio <= 1.33) || std::abs(s.left / 1000.0 - (run - s.seconds)) <= 0.5)
            near += stood;
    }
    if (weighted.empty())
    {
        std::printf("  | %s | none shown for %.1f s |\n", label, none);
        return;
    }
    std::printf("  | %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.0f%% of %.1f s | %.0f%% | %.1f s |\n", label,
                TimeQuantile(weighted, 0), TimeQuantile(weighted, 0.1), TimeQuantile(weighted, 0.5),
                TimeQuantile(weighted, 0.9), TimeQuantile(weighted, 1), 100 * within / shown, shown,
                100 * near / shown, none);
}

void Report(const SpeciesAverageStrip::CRecorder& strip, double run, double cpuAtEnd, int resolution,
            int specimens)
{
    const std::vector<CSample>& samples = strip.Samples();
    const std::vector<double>& starts = strip.StepStarts();
    const CSpeciesAverageWork usual = SpeciesAverageWork(resolution, specimens, ResolveThreadCount(0));
    const std::vector<double>& cpu = strip.StepCpu();
    std::printf("  | step | began s | seconds | of the run | CPU s | usual CPU s |\n");
    for (std::size_t k = 0; k < starts.size() && k < 5; ++k)
    {
        const double end = k + 1 < starts.size() ? starts[k + 1] : run;
        const double cpuEnd = k + 1 < cpu.size() ? cpu[k + 1] : cpuAtEnd;
        std::printf("  | %zu | %.2f | %.2f | %.3f | %.2f | %.2f |\n", k + 1, starts[k], end - starts[k],
                    (end - starts[k]) / run, cpuEnd - cpu[k], usual[k]);
    }
    std::printf("  ratio of the time left shown to the time really left, over the run's time:\n"
                "  | step | min | 10%% | median | 90%% | max | within 0.75-1.33 | or within 0.5 s | no time "
                "shown |\n");
    PrintRatios(samples, run, 0, "all");
    for (int step = 1; step <= 4; ++step)
        PrintRatios(samples, run, step, std::to_string(step).c_str());
    std::printf(
        "  | s | step | bar | shown s | really left s | ratio | CPU s a second since the line before |\n");
    double next = 0;
    const CSample* before = nullptr;
    for (const CSample& s : samples)
        if (s.seconds >= next)
        {
            std::printf(
                "  | %.1f | %d | %d | %s | %.1f | %s | %.2f |\n", s.seconds, s.step, s.position,
                s.left < 0 ? "-" : std::to_string(s.left / 1000.0).substr(0, 5).c_str(), run - s.seconds,
                s.left < 0 ? "-" : std::to_string(s.left / 1000.0 / (run - s.seconds)).substr(0, 4).c_str(),
                before && s.seconds > before->seconds ? (s.cpu - before->cpu) / (s.seconds - before->seconds)
                                                      : 0.0);
            next += run / 20;
            before = &s;
        }
}

// What the run's two progress managers report to: the strip, and the trace of the inner reports.
struct CReports
{
    SpeciesAverageStrip::CRecorder* strip;
    Clock::time_point start;
    bool trace = std::getenv("TESSOREL_TIMELEFT_TRACE") != nullptr;
    double cpu = SpeciesAverageStrip::CRecorder::CpuSeconds();
    std::mutex mutex;
    int step = 0, last = -1;

    static bool OnStep(int step, int, void* data)
    {
        auto* self = static_cast<CReports*>(data);
        self->strip->Step(step);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->trace)
            std::printf("    trace %.3f s %.3f CPU s: step %d begins\n", Seconds(Clock::now() - self->start),
                        SpeciesAverageStrip::CRecorder::CpuSeconds() - self->cpu, step);
        self->step = step, self->last = -1;
        return true;
    }
    static bool OnWork(int inner, int total, void* data)
    {
        auto* self = static_cast<CReports*>(data);
        self->strip->Inner(inner, total);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->trace && inner != self->last)
            std::printf("    trace %.3f s %.3f CPU s: step %d, %d of %d\n",
                        Seconds(Clock::now() - self->start),
                        SpeciesAverageStrip::CRecorder::CpuSeconds() - self->cpu, self->step, inner, total);
        self->last = inner;
        return true;
    }
};

void SpeciesAverageTimeLeft(benchmark::State& state)
{
    const int resolution = static_cast<int>(state.range(0));
    const auto specimens = static_cast<Specimens>(state.range(1));
    const auto folder =
        std::filesystem::temp_directory_path() / ("tessorel-timeleft-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (auto _ : state)
    {
        CModelDatabase database;
        CMeshBlend::CMeshList list;
        AddSpecimens(specimens, folder, database, list);
        const CSpeciesAverageInput input = SpeciesAverageProject::Input(list, folder, resolution);
        const double loadBefore = Load();
        const Clock::time_point start = Clock::now();
        SpeciesAverageStrip::CRecorder strip(resolution, list.GetCount(), start);
        CReports reports{&strip, start};
        CProgressManager steps, inner;
        steps.SetProgressCallback(&CReports::OnStep, &reports);
        inner.SetProgressCallback(&CReports::OnWork, &reports);
        std::atomic<bool> finished{false};
        std::thread timer(
            [&]
            {
                for (Clock::time_point tick = Clock::now(); !finished; tick += std::chrono::milliseconds(250))
                {
                    std::this_thread::sleep_until(tick);
                    strip.Tick();
                }
            });
        CMesh average;
        std::string written;
        CAlignmentOptions options;
        options.report = [](const std::string& words)
        { std::fprintf(stderr, "  said: %s\n", words.c_str()); };
        std::ostringstream log;
        const CSpeciesAverageResult result =
            ComputeSpeciesAverage(input, steps, inner, average, written, options, &log);
        const double run = Seconds(Clock::now() - start);
        const double cpuAtEnd = SpeciesAverageStrip::CRecorder::CpuSeconds();
        if (const char* keep = std::getenv("TESSOREL_TIMELEFT_KEEP"))
            std::filesystem::copy(folder / "work", keep,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        finished = true;
        timer.join();
        std::printf("%s at %d on %d threads: %s in %.2f s, load %.1f before, %.1f after\n", Name(specimens),
                    resolution, ResolveThreadCount(0),
                    result == CSpeciesAverageResult::Done ? "done" : "NOT DONE", run, loadBefore, Load());
        std::istringstream lines(log.str());
        for (std::string line; std::getline(lines, line);)
            if (result != CSpeciesAverageResult::Done ||
                line.find("Counted the meshes beyond") != std::string::npos ||
                line.find("open rims span") != std::string::npos)
                std::printf("  %s\n", line.c_str());
        Report(strip, run, cpuAtEnd, resolution, list.GetCount());
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
}

void Cases(benchmark::internal::Benchmark* bench)
{
    for (const Specimens specimens :
         {Specimens::cutScans, Specimens::scans, Specimens::spheres, Specimens::holeMix})
    {
        const int kind = static_cast<int>(specimens);
        bench->Args({150, kind})->Args({300, kind});
        if (std::getenv("TESSOREL_TIMELEFT_400"))
            bench->Args({400, kind});
    }
}

BENCHMARK(SpeciesAverageTimeLeft)->Apply(Cases)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
