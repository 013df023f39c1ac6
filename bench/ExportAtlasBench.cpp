// The atlas searches of the Export dialog and of the species-average dialog on a study imported from one
// NTSys file of N specimens x 20 landmarks, the project's root selected: the search from each specimen's
// own pairing records (FindExportAtlases, and FindSpeciesAverageAtlases through it) beside the reference,
// the pairing of every specimen with every other (CheckCommonAtlas over the specimens' landmark data, which
// the dialog used to run; at 200 specimens only). Arguments: N, and 1 when every specimen is paired with the
// first (the atlas, in pane A beside each), 0 when none is paired.
// The whole export of such a study (N x 30 landmarks, all paired with the first) in the five formats a study
// of point sets offers - project copy, ".corr" (the specimens' landmark documents), NTSys, ".pts", ".dims" -
// through RunExport as the project tree runs it, with the time of each phase as counters (the checks before
// writing, the job loop with the project copy, the point extraction, the point files), beside the reference
// of reading every specimen's landmarks once.
#include "landmarks/CLandmarkData.h"
#include "landmarks/CheckCommonAtlas.h"
#include "landmarks/CPrimitiveSelection.h"
#include "morphometrics/ExportPointExtraction.h"
#include "project/CExportParameters.h"
#include "project/RunExport.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/FindExportAtlases.h"
#include "project/FindSpeciesAverageAtlases.h"
#include "tests/common/PairWithTheFirst.h"
#include "tests/common/WriteStudyDta.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <tuple>
#include <memory>

