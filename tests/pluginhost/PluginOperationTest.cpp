// Plug-in operations run against a real project: the test plug-ins are loaded with CPluginLibrary from a
// temporary Plugins folder and call the host services of a CPluginOperationHelperV3.
#include "common/StoreSpecimen.h"
#include "morphometrics/AtlasScene.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/CPluginOperationHelperV3.h"
#include "pluginhost/CPluginRunWatch.h"
#include "pluginhost/RunPluginOperation.h"
#include "project/CExportParameters.h"
#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using CMeshBlend::CMeshData;
using CMeshBlend::CMeshDatabase;

// What the host callbacks received.
struct CRecorder
{
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> progress;
    std::vector<std::string> texts;
    int shown = 0;
    bool shownMesh = false;
    bool shownLandmarks = false;
    std::string shownNote;
    int changes = 0;
    bool goOn = true;
};

AtlasScene::Motion Shift(float dx)
{
    return [dx](const Toolbox::CPoint<float>& p) { return Toolbox::CPoint<float>(p.x + dx, p.y, p.z); };
}

class PluginOperationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(folder.File("Plugins"));
        for (const char* name : {"HostServicesPlugin.so", "HostServicesV2Plugin.so", "Version2Plugin.so",
                                 "MisbehavingPlugin.so"})
            fs::copy_file(fs::path(TESSOREL_TEST_PLUGIN_DIR) / name, fs::path(folder.File("Plugins")) / name);
        ASSERT_TRUE(CModelDatabase::CreateNewFile("specimens", path));
        ASSERT_TRUE(database.Open(path));
        std::vector<CMeshData> specimens(3);
        for (std::size_t k = 0; k < specimens.size(); ++k)
            AtlasScene::MakeSphereSpecimen(specimens[k],
                                           k == 0 ? "atlas.ply" : "s" + std::to_string(k) + ".ply",
                                           Shift(static_cast<float>(k)));
        for (std::size_t k = 1; k < specimens.size(); ++k)
            AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
        for (CMeshData& specimen : specimens)
            ids.push_back(Store(specimen));
    }

    int Store(CMeshData& specimen)
    {
        return StoreSpecimen(database, specimen.GetLandmarks().GetModelName(), specimen.GetMesh(),
                             specimen.GetLandmarks());
    }

    CPluginLibrary& Load(const std::string& name)
    {
        auto library = std::make_unique<CPluginLibrary>();
        EXPECT_TRUE(library->Load(folder.File("Plugins/" + name), name, false));
        libraries.push_back(std::move(library));
        return *libraries.back();
    }

    // The plug-in's own log (its TestLog export), emptied after reading.
    std::string TakeLog(const std::string& name)
    {
        const CPluginLibrary* plugin = Loaded(name);
        EXPECT_NE(nullptr, plugin) << name;
        if (plugin == nullptr)
            return {};
        std::string text = Export<const char* (*)()>(*plugin, "TestLog")();
        Export<void (*)()>(*plugin, "TestClearLog")();
        return text;
    }

    // The library loaded under the file label name; null when none is.
    const CPluginLibrary* Loaded(const std::string& name) const
    {
        for (const auto& library : libraries)
            if (library->GetFileLabel() == name)
                return library.get();
        return nullptr;
    }

    // A test export of a loaded plug-in (TestLog, TestClearLog, TestRelease).
    template <typename Function> static Function Export(const CPluginLibrary& plugin, const char* name)
    {
        auto function = reinterpret_cast<Function>(plugin.GetExport(name));
        EXPECT_NE(nullptr, function) << name;
        return function;
    }

    // A host object on the project with the recorder behind its callbacks.
    std::unique_ptr<CPluginOperationHelperV3> Host(const CPluginLibrary& plugin, int operation,
                                                   std::vector<int> items)
    {
        auto host = std::make_unique<CPluginOperationHelperV3>();
        host->plugin = &plugin;
        host->operationIndex = operation;
        host->database = &database;
        host->itemIds = std::move(items);
        host->atlasId = ids[0];
        host->progress.SetProgressCallback(
            [](int step, int total, void* user)
            {
                auto* r = static_cast<CRecorder*>(user);
                r->progress.emplace_back(step, total);
                return r->goOn;
            },
            &recorder);
        host->progress.SetMessageCallback(
            [](const char* text, void* user)
            {
                static_cast<CRecorder*>(user)->texts.push_back(text);
                return true;
            },
            &recorder);
        host->callbacks.showMessage = [this](const std::string& text) { recorder.messages.push_back(text); };
        host->callbacks.showResult =
            [this](const CMesh* mesh, const CLandmarkData* landmarks, bool, const std::string& note)
        {
            ++recorder.shown;
            recorder.shownNote = note;
            recorder.shownMesh = mesh != nullptr && mesh->GetTriangleCount() > 0;
            recorder.shownLandmarks = landmarks != nullptr;
        };
        host->callbacks.projectChanged = [this]() { ++recorder.changes; };
        host->callbacks.askYesNo = [this](const std::string& text)
        {
            asked.push_back(text);
            return answerYes;
        };
        return host;
    }

    // Runs the operation the plug-in numbers `operation` as the project tree runs it.
    bool Run(const CPluginLibrary& plugin, int operation, std::vector<int> items, std::string& report)
    {
        auto host = Host(plugin, operation, std::move(items));
        return RunOn(*host, report);
    }

    // Runs the host's operation as the project tree runs it; the host keeps what the run left.
    bool RunOn(CPluginOperationHelperV3& host, std::string& report)
    {
        const CPluginLibrary& plugin = *host.plugin;
        CPluginOperationRequest request;
        std::size_t position = 0;
        while (position < plugin.GetOperationCount() &&
               plugin.GetOperationNumber(position) != host.operationIndex)
            ++position;
        EXPECT_LT(position, plugin.GetOperationCount())
            << "operation " << host.operationIndex << " is not offered";
        request.operation = *plugin.GetOperation(position);
        request.jobs = MakePluginJobs(database, request.operation.type, host.itemIds);
        return RunPluginOperation(host, request, report);
    }

    CLandmarkData ReadLandmarks(int id)
    {
        std::unique_ptr<CMeshDatabase> item(CMeshDatabase::Create(id, &database));
        CLandmarkData data;
        bool newer = false;
        EXPECT_TRUE(item->ReadLandmarks(data, newer));
        return data;
    }

    std::vector<unsigned char> ProjectBytes()
    {
        database.UpdateFile();
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    int ItemNamed(const std::string& name) { return database.FindItem(name, 0, false); }

    // A point set "cast" of one point at the project's top; its id (0 when it could not be stored).
    int AddCast()
    {
        CSimplePointSet cast;
        cast.AddPoint(Toolbox::CPoint<float>(1, 2, 3), false, 0);
        CImportQuestions questions;
        return database.ImportPoints2(cast, "cast", 0, questions) ? ItemNamed("cast") : 0;
    }

    // The questions the write-back asked, and the answer each gets.
    std::vector<std::string> asked;
    bool answerYes = false;

    StreamTest::TempFolder folder;
    std::string path = folder.File("specimens.tess");
    CModelDatabase database;
    std::vector<int> ids;
    std::vector<std::unique_ptr<CPluginLibrary>> libraries;
    CRecorder recorder;
};

