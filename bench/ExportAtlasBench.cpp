// The atlas searches of the Export dialog and of the species-average dialog on a study imported from one
// NTSys file of N specimens x 20 landmarks, the project's root selected: the search from each specimen's
// own pairing records (FindExportAtlases, and FindSpeciesAverageAtlases through it) beside the reference,
// the pairing of every specimen with every other (CheckCommonAtlas over the specimens' landmark data, which
// the dialog used to run; at 200 specimens only). Arguments: N, and 1 when every specimen is paired with the
// first (the atlas, in pane A beside each), 0 when none is paired.
#include "landmarks/CLandmarkData.h"
#include "landmarks/CheckCommonAtlas.h"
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
#include <memory>

namespace
{
constexpr int kLandmarks = 20;

// A study project made once per size and pairing, removed at exit.
class CStudy
{
public:
    CStudy(int specimens, bool paired)
        : m_folder(std::filesystem::temp_directory_path() /
                   ("tessorel-exportatlasbench-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
    {
        std::filesystem::create_directories(m_folder);
        const std::string dta = (m_folder / "study.dta").string();
        std::string error;
        WriteStudyDta(dta, specimens, kLandmarks, error);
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
            PairWithTheFirst(m_database, ids, kLandmarks);
    }

    ~CStudy()
    {
        m_database.Close();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    CModelDatabase& Database() { return m_database; }
    std::vector<int> ids;

private:
    std::filesystem::path m_folder;
    CModelDatabase m_database;
};

CStudy& Study(int specimens, bool paired)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<CStudy>> studies;
    auto& study = studies[{specimens, paired}];
    if (study == nullptr)
        study = std::make_unique<CStudy>(specimens, paired);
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

} // namespace

BENCHMARK_MAIN();