namespace
{
constexpr int kLandmarks = 20;

// A study project made once per size and pairing, removed at exit.
class CStudy
{
public:
    CStudy(int specimens, bool paired, int landmarks = kLandmarks)
        : m_folder(std::filesystem::temp_directory_path() /
                   ("tessorel-exportatlasbench-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
    {
        std::filesystem::create_directories(m_folder);
        const std::string dta = (m_folder / "study.dta").string();
        std::string error;
        WriteStudyDta(dta, specimens, landmarks, error);
        const std::string path = (m_folder / "study.tess").string();
        CModelDatabase::CreateNewFile("study", path);
        m_database.Open(path);
        CImportQuestions questions;
        int group = 0;
        m_database.ImportPoints(dta, 0, questions, group);
        for (const auto& item : m_database.GetItems())
            if (item && item->GetType() == CModelDatabase::kTypePoints)
                ids.push_back(item->GetId());
        if (paired)
            PairWithTheFirst(m_database, ids, landmarks);
        // The specimens' landmark documents, which the ".corr" format writes.
        for (const auto& item : m_database.GetItems())
            if (item && item->GetType() == CModelDatabase::kTypeDocument &&
                m_database.GetItemExtension(item->GetId()) == ".corr")
                documents.push_back(item->GetId());
    }

    ~CStudy()
    {
        m_database.Close();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    CModelDatabase& Database() { return m_database; }
    const std::filesystem::path& Folder() const { return m_folder; }
    std::vector<int> ids;
    std::vector<int> documents;

private:
    std::filesystem::path m_folder;
    CModelDatabase m_database;
};

CStudy& Study(int specimens, bool paired, int landmarks = kLandmarks)
{
    static std::map<std::tuple<int, bool, int>, std::unique_ptr<CStudy>> studies;
    auto& study = studies[{specimens, paired, landmarks}];
    if (study == nullptr)
        study = std::make_unique<CStudy>(specimens, paired, landmarks);
    return *study;
}

void BM_FindExportAtlases(benchmark::State& state)
{
    CStudy& study = Study(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::size_t offered = 0;
    for (auto _ : state)
    {
        std::vector<CExportAtlasCandidate> candidates;
        std::vector<int> unreadable;
        benchmark::DoNotOptimize(FindExportAtlases(study.Database(), study.ids, candidates, unreadable));
        offered = candidates.size();
    }
    state.counters["specimens"] = static_cast<double>(study.ids.size());
    state.counters["offered"] = static_cast<double>(offered);
}
BENCHMARK(BM_FindExportAtlases)
    ->ArgsProduct({{200, 2000, 5000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_FindSpeciesAverageAtlases(benchmark::State& state)
{
    CStudy& study = Study(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::size_t offered = 0;
    for (auto _ : state)
    {
        std::vector<int> atlases;
        benchmark::DoNotOptimize(FindSpeciesAverageAtlases(study.Database(), study.ids, atlases));
        offered = atlases.size();
    }
    state.counters["specimens"] = static_cast<double>(study.ids.size());
    state.counters["offered"] = static_cast<double>(offered);
}
BENCHMARK(BM_FindSpeciesAverageAtlases)
    ->ArgsProduct({{2000, 5000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The reference: the specimens read, then every one paired with every other.
void BM_PairEveryOtherReference(benchmark::State& state)
{
    CStudy& study = Study(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
    {
        std::vector<CLandmarkData> sets(study.ids.size());
        std::vector<CLandmarkData*> pointers;
        for (std::size_t i = 0; i < sets.size(); ++i)
        {
            std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
                CMeshBlend::CMeshDatabase::Create(study.ids[i], &study.Database()));
            bool newer = false;
            storage->ReadLandmarks(sets[i], newer);
            sets[i].SetModelName(study.Database().GetItem(study.ids[i]).GetName());
            pointers.push_back(&sets[i]);
        }
        std::vector<std::string> names;
        benchmark::DoNotOptimize(CheckCommonAtlas(pointers, names));
    }
    state.counters["specimens"] = static_cast<double>(study.ids.size());
}
BENCHMARK(BM_PairEveryOtherReference)
    ->Args({200, 0})
    ->Args({200, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Where the whole export's time goes: the time between progress reports is added to the phase the report
// belongs to, told by its total (the checks and the job loop report over the items, the extraction over the
// specimens plus one, the point files over the kept specimens plus one).
struct CPhaseClock
{
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    std::map<std::string, double> seconds;
    std::string phase = "checks";

    static bool Report(int, int total, void* data)
    {
        auto& clock = *static_cast<CPhaseClock*>(data);
        const auto now = std::chrono::steady_clock::now();
        clock.seconds[clock.phase] += std::chrono::duration<double>(now - clock.last).count();
        clock.last = now;
        (void)total;
        return true;
    }
    static bool Text(const char* text, void* data)
    {
        auto& clock = *static_cast<CPhaseClock*>(data);
        Report(0, 0, data);
        clock.phase = text;
        return true;
    }
};

constexpr int kWholeLandmarks = 30;

void BM_WholeExport(benchmark::State& state)
{
    CStudy& study = Study(static_cast<int>(state.range(0)), true, kWholeLandmarks);
    std::size_t written = 0;
    CPhaseClock clock;
    int round = 0;
    std::vector<std::string> reported;
    bool failed = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::filesystem::path out = study.Folder() / ("out" + std::to_string(round++));
        std::filesystem::create_directories(out);
        CExportParameters p;
        p.database = &study.Database();
        p.folder = out.string() + "/";
        p.projectFileName = "copy.tess";
        p.ntsysFileName = "study.dta";
        p.atlasId = study.ids.front();
        for (const int id : study.ids)
            p.jobs.emplace_back(CExportParameters::kProjectCopy, id);
        for (const int document : study.documents)
            p.jobs.emplace_back(CExportParameters::kCorrespondences, document);
        for (const int code :
             {CExportParameters::kNtsys, CExportParameters::kPoints, CExportParameters::kDimensions})
            for (const int id : study.ids)
                p.jobs.emplace_back(code, id);
        p.selection = nullptr; // every primitive
        p.ask = [](const std::string&) { return true; };
        p.questions.report = [&reported](const std::string& text) { reported.push_back(text); };
        clock = CPhaseClock();
        p.progress.SetProgressCallback(&CPhaseClock::Report, &clock);
        p.progress.SetMessageCallback(&CPhaseClock::Text, &clock);
        p.extractPoints = MakeExportPointExtraction(nullptr, true, p.progress, false, p.questions.report);
        state.ResumeTiming();
        failed = !RunExport(p) || failed;
        state.PauseTiming();
        CPhaseClock::Text("", &clock);
        written = p.written.size();
        std::error_code ignored;
        std::filesystem::remove_all(out, ignored);
        state.ResumeTiming();
    }
    if (failed || !reported.empty())
        state.SkipWithError(
            ("the export failed: " + (reported.empty() ? std::string() : reported.front())).c_str());
    state.counters["files"] = static_cast<double>(written);
    for (const auto& [phase, seconds] : clock.seconds)
        if (!phase.empty() || seconds > 0)
            state.counters["s " + (phase.empty() ? std::string("writing") : phase)] = seconds;
}
BENCHMARK(BM_WholeExport)->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reference: every specimen's landmarks read once from the project.
void BM_ReadEveryLandmarkSetReference(benchmark::State& state)
{
    CStudy& study = Study(static_cast<int>(state.range(0)), true, kWholeLandmarks);
    for (auto _ : state)
        for (const int id : study.ids)
        {
            std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
                CMeshBlend::CMeshDatabase::Create(id, &study.Database()));
            CLandmarkData data;
            bool newer = false;
            benchmark::DoNotOptimize(storage->ReadLandmarks(data, newer));
        }
}
BENCHMARK(BM_ReadEveryLandmarkSetReference)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