TEST_F(PluginOperationTest, CurrentPluginSeesTheHostsOwnRecordsAndReachesEveryProgressService)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    ASSERT_EQ(11u, plugin.GetOperationCount());
    TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS> sets;
    sets.Resize(2);
    auto host = Host(plugin, 0, {ids[1]});
    EXPECT_TRUE(plugin.InvokeOperationType1(0, &sets, host.get()));
    const std::string log = TakeLog("HostServicesPlugin.so");
    EXPECT_NE(std::string::npos,
              log.find("sets " + std::to_string(reinterpret_cast<std::uintptr_t>(&sets)) + " count 2"))
        << log;
    EXPECT_NE(std::string::npos, log.find("reserved 0"));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 2}}), recorder.progress);
    EXPECT_EQ(std::vector<std::string>{"Working"}, recorder.texts);
    EXPECT_EQ(std::vector<std::string>{"Hello from the plug-in"}, recorder.messages);

    recorder.goOn = false; // Cancel: the next SetProgress answers false and the plug-in stops
    EXPECT_FALSE(plugin.InvokeOperationType1(0, &sets, host.get()));
}

TEST_F(PluginOperationTest, PointSetsAreExtractedAgainstTheAtlasAndNamedAfterTheirModels)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    std::string report;
    EXPECT_TRUE(Run(plugin, 0, {ids[0], ids[1], ids[2]}, report)) << report;
    const std::string log = TakeLog("HostServicesPlugin.so");
    EXPECT_NE(std::string::npos, log.find("count 3")) << log;
    EXPECT_NE(std::string::npos, log.find("set atlas.ply points 6")) << log;
    EXPECT_NE(std::string::npos, log.find("set s2.ply points 6")) << log;
}

TEST_F(PluginOperationTest, MeshResultsGoIntoOneNewGroupPerOperation)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    std::string report;
    ASSERT_TRUE(Run(plugin, 1, {ids[1]}, report)) << report;
    EXPECT_NE(std::string::npos, TakeLog("HostServicesPlugin.so").find("meshes 1\nadded yes"));
    const int group = ItemNamed("Plugin Result");
    ASSERT_NE(0, group);
    EXPECT_EQ(CModelDatabase::kTypeGroup, database.GetItem(group).GetType());
    const int model = database.FindItem("Result", group, true);
    ASSERT_NE(0, model);
    EXPECT_EQ(CModelDatabase::kTypeModel, database.GetItem(model).GetType());
    CMesh stored;
    std::unique_ptr<CMeshDatabase> item(CMeshDatabase::Create(model, &database));
    ASSERT_TRUE(item->LoadMesh(stored));
    std::unique_ptr<CMeshDatabase> source(CMeshDatabase::Create(ids[1], &database));
    CMesh original;
    ASSERT_TRUE(source->LoadMesh(original));
    EXPECT_EQ(original.GetTriangleCount(), stored.GetTriangleCount());
    EXPECT_EQ(1, recorder.shown);
    EXPECT_TRUE(recorder.shownMesh);
    EXPECT_FALSE(recorder.shownLandmarks);
    EXPECT_EQ(1, recorder.changes);

    ASSERT_TRUE(Run(plugin, 1, {ids[2]}, report)) << report;
    EXPECT_NE(0, ItemNamed("Plugin Result (1)")) << "the next operation's results get a group of their own";
}

