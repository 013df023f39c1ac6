// Benchmarks of the project database: opening a project of 1,000 models of 10,000 triangles (headers
// only: compared with a project of the same items holding tiny meshes), saving one specimen's landmarks
// in projects of 10 and of 1,000 items, and importing 100 mesh files.
// Big studies: importing one NTSys file of 2,000, 7,000 and 12,000 specimens x 20 landmarks into a new
// project (as the tree's Import runs it), and on the study of 12,000: opening it (with the mending of
// repeated correspondences that the program's Open runs), walking it as the tree fills itself, merging
// the same file into it again (unpaired, and paired with its atlas), and deleting 5,000 and 10,000
// specimens: one by one (the database's own figure) and in one DeleteItems, as the tree's Delete does.
//
// The projects are generated once into a temporary folder, which is removed at the end.

#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/ImportFiles.h"
#include "project/RepairDuplicateCorrespondences.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"

#include "tests/common/PairWithTheFirst.h"
#include "tests/common/WriteStudyDta.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A grid of 51 x 99 vertices (5,049) and 10,000 triangles, as binary PLY bytes, with a little relief so
// that the coordinates do not compress away.
std::string GridPly(int seed)
{
    constexpr int kColumns = 51;
    constexpr int kRows = 99;
    std::string header =
        "ply\r\nformat binary_little_endian 1.0\r\nelement vertex " + std::to_string(kColumns * kRows) +
        "\r\nproperty float x\r\nproperty float y\r\nproperty float z\r\nelement face 10000\r\n"
        "property list uchar int vertex_indices\r\nend_header\r\n";
    std::string body;
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1u;
    for (int r = 0; r < kRows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
        {
            state = state * 1664525u + 1013904223u;
            const float xyz[3] = {static_cast<float>(c), static_cast<float>(r),
                                  static_cast<float>(state >> 8) / 16777216.0f};
            body.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
        }
    }
    int triangles = 0;
    for (int r = 0; r + 1 < kRows && triangles < 10000; ++r)
    {
        for (int c = 0; c + 1 < kColumns && triangles < 10000; ++c)
        {
            const int v = r * kColumns + c;
            for (const auto& t :
                 {std::array<int, 3>{v, v + 1, v + kColumns}, {v + 1, v + kColumns + 1, v + kColumns}})
            {
                body.push_back(3);
                body.append(reinterpret_cast<const char*>(t.data()), 12);
                ++triangles;
            }
        }
    }
    return header + body;
}

std::string LandmarkBytes(const CLandmarkData& data)
{
    Toolbox::CMemoryFile stream;
    data.Write(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()),
                       static_cast<std::size_t>(stream.Tell()));
}

// A specimen's landmarks: 60 points, 20 single points, 8 curves and 2 patches.
CLandmarkData SampleLandmarks(int revision)
{
    CLandmarkData data;
    for (int i = 0; i < 60; ++i)
    {
        CLandmarkPoint point;
        point.position =
            Toolbox::CPoint<float>(i * 0.5f, (i * 7 % 13) * 1.5f, static_cast<float>(revision % 17));
        point.normal = Toolbox::CVector<float>(0, 0, 1);
        data.FindOrAddPoint(point, -1);
    }
    for (int i = 0; i < 20; ++i)
        data.AddSinglePoint(i);
    for (int i = 0; i < 8; ++i)
        data.AddCurve(20 + 3 * i, 21 + 3 * i, 22 + 3 * i);
    data.AddPatch({44, 45, 46, 47, 48, 49, 50, 51, 52});
    data.AddPatch({51, 52, 53, 54, 55, 56, 57, 58, 59});
    return data;
}