// A stored point that the specimen already has, placed elsewhere, replaces the specimen's own only when the
// user says Yes; either way the specimen keeps its points, primitives and its pairing with the atlas.
TEST_F(PluginOperationTest, StoredPointSetsAreWrittenBackOnlyAfterSuccessAndNeverIntoTheAtlas)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const CLandmarkData atlasBefore = ReadLandmarks(ids[0]);
    const CLandmarkData before = ReadLandmarks(ids[1]);
    ASSERT_GT(before.GetNumberOfCorrespondences(), 0);
    std::string report;
    const auto untouched = ProjectBytes();
    auto failing = Host(plugin, 3, {ids[0], ids[1]});
    EXPECT_FALSE(RunOn(*failing, report)) << "stores, then answers false";
    EXPECT_EQ(untouched, ProjectBytes()) << "nothing written back after a false answer";
    EXPECT_EQ(
        "Nothing was written back into \"s1.ply\": the operation failed; its landmarks are as they were.",
        failing->GetClosingWords(true));

    for (const bool yes : {false, true})
    {
        SCOPED_TRACE(yes);
        asked.clear();
        answerYes = yes;
        ASSERT_TRUE(Run(plugin, 2, {ids[0], ids[1]}, report)) << report;
        EXPECT_NE(std::string::npos, TakeLog("HostServicesPlugin.so").find("stored not all"))
            << "the atlas refused";
        ASSERT_EQ(1u, asked.size());
        EXPECT_EQ(0u, asked[0].find("The transfer placed 1 landmark point that \"s1.ply\" already has"))
            << asked[0];
        const CLandmarkData after = ReadLandmarks(ids[1]);
        ASSERT_EQ(before.GetNumberOfPoints(), after.GetNumberOfPoints()) << "the specimen's own points";
        EXPECT_EQ(before.GetNumberOfSinglePoints(), after.GetNumberOfSinglePoints());
        EXPECT_FLOAT_EQ(before.GetPoint(2).position.x + (yes ? 10.0f : 0.0f), after.GetPoint(2).position.x)
            << "point \"3\"";
        EXPECT_FLOAT_EQ(before.GetPoint(0).position.x, after.GetPoint(0).position.x)
            << "\"0\" and past-the-end are ignored";
        ASSERT_EQ(before.GetNumberOfCorrespondences(), after.GetNumberOfCorrespondences());
        const int pairing = after.FindCorrespondence("atlas.ply");
        ASSERT_GE(pairing, 0) << "still paired with the atlas";
        EXPECT_EQ(before.GetCorrespondence(pairing)->GetNumberOfSinglePointPairs(),
                  after.GetCorrespondence(pairing)->GetNumberOfSinglePointPairs());
        EXPECT_FLOAT_EQ(atlasBefore.GetPoint(2).position.x, ReadLandmarks(ids[0]).GetPoint(2).position.x);
    }
}

// A type-3 operation keeps points for s1 (point "3" moved by 10), then hands over a mesh the host refuses:
// the run fails and the write-back is refused before anything of it is written, so running it again moves
// nothing either. Where the operation stored a result before the refusal, the closing box says first what
// the project holds.
TEST_F(PluginOperationTest, ARefusedResultRefusesTheWriteBackBeforeAnythingIsWritten)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const float pointThree = ReadLandmarks(ids[1]).GetPoint(2).position.x;
    const auto keeps = [](const std::string& group, const std::string& result)
    {
        return "The project keeps what the operation stored before it ended, in the group \"" + group +
               "\": \"" + result + "\".\r\n\r\n";
    };
    const struct
    {
        int operation;
        std::string holds[2]; // the closing box's first paragraph in each run, when a result was stored
    } cases[] = {
        {9, {"", ""}},
        {10, {keeps("Plugin Result", "Kept result"), keeps("Plugin Result (1)", "Kept result (1)")}},
    };
    for (const auto& c : cases)
        for (int run = 1; run <= 2; ++run)
        {
            SCOPED_TRACE(testing::Message() << "operation " << c.operation << ", run " << run);
            const auto before = ProjectBytes();
            asked.clear();
            auto host = Host(plugin, c.operation, {ids[0], ids[1]});
            std::string report;
            EXPECT_FALSE(RunOn(*host, report));
            EXPECT_NE(std::string::npos, TakeLog("HostServicesPlugin.so").find("refused added no"));
            EXPECT_TRUE(asked.empty()) << "no write-back question: " << asked.front();
            EXPECT_FLOAT_EQ(pointThree, ReadLandmarks(ids[1]).GetPoint(2).position.x) << "s1 never moved";
            const std::string& holds = c.holds[run - 1];
            if (holds.empty())
            {
                EXPECT_EQ(before, ProjectBytes()) << "the project unchanged";
            }
            const std::string box = DescribePluginRunEnd(false, false, host->DescribeOperation(), report,
                                                         host->GetClosingWords(true));
            EXPECT_EQ(0u, box.find(holds + "Nothing was written back into \"s1.ply\": a part of the "
                                           "operation's result was refused (below); its landmarks are as "
                                           "they were.\r\n\r\nAn error occurred during the plugin "
                                           "operation.\r\n\r\nThe mesh of a result from \""))
                << box;
        }
}

// Stop asked, the plug-in ran on and kept points: the write-back is asked for first, naming the run as one
// the user asked to stop; No writes nothing and says so, Yes writes as any run does.
TEST_F(PluginOperationTest, ResultsOfARunAskedToStopAreWrittenBackOnlyAfterTheUsersWord)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const float pointThree = ReadLandmarks(ids[1]).GetPoint(2).position.x;
    for (const bool yes : {false, true})
    {
        SCOPED_TRACE(yes);
        asked.clear();
        answerYes = yes;
        auto host = Host(plugin, 2, {ids[0], ids[1]});
        host->callbacks.isStopAsked = [] { return true; };
        std::string report;
        ASSERT_TRUE(RunOn(*host, report)) << report;
        ASSERT_EQ(yes ? 2u : 1u, asked.size());
        EXPECT_EQ("You asked \"Store points\" of the plug-in \"Host Services Test\" to stop, but the plug-in "
                  "did not stop: it ran on to its end and stored landmark points for \"s1.ply\".\r\nWrite "
                  "them back into the project?\r\n\r\nThese results come from a run you asked to stop. No "
                  "leaves the landmarks of the specimen as they are.",
                  asked[0]);
        EXPECT_FLOAT_EQ(pointThree + (yes ? 10.0f : 0.0f), ReadLandmarks(ids[1]).GetPoint(2).position.x);
        const std::string words = host->GetClosingWords();
        EXPECT_EQ(yes ? std::string::npos : 0u,
                  words.find("Nothing was written back into \"s1.ply\": you chose not to keep the results "
                             "of a run you asked to stop; its landmarks are as they were."))
            << words;
        EXPECT_EQ(yes, words.find("1 landmark point moved") != std::string::npos) << words;
    }
}

// The operation moves s1's point "3" while s1, edited meanwhile in a pane, gains a point there; the user
// keeps the pane's landmarks over those written back: the closing words say what the project holds
// (the pane's), not what was written back.
TEST_F(PluginOperationTest, ThePanesLandmarksKeptOverTheWriteBackAreWhatTheClosingWordsTell)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    CMeshData pane;
    pane.SetStorage(CMeshDatabase::Create(ids[1], &database));
    bool newer = false;
    ASSERT_TRUE(pane.ReadLandmarks(newer));
    CLandmarkData& held = pane.GetLandmarks();
    const float pointThree = held.GetPoint(2).position.x;
    CLandmarkPoint placed;
    placed.position = Toolbox::CPoint<float>(0.5f, 0.5f, 0.5f);
    held.AddSinglePoint(held.FindOrAddPoint(placed, -1));
    const int panePoints = held.GetNumberOfPoints();

    answerYes = true; // the write-back moves point "3"
    auto host = Host(plugin, 2, {ids[0], ids[1]});
    std::string report;
    ASSERT_TRUE(RunOn(*host, report)) << report;
    ASSERT_NE(std::string::npos, host->GetClosingWords().find("\"s1.ply\": 1 landmark point moved"));
    // The end of the task as the project view settles it: both changed, the user keeps the pane's.
    CMeshData::Reload outcome = CMeshData::Reload::kUnchanged;
    ASSERT_TRUE(pane.ReloadLandmarks(newer, outcome));
    ASSERT_EQ(CMeshData::Reload::kConflict, outcome);
    ASSERT_TRUE(pane.WriteLandmarks());
    for (const int id : host->itemIds)
        if (pane.RefersToItem(id))
            host->NotePaneKept(id, "A", pane.GetLandmarks().GetNumberOfPoints());

    const CLandmarkData stored = ReadLandmarks(ids[1]);
    EXPECT_EQ(panePoints, stored.GetNumberOfPoints());
    EXPECT_FLOAT_EQ(pointThree, stored.GetPoint(2).position.x);
    EXPECT_EQ("Written back into the project:\r\n\"s1.ply\": holds the landmarks of pane A (" +
                  std::to_string(panePoints) +
                  " landmark points), kept at your answer in place of those "
                  "written back.",
              host->GetClosingWords());
}

TEST_F(PluginOperationTest, PointsEchoedBackKeepTheirExtractedNormals)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const CLandmarkData before = ReadLandmarks(ids[1]);
    std::string report;
    ASSERT_TRUE(Run(plugin, 8, {ids[0], ids[1]}, report)) << report;
    const CLandmarkData after = ReadLandmarks(ids[1]);
    ASSERT_EQ(before.GetNumberOfPoints(), after.GetNumberOfPoints());
    for (int i = 0; i < after.GetNumberOfPoints(); ++i)
    {
        SCOPED_TRACE(i);
        const Toolbox::CVector<float>& n = before.GetPoint(i).normal;
        ASSERT_NEAR(1.0f, std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1e-5f) << "the specimen has normals";
        EXPECT_EQ(n, after.GetPoint(i).normal);
        EXPECT_EQ(before.GetPoint(i).position, after.GetPoint(i).position);
    }
}

TEST_F(PluginOperationTest, ThrowingPluginFailsWithAMessageAndLeavesTheProjectAlone)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const auto untouched = ProjectBytes();
    std::string report;
    EXPECT_FALSE(Run(plugin, 4, {ids[1]}, report));
    EXPECT_EQ("\"Throw\" of the plug-in \"Host Services Test\" let an exception out: the plug-in gave up",
              report);
    EXPECT_EQ(untouched, ProjectBytes());
}

// A triangle past its points and a point count without points: the plug-in answers true, yet the run
// ends as failed, its closing words naming each refusal, and pane C is told why it shows nothing.
TEST_F(PluginOperationTest, BadRecordsAreNeitherStoredNorShownAndTheRunSaysWhy)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const auto untouched = ProjectBytes();
    std::string report;
    EXPECT_FALSE(Run(plugin, 5, {ids[1]}, report)) << report;
    EXPECT_NE(std::string::npos, TakeLog("HostServicesPlugin.so").find("bad added no"));
    EXPECT_EQ(1, recorder.shown);
    EXPECT_FALSE(recorder.shownMesh);
    EXPECT_FALSE(recorder.shownLandmarks);
    EXPECT_EQ(0, ItemNamed("Plugin Result")) << "no group for a result that stores nothing";
    EXPECT_EQ(untouched, ProjectBytes());
    const std::string from = " from \"Bad records\" of the plug-in \"Host Services Test\" was not taken: ";
    const std::string triangle =
        "triangle 1 uses the point index 3, and the mesh has 3 points (indices 0 to 2)";
    const std::string none = "its count says 5 points, but it holds none";
    EXPECT_EQ("The mesh of a result" + from + triangle + ".\r\nThe mesh of a result to show" + from +
                  triangle + ".\r\nThe points of a result to show" + from + none + ".\r\n",
              report);
    const std::string closing = DescribePluginRunEnd(false, false, "", report);
    EXPECT_EQ(0u, closing.find("An error occurred during the plugin operation.\r\n\r\nThe mesh of a result"))
        << closing;
    EXPECT_EQ("the mesh the plug-in gave was not taken: " + triangle +
                  ". And the points the plug-in gave were not taken: " + none + ".",
              recorder.shownNote);
}