class CBenchFolder
{
public:
    CBenchFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("tessorel-projectbench-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~CBenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

CBenchFolder& Folder()
{
    static CBenchFolder folder;
    return folder;
}

// A project of count models (each with its landmark child) whose meshes are mesh; made once per name.
std::string MakeProject(const std::string& name, int count, const std::string& mesh)
{
    const std::string path = Folder().File(name);
    if (std::filesystem::exists(path))
        return path;
    CModelDatabase::CreateNewFile(name, path);
    CModelDatabase database;
    database.Open(path);
    const std::string landmarks = LandmarkBytes(SampleLandmarks(0));
    for (int i = 0; i < count; ++i)
    {
        Toolbox::CMemoryFile meshStream;
        Toolbox::CMemoryFile landmarkStream;
        meshStream.Assign(mesh.data(), mesh.size());
        meshStream.Seek(0, Toolbox::CGenericFile::kSeekEnd);
        landmarkStream.Assign(landmarks.data(), landmarks.size());
        landmarkStream.Seek(0, Toolbox::CGenericFile::kSeekEnd);
        CImportQuestions questions;
        int id = 0;
        database.ImportModel(meshStream, landmarkStream, "specimen" + std::to_string(i), ".ply", 0, questions,
                             id);
    }
    return path;
}

const std::string& LargeMesh()
{
    static const std::string mesh = GridPly(1);
    return mesh;
}

void BM_OpenProject(benchmark::State& state)
{
    const bool large = state.range(0) != 0;
    const std::string path =
        large ? MakeProject("large.tess", 1000, LargeMesh()) : MakeProject("tiny.tess", 1000, "ply tiny");
    for (auto _ : state)
    {
        CModelDatabase database;
        benchmark::DoNotOptimize(database.Open(path));
        state.counters["items"] = static_cast<double>(database.GetItems().size());
    }
    state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.SetLabel(large ? "1000 models of 10000 triangles" : "1000 models of 8-byte meshes");
}
BENCHMARK(BM_OpenProject)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SaveLandmarks(benchmark::State& state)
{
    const int models = static_cast<int>(state.range(0));
    const std::string name = models == 1000 ? "large.tess" : "save" + std::to_string(models) + ".tess";
    const std::string path = MakeProject(name, models, LargeMesh());
    CModelDatabase database;
    database.Open(path);
    // The specimen in the middle of the project.
    const int model = database.FindItem("specimen" + std::to_string(models / 2), 0, false);
    std::unique_ptr<CMeshBlend::CMeshInterface> storage(CMeshBlend::CMeshDatabase::Create(model, &database));
    int revision = 0;
    const CLandmarkData data = SampleLandmarks(1);
    for (auto _ : state)
    {
        ++revision;
        if (!storage->WriteLandmarks(data))
            state.SkipWithError("the landmarks could not be stored");
    }
    state.counters["items"] = static_cast<double>(database.GetItems().size());
    state.counters["stream bytes"] = static_cast<double>(LandmarkBytes(data).size());
}
BENCHMARK(BM_SaveLandmarks)->Arg(5)->Arg(500)->Arg(1000)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_ImportMeshes(benchmark::State& state)
{
    for (int i = 0; i < 100; ++i)
    {
        const std::string file = Folder().File("import" + std::to_string(i) + ".ply");
        if (std::filesystem::exists(file))
            continue;
        const std::string mesh = GridPly(100 + i);
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(mesh.data(), 1, mesh.size(), out);
        std::fclose(out);
    }
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string path = Folder().File("imports" + std::to_string(round++) + ".tess");
        CModelDatabase::CreateNewFile("imports", path);
        CModelDatabase database;
        database.Open(path);
        CImportQuestions questions;
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
        {
            int id = 0;
            if (!database.ImportFile(Folder().File("import" + std::to_string(i) + ".ply"), 0, questions, id))
                state.SkipWithError("an import failed");
        }
        state.PauseTiming();
        database.Close();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ImportMeshes)->Iterations(3)->Unit(benchmark::kMillisecond);

// The NTSys file of a study of n specimens x 20 landmarks; written once per n.
std::string StudyDta(int specimens)
{
    const std::string path = Folder().File("study" + std::to_string(specimens) + ".dta");
    std::string error;
    if (!std::filesystem::exists(path))
        WriteStudyDta(path, specimens, 20, error);
    return path;
}

// Imports the study file of that size into a new project at path, as the tree's Import does; false when
// the import failed.
bool ImportStudy(int specimens, const std::string& path, CModelDatabase& database)
{
    CModelDatabase::CreateNewFile("study", path);
    if (!database.Open(path))
        return false;
    CImportQuestions questions;
    ImportFiles(database, {StudyDta(specimens)}, 0, questions, "9999", CProgressManager());
    return !questions.failed && !questions.cancelled && database.GetItems().size() > std::size_t(specimens);
}

// The project of the study of 12,000 specimens, made once; paired: every specimen paired with the first
// (the atlas) on all 20 landmarks, as a study is paired before its export.
const std::string& BigStudy(bool paired = false)
{
    static const std::string path = []
    {
        const std::string made = Folder().File("study12000.tess");
        CModelDatabase database;
        ImportStudy(12000, made, database);
        return made;
    }();
    static const std::string pairedPath = []
    {
        const std::string made = Folder().File("paired12000.tess");
        std::filesystem::copy_file(path, made);
        CModelDatabase database;
        database.Open(made);
        std::vector<int> specimens;
        for (const auto& item : database.GetItems())
            if (item->GetType() == CModelDatabase::kTypePoints)
                specimens.push_back(item->GetId());
        PairWithTheFirst(database, specimens, 20);
        return made;
    }();
    return paired ? pairedPath : path;
}

// A fresh copy of the study of 12,000 specimens (paired or not), open in database.
bool OpenBigStudyCopy(CModelDatabase& database, bool paired = false)
{
    const std::string copy = Folder().File("study-copy.tess");
    std::error_code error;
    std::filesystem::copy_file(BigStudy(paired), copy, std::filesystem::copy_options::overwrite_existing,
                               error);
    return !error && database.Open(copy);
}

void BM_ImportStudy(benchmark::State& state)
{
    const int specimens = static_cast<int>(state.range(0));
    StudyDta(specimens);
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string path = Folder().File("imported" + std::to_string(round++) + ".tess");
        CModelDatabase database;
        state.ResumeTiming();
        if (!ImportStudy(specimens, path, database))
            state.SkipWithError("the import failed");
        state.PauseTiming();
        state.counters["items"] = static_cast<double>(database.GetItems().size());
        database.Close();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * specimens);
}
BENCHMARK(BM_ImportStudy)->Arg(2000)->Arg(7000)->Arg(12000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenStudy(benchmark::State& state)
{
    const std::string& path = BigStudy();
    for (auto _ : state)
    {
        CModelDatabase database;
        if (!database.Open(path))
            state.SkipWithError("the study could not be opened");
        // The program's Open mends repeated correspondences next: it reads every specimen's landmarks.
        benchmark::DoNotOptimize(RepairDuplicateCorrespondences(database).removed);
        state.counters["items"] = static_cast<double>(database.GetItems().size());
    }
}
BENCHMARK(BM_OpenStudy)->Iterations(3)->Unit(benchmark::kMillisecond);

// The queries the project tree makes while it fills itself: every item's children, whether it is hidden.
int WalkTree(const CModelDatabase& database, int id)
{
    int shown = 0;
    for (const int child : database.GetChildren(id))
    {
        if (database.IsHiddenItem(child))
            continue;
        benchmark::DoNotOptimize(database.GetItem(child).GetName().size());
        shown += 1 + WalkTree(database, child);
    }
    return shown;
}

void BM_WalkStudyTree(benchmark::State& state)
{
    CModelDatabase database;
    if (!database.Open(BigStudy()))
        state.SkipWithError("the study could not be opened");
    int shown = 0;
    for (auto _ : state)
        shown = WalkTree(database, 0);
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_WalkStudyTree)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MergeIntoStudy(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CModelDatabase database;
        if (!OpenBigStudyCopy(database, state.range(0) != 0))
            state.SkipWithError("the study could not be copied");
        CImportQuestions questions;
        questions.mergeAnswer = CImportQuestions::kMerge;
        state.ResumeTiming();
        ImportFiles(database, {StudyDta(12000)}, 0, questions, "9999", CProgressManager());
        state.PauseTiming();
        if (questions.failed || questions.cancelled)
            state.SkipWithError("the merge failed");
        database.Close();
        state.ResumeTiming();
    }
}
// Argument: 1 when the study is paired with its atlas (a merge then also names what Replace would take).
BENCHMARK(BM_MergeIntoStudy)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DeleteFromStudy(benchmark::State& state)
{
    const int doomed = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        CModelDatabase database;
        if (!OpenBigStudyCopy(database))
            state.SkipWithError("the study could not be copied");
        std::vector<int> specimens;
        for (const auto& item : database.GetItems())
            if (item->GetType() == CModelDatabase::kTypePoints && static_cast<int>(specimens.size()) < doomed)
                specimens.push_back(item->GetId());
        state.ResumeTiming();
        for (const int id : specimens)
            database.DeleteItem(id);
        state.PauseTiming();
        state.counters["items left"] = static_cast<double>(database.GetItems().size());
        database.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteFromStudy)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The project tree's Delete: the same specimens in one DeleteItems, asked to go on before each (as the
// progress box's Cancel is), beside the item-by-item delete above.
void BM_DeleteManyFromStudy(benchmark::State& state)
{
    const int doomed = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        CModelDatabase database;
        if (!OpenBigStudyCopy(database))
            state.SkipWithError("the study could not be copied");
        std::vector<int> specimens;
        for (const auto& item : database.GetItems())
            if (item->GetType() == CModelDatabase::kTypePoints && static_cast<int>(specimens.size()) < doomed)
                specimens.push_back(item->GetId());
        state.ResumeTiming();
        int done = 0;
        int asked = 0;
        database.DeleteItems(
            specimens, [&asked](int, int) { return ++asked > 0; }, done);
        state.PauseTiming();
        state.counters["items left"] = static_cast<double>(database.GetItems().size());
        database.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteManyFromStudy)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The file's size through rounds of deleting a study of n specimens whole and importing it again, each
// round saved (UpdateFile, as Save does): beside it, its reference, the size of the first import. Rooms
// freed by the delete are taken by the next import and free room at the end is given back on save.
void BM_DeleteAndReimportStudy(benchmark::State& state)
{
    const int specimens = static_cast<int>(state.range(0));
    constexpr int kRounds = 5;
    StudyDta(specimens);
    for (auto _ : state)
    {
        const std::string path = Folder().File("reimported.tess");
        CModelDatabase database;
        bool ok = ImportStudy(specimens, path, database) && database.UpdateFile();
        const double first = static_cast<double>(std::filesystem::file_size(path));
        double largest = first;
        for (int round = 0; ok && round < kRounds; ++round)
        {
            int done = 0;
            CImportQuestions questions;
            ok = database.DeleteItems(database.GetChildren(0), {}, done) && database.UpdateFile();
            ImportFiles(database, {StudyDta(specimens)}, 0, questions, "9999", CProgressManager());
            ok = ok && !questions.failed && !questions.cancelled && database.UpdateFile();
            largest = std::max(largest, static_cast<double>(std::filesystem::file_size(path)));
        }
        if (!ok)
            state.SkipWithError("a delete, import or save failed");
        state.PauseTiming();
        const double last = static_cast<double>(std::filesystem::file_size(path));
        state.counters["first import MB"] = first / 1e6;
        state.counters["after 5 rounds MB"] = last / 1e6;
        state.counters["largest MB"] = largest / 1e6;
        state.counters["growth"] = last / first;
        database.Close();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteAndReimportStudy)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