// Each result the host cannot take, handed to the services that store and show results: the store and
// the run fail, the closing words name the result and the reason, and pane C's note gives the reason.
TEST_F(PluginOperationTest, EachMalformedResultIsNamedWithItsReason)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    auto triangle = []
    {
        TessorelPlugin::MESH mesh;
        mesh.points.Resize(4);
        mesh.points.data[1].x = 1.0f;
        mesh.points.data[2].y = 1.0f;
        mesh.points.data[3].z = 1.0f;
        mesh.triangles.Resize(2);
        mesh.triangles.data[0] = TessorelPlugin::TRIANGLE{{0, 1, 2}};
        mesh.triangles.data[1] = TessorelPlugin::TRIANGLE{{0, 2, 3}};
        return mesh;
    };
    TessorelPlugin::MESH beyond = triangle();
    beyond.triangles.data[1].index[2] = 4;
    TessorelPlugin::MESH negative = triangle();
    negative.triangles.data[0].index[0] = -1;
    TessorelPlugin::MESH notANumber = triangle();
    notANumber.points.data[2].y = std::nanf("");
    TessorelPlugin::MESH infinite = triangle();
    infinite.points.data[3].x = INFINITY;
    TessorelPlugin::MESH noTriangles = triangle();
    noTriangles.triangles.Release();
    const struct
    {
        const TessorelPlugin::MESH* mesh;
        std::int32_t pointCount; // of the point result; 0: none given
        std::string why;
    } cases[] = {
        {&beyond, 0,
         "The mesh of a result: triangle 2 uses the point index 4, and the mesh has 4 points "
         "(indices 0 to 3)"},
        {&negative, 0, "The mesh of a result: triangle 1 uses the point index -1"},
        {&notANumber, 0,
         "The mesh of a result: the point of index 2 has a coordinate that is not a finite number"},
        {&infinite, 0,
         "The mesh of a result: the point of index 3 has a coordinate that is not a finite number"},
        {&noTriangles, 0, "The mesh of a result: it has 4 points but no triangles"},
        {nullptr, -3, "The points of a result: the point count is -3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        auto host = Host(plugin, 5, {ids[1]});
        TessorelPlugin::LANDMARKPOINTS points;
        points.points.count = c.pointCount;
        TessorelPlugin::LANDMARKPOINTS* given = c.pointCount != 0 ? &points : nullptr;
        EXPECT_FALSE(host->AddResultToProject(c.mesh, given, nullptr));
        EXPECT_TRUE(host->ShowResult(c.mesh, given, true));
        points.points.count = 0;
        const std::string& said = host->GetStoreFailures();
        const std::size_t colon = c.why.find(": ");
        const std::string what = c.why.substr(0, colon);
        const std::string reason = c.why.substr(colon + 2);
        EXPECT_NE(
            std::string::npos,
            said.find(what + " from \"Op 5\" of the plug-in \"Misbehaving Test\" was not taken: " + reason))
            << said;
        EXPECT_NE(std::string::npos, said.find(what + " to show from \"Op 5\"")) << said;
        EXPECT_NE(std::string::npos, recorder.shownNote.find(" the plug-in gave w")) << recorder.shownNote;
        EXPECT_NE(std::string::npos, recorder.shownNote.find(reason)) << recorder.shownNote;
        EXPECT_FALSE(recorder.shownMesh);
        EXPECT_FALSE(recorder.shownLandmarks);
    }
    EXPECT_EQ(0, ItemNamed("Plugin Result"));

    // An empty mesh beside points stands for no mesh: the points are stored and shown, nothing is said.
    auto host = Host(plugin, 5, {ids[1]});
    TessorelPlugin::MESH empty;
    TessorelPlugin::LANDMARKPOINTS points;
    points.points.Resize(2);
    points.points.data[1].x = 2.0f;
    EXPECT_TRUE(host->AddResultToProject(&empty, &points, nullptr));
    EXPECT_TRUE(host->ShowResult(&empty, &points, true));
    EXPECT_EQ("", host->GetStoreFailures());
    EXPECT_EQ("", recorder.shownNote);
    EXPECT_TRUE(recorder.shownLandmarks);
    EXPECT_FALSE(host->AddResultToProject(nullptr, nullptr, nullptr));
    EXPECT_NE(std::string::npos, host->GetStoreFailures().find("it holds neither a mesh nor points"));
}

TEST_F(PluginOperationTest, ImportedFilesBecomeDocumentsOfTheResultGroup)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const std::string file = folder.File("notes.txt");
    std::ofstream(file) << "measured\n";
    setenv("TESSOREL_TEST_IMPORT_FILE", file.c_str(), 1);
    std::string report;
    EXPECT_TRUE(Run(plugin, 6, {ids[1]}, report)) << report;
    const int group = ItemNamed("Plugin Result");
    ASSERT_NE(0, group);
    const int document = database.FindItem("notes", group, true);
    ASSERT_NE(0, document);
    EXPECT_EQ(CModelDatabase::kTypeDocument, database.GetItem(document).GetType());
    EXPECT_EQ(1, recorder.changes);

    setenv("TESSOREL_TEST_IMPORT_FILE", folder.File("missing.txt").c_str(), 1);
    EXPECT_FALSE(Run(plugin, 6, {ids[1]}, report));
    EXPECT_EQ(1, recorder.changes) << "an unreadable file sends nothing";
    unsetenv("TESSOREL_TEST_IMPORT_FILE");
}

TEST_F(PluginOperationTest, VersionTwoPluginReachesEveryServiceThroughTheAdapter)
{
    CPluginLibrary& plugin = Load("HostServicesV2Plugin.so");
    ASSERT_EQ(257, plugin.GetVersion());
    auto host = Host(plugin, 0, {ids[0], ids[1]});
    CPluginOperationRequest request;
    request.operation = *plugin.GetOperation(0);
    request.jobs = MakePluginJobs(database, request.operation.type, host->itemIds);
    std::string report;
    ASSERT_TRUE(RunPluginOperation(*host, request, report)) << report;
    EXPECT_EQ("operation 0 meshes 2 sets 2\nprogress true\nstatus true\nshow true\nimport false\nadd true\n"
              "store true\n",
              TakeLog("HostServicesV2Plugin.so"));
    ASSERT_FALSE(recorder.progress.empty());
    EXPECT_EQ(std::make_pair(3, 4), recorder.progress.back());
    EXPECT_EQ("Status two", recorder.texts.back());
    EXPECT_EQ(std::vector<std::string>{"Message two"}, recorder.messages);
    EXPECT_NE(0, database.FindItem("Two", ItemNamed("Plugin Result"), true));
    ASSERT_EQ(1u, host->GetStoredPointSets().size());
    const TessorelPlugin::LANDMARKPOINTS& stored = host->GetStoredPointSets().begin()->second;
    EXPECT_EQ(ids[1], host->GetStoredPointSets().begin()->first);
    ASSERT_GT(stored.points.count, 0);
    for (std::int32_t i = 0; i < stored.points.count; ++i)
        EXPECT_EQ(0, stored.points.data[i].missing + stored.points.data[i].missingSymmetry);
}

TEST_F(PluginOperationTest, AnOperationWithoutItsExportAnswersFalse)
{
    CPluginLibrary& plugin = Load("Version2Plugin.so");
    CPluginOperationHelperV3 host;
    TessorelPlugin::Vector<TessorelPlugin::MESH> meshes;
    TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS> sets;
    std::string error;
    EXPECT_FALSE(plugin.InvokeOperationType4(1, &meshes, &sets, &host, &error));
    EXPECT_FALSE(plugin.InvokeOperation(7, 0, &meshes, &sets, &host, &error));
    EXPECT_TRUE(error.empty());
}

TEST_F(PluginOperationTest, ResultNamedLikeAnItemElsewhereGetsANameOfItsOwn)
{
    auto host = Host(*libraries.emplace_back(std::make_unique<CPluginLibrary>()), 0, {ids[1]});
    const CLandmarkData specimen = ReadLandmarks(ids[1]);
    TessorelPlugin::LANDMARKPOINTS points;
    points.points.Resize(2);
    points.points.data[1].x = 5;
    const struct
    {
        const char* name;
        const char* stored;
    } cases[] = {
        {"s1.ply", "s1.ply (1)"},               // a specimen elsewhere keeps its landmarks
        {"Plugin Result", "Plugin Result (1)"}, // not into the result group itself
        {"100% done", "100% done"},             // a name found nowhere stays
    };
    for (const auto& c : cases)
    {
        const TessorelPlugin::String name(c.name);
        EXPECT_TRUE(host->AddResultToProject(nullptr, &points, &name)) << c.name;
        const int item = database.FindItem(c.stored, host->resultGroupId, true);
        ASSERT_NE(0, item) << c.name;
        EXPECT_EQ(CModelDatabase::kTypePoints, database.GetItem(item).GetType()) << c.name;
    }
    const CLandmarkData after = ReadLandmarks(ids[1]);
    EXPECT_EQ(specimen.GetNumberOfPoints(), after.GetNumberOfPoints());
}

TEST_F(PluginOperationTest, StoredPointSetsAreKeptOnlyForTheOperationsItems)
{
    CPluginOperationHelperV3 host;
    host.itemIds = {ids[0], ids[1]};
    host.atlasId = ids[0];
    TessorelPlugin::LANDMARKPOINTS first;
    first.points.Resize(2);
    TessorelPlugin::LANDMARKPOINTS second;
    second.points.Resize(3);
    EXPECT_FALSE(host.StoreNamedPointSet(ids[0], &first)) << "the atlas";
    EXPECT_FALSE(host.StoreNamedPointSet(ids[2], &first)) << "not among the operation's items";
    EXPECT_FALSE(host.StoreNamedPointSet(ids[1], nullptr));
    EXPECT_TRUE(host.StoreNamedPointSet(ids[1], &first));
    EXPECT_TRUE(host.StoreNamedPointSet(ids[1], &second));
    ASSERT_EQ(1u, host.GetStoredPointSets().size());
    EXPECT_EQ(3, host.GetStoredPointSets().at(ids[1]).points.count) << "the second set replaces the first";
    EXPECT_EQ(0, host.Reserved(-5, 12));
}

// The misbehaving plug-in leaves out its operation 3 (an unknown type): each offered operation still runs
// under its own number, the one GetOperationInformation was asked with.
TEST_F(PluginOperationTest, EveryOfferedOperationRunsUnderItsOwnNumber)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    ASSERT_EQ(11u, plugin.GetOperationCount());
    EXPECT_NE(std::string::npos, plugin.GetErrorText().find("Invalid operation type (9) for operation (3)"));
    TessorelPlugin::Vector<TessorelPlugin::MESH> meshes;
    TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS> sets;
    for (const auto& [position, number] : std::vector<std::pair<std::size_t, int>>{{2, 2}, {3, 4}, {4, 5}})
    {
        const std::int32_t listed = plugin.GetOperationNumber(position);
        EXPECT_EQ(number, listed) << position;
        EXPECT_EQ("Op " + std::to_string(number), plugin.GetOperationName(position));
        auto host = Host(plugin, listed, {});
        EXPECT_TRUE(plugin.InvokeOperation(1, listed, &meshes, &sets, host.get()));
        EXPECT_EQ("ran " + std::to_string(number) + " meshes 0\n", TakeLog("MisbehavingPlugin.so"));
    }
    EXPECT_EQ(-1, plugin.GetOperationNumber(11));
}

// Counts beyond the arrays: the mesh's points claim 3,000,000 over 3, the point list likewise. Nothing is
// read, stored or shown, and the run fails naming the plug-in and the operation.
TEST_F(PluginOperationTest, ResultsThatClaimMoreThanTheyHoldAreRefusedByName)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    const auto untouched = ProjectBytes();
    std::string report;
    EXPECT_FALSE(Run(plugin, 7, {ids[1]}, report));
    EXPECT_NE(std::string::npos, TakeLog("MisbehavingPlugin.so").find("overclaimed added no no"));
    const std::string from =
        " from \"Overclaiming result\" of the plug-in \"Misbehaving Test\" was not taken: ";
    const std::string points = "the points: the count 3000000 exceeds the 3 elements of the array.\r\n";
    EXPECT_NE(std::string::npos, report.find("The mesh of a result" + from + points)) << report;
    EXPECT_NE(std::string::npos, report.find("The points of a result" + from + points)) << report;
    EXPECT_NE(std::string::npos, report.find("The mesh of a result to show" + from + points)) << report;
    EXPECT_EQ(1, recorder.shown);
    EXPECT_FALSE(recorder.shownMesh);
    EXPECT_FALSE(recorder.shownLandmarks);
    EXPECT_EQ(0, ItemNamed("Plugin Result"));
    EXPECT_EQ(untouched, ProjectBytes());
}

// Records made the way a careless plug-in makes them, each count beyond its array: every host service
// that reads one refuses it and says which, naming the operation.
TEST_F(PluginOperationTest, EveryRecordAHostServiceReadsIsCheckedAgainstItsArray)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    auto host = Host(plugin, 5, {ids[1]});
    TessorelPlugin::String text("ab");
    text.count = 1000;
    EXPECT_TRUE(host->SetStatusText(&text));
    EXPECT_EQ("", recorder.texts.back());
    host->ShowMessage(&text);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_FALSE(host->ImportFileToProject(&text));
    TessorelPlugin::LANDMARKPOINTS set;
    set.points.Resize(2);
    set.points.data[1].name = "2";
    set.points.data[1].name.count = 5000;
    EXPECT_FALSE(host->StoreNamedPointSet(ids[1], &set));
    EXPECT_TRUE(host->GetStoredPointSets().empty());
    const std::string& said = host->GetStoreFailures();
    for (const std::string& line :
         {std::string(
              "A status text from \"Op 5\" of the plug-in \"Misbehaving Test\" was not taken: the text: the "
              "count 1000 exceeds"),
          std::string("A message from \"Op 5\""), std::string("The path of a file to import from \"Op 5\""),
          std::string(
              "The point set for \"s1.ply\" from \"Op 5\" of the plug-in \"Misbehaving Test\" was not "
              "taken: a point's name: the count 5000 exceeds")})
        EXPECT_NE(std::string::npos, said.find(line)) << said;
    // The arrays go back with the counts they were made with.
    text.count = 3;
    set.points.data[1].name.count = 2;
}

// A stored set with a point that is not a number is refused (false) and the run's report names the set
// and the point; the specimen's landmarks stay as they were.
TEST_F(PluginOperationTest, StoredSetsWithPointsThatAreNoNumbersAreRefusedAndSaid)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    const CLandmarkData before = ReadLandmarks(ids[1]);
    std::string report;
    EXPECT_FALSE(Run(plugin, 8, {ids[0], ids[1]}, report));
    EXPECT_EQ("ran 8\nstored false\nstored false\n", TakeLog("MisbehavingPlugin.so")) << "atlas, then s1";
    EXPECT_EQ(0u, report.find("The point set for \"s1.ply\" from \"Store NaN points\" of the plug-in "
                              "\"Misbehaving Test\" was not taken: point 1 (named \""))
        << report;
    EXPECT_NE(std::string::npos, report.find("\") has a coordinate that is not a finite number.\r\n"));
    EXPECT_EQ(0u, DescribePluginRunEnd(false, false, "", report).find("An error occurred"));
    const CLandmarkData after = ReadLandmarks(ids[1]);
    ASSERT_EQ(before.GetNumberOfPoints(), after.GetNumberOfPoints());
    EXPECT_EQ(before.GetPoint(0).position, after.GetPoint(0).position);
}

// Minimum 1 of a type-1 operation that also counts point sets: with only a point set selected, the menu
// enables it, but no mesh would reach the plug-in.
TEST_F(PluginOperationTest, TheMinimumOfItemsIsEnforcedOnWhatReachesThePlugin)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    ASSERT_NE(0, AddCast());
    std::string report;
    EXPECT_FALSE(Run(plugin, 10, {ItemNamed("cast")}, report));
    EXPECT_EQ("\"Needs one mesh\" of the plug-in \"Misbehaving Test\" needs at least 1 selected item that it "
              "can take, and got 0; it was not run.\r\n",
              report);
    EXPECT_EQ("", TakeLog("MisbehavingPlugin.so")) << "not called";
    EXPECT_TRUE(Run(plugin, 10, {ids[1]}, report)) << report;
    EXPECT_EQ("ran 10 meshes 1\n", TakeLog("MisbehavingPlugin.so"));
    EXPECT_EQ("Running \"Needs one mesh\" of the plug-in \"Misbehaving Test\"...", recorder.texts.back())
        << "the progress words name the plug-in and its operation";
}

TEST_F(PluginOperationTest, ThrownExceptionsAndCancelsEndWithTheirOwnWords)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    std::string report;
    EXPECT_FALSE(Run(plugin, 9, {ids[1]}, report));
    EXPECT_EQ("\"Throws\" of the plug-in \"Misbehaving Test\" let an exception out: out of cheese", report);
    const std::string operation = plugin.DescribeOperation(9);
    const struct
    {
        bool succeeded;
        bool cancelled;
        const char* report;
        std::string text;
    } cases[] = {
        {true, false, "", "Finished plugin operation."},
        {true, true, "",
         "The plug-in did not stop when asked: \"Throws\" of the plug-in \"Misbehaving Test\" ran on after "
         "Cancel to its end.\r\n\r\nFinished plugin operation."},
        {false, true, "",
         "The plugin operation \"Throws\" of the plug-in \"Misbehaving Test\" was cancelled."},
        {false, false, "why", "An error occurred during the plugin operation.\r\n\r\nwhy"},
        {true, false, "Could not read s2.", "Finished plugin operation."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, DescribePluginRunEnd(c.succeeded, c.cancelled, operation, c.report));
}

// An operation that never reports holds the worker after Cancel: while it runs, the close question names
// it and says it has not answered the stop; released, it sees the stop at its first report.
TEST_F(PluginOperationTest, AnOperationThatNeverReportsIsNamedWhileItHoldsTheWorker)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    TakeLog("MisbehavingPlugin.so");
    CPluginRunWatch watch(plugin.DescribeOperation(6));
    std::string report;
    bool succeeded = true;
    std::thread worker(
        [&]
        {
            succeeded = Run(plugin, 6, {ids[1]}, report);
            watch.SetFinished();
        });
    auto log = Export<const char* (*)()>(plugin, "TestLog");
    ASSERT_NE(nullptr, log);
    while (std::string(log()).find("looping") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    recorder.goOn = false; // Cancel
    watch.AskStop();
    EXPECT_FALSE(watch.IsFinished());
    EXPECT_EQ(0u, watch.DescribeCloseQuestion().find(
                      "The plug-in operation \"Never polls\" of the plug-in \"Misbehaving Test\" is still "
                      "running; the plug-in has not answered the stop."))
        << watch.DescribeCloseQuestion();
    EXPECT_EQ(
        "The plug-in has not answered the stop yet: \"Never polls\" of the plug-in \"Misbehaving Test\".",
        watch.DescribeStopNotAnswered());
    Export<void (*)()>(plugin, "TestRelease")();
    worker.join();
    EXPECT_TRUE(watch.IsFinished());
    EXPECT_FALSE(succeeded) << "its one report answered the stop";
}

} // namespace

namespace
{
// Texts a plug-in gives that are not UTF-8 (its file name, an operation's name, a message) are shown with
// replacement marks where the bytes cannot be read, not dropped.
TEST_F(PluginOperationTest, TextsThatAreNoUtf8AreShownWithReplacementMarks)
{
    const std::string mark = "\xEF\xBF\xBD";
    auto library = std::make_unique<CPluginLibrary>();
    ASSERT_TRUE(library->Load(folder.File("Plugins/MisbehavingPlugin.so"), "Mis\xE9.so", false));
    EXPECT_EQ("Mis" + mark + ".so", library->GetFileLabel());
    const CPluginLibrary& plugin = *libraries.emplace_back(std::move(library));
    EXPECT_EQ("Caf" + mark + "\tlatin-1", plugin.GetOperationNameByNumber(11));
    std::string report;
    EXPECT_TRUE(Run(plugin, 11, {ids[1]}, report)) << report;
    EXPECT_EQ(std::vector<std::string>{"Gr" + mark + mark + "e"}, recorder.messages);
}

// Stored points whose names are no landmark numbers of the atlas are said to be left out, not taken as
// points the item already held; a set stored without points is said as such.
TEST_F(PluginOperationTest, TheWriteBackNamesStoredPointsItCouldNotPlace)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    auto host = Host(plugin, 8, {ids[0], ids[1], ids[2]});
    TessorelPlugin::LANDMARKPOINTS named;
    named.points.Resize(2);
    named.points.data[0].name = "tip";
    named.points.data[1].name = "7";
    ASSERT_TRUE(host->StoreNamedPointSet(ids[1], &named));
    TessorelPlugin::LANDMARKPOINTS empty;
    ASSERT_TRUE(host->StoreNamedPointSet(ids[2], &empty));
    empty.points.count = -4;
    EXPECT_FALSE(host->StoreNamedPointSet(ids[2], &empty));
    empty.points.count = 0;
    EXPECT_NE(std::string::npos, host->GetStoreFailures().find("was not taken: the point count is -4"));
    std::string report;
    ASSERT_TRUE(host->ApplyStoredPointSets(report)) << report;
    const std::string words = host->GetClosingWords();
    EXPECT_NE(std::string::npos,
              words.find("Nothing was transferred to \"s1.ply\". 2 stored points, the first named \"tip\", "
                         "were left out: their names are not the number of a landmark point of the atlas "
                         "(1 to 6)."))
        << words;
    EXPECT_NE(std::string::npos,
              words.find("Nothing was transferred to \"s2.ply\": the plug-in stored no points for it."))
        << words;
    EXPECT_EQ(std::string::npos, words.find("already held")) << words;
}

// An operation that takes meshes, offered a point set: the run names the item and why.
TEST_F(PluginOperationTest, AnItemTheOperationCannotTakeIsNamed)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    ASSERT_NE(0, AddCast());
    const int id = ItemNamed("cast");
    auto host = Host(plugin, 2, {ids[1], id});
    CPluginOperationRequest request;
    request.operation = *plugin.GetOperation(2);
    request.jobs = {{CExportParameters::kPly, ids[1]},
                    {CExportParameters::kPoints, ids[1]},
                    {CExportParameters::kPly, id},
                    {CExportParameters::kPoints, id}};
    std::string report;
    EXPECT_FALSE(RunPluginOperation(*host, request, report));
    EXPECT_NE(std::string::npos,
              report.find("\"cast\" has no mesh: the plug-in operation takes the meshes of specimens."))
        << report;
    EXPECT_EQ(std::string::npos, report.find("Item ")) << report;
}
} // namespace
