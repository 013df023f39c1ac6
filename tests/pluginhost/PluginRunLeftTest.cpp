// An operation the user left (the program ends while it runs) keeps nothing of its result in the project:
// the slow test plug-in stores twenty results one by one, a file, and point sets for the write-back, on a
// worker, while the test leaves it part-way; the project file read afresh holds none of it.
#include "common/StoreSpecimen.h"
#include "morphometrics/AtlasScene.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/CPluginOperationHelperV3.h"
#include "pluginhost/RunPluginOperation.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

constexpr const char* kPlugin = "SlowResultsPlugin.so";

// What a project file holds, read afresh: its items by name (holes left out) and the first landmark of
// the specimen s1.
struct CProjectContent
{
    std::vector<std::string> names;
    float firstX = 0;
};

class PluginRunLeftTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(folder.File("Plugins"));
        fs::copy_file(fs::path(TESSOREL_TEST_PLUGIN_DIR) / kPlugin,
                      fs::path(folder.File("Plugins")) / kPlugin);
        const std::string file = folder.File("notes.txt");
        std::ofstream(file) << "measured twice\n";
        setenv("TESSOREL_TEST_IMPORT_FILE", file.c_str(), 1);
    }

    void TearDown() override { unsetenv("TESSOREL_TEST_IMPORT_FILE"); }

    // A new project file: the atlas and the specimens s1 .. s<targets> (paired with it), on spheres.
    void MakeProject(int targets = 1)
    {
        ids.clear();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("specimens", path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        std::vector<CMeshData> specimens(static_cast<std::size_t>(targets) + 1);
        AtlasScene::MakeSphereSpecimen(specimens[0], "atlas.ply", [](const auto& p) { return p; });
        for (int k = 1; k <= targets; ++k)
        {
            AtlasScene::MakeSphereSpecimen(
                specimens[static_cast<std::size_t>(k)], "s" + std::to_string(k) + ".ply",
                [k](const auto& p) { return Toolbox::CPoint<float>(p.x + k, p.y, p.z); });
            AtlasScene::MirrorPairs(specimens[static_cast<std::size_t>(k)].GetLandmarks(),
                                    specimens[0].GetLandmarks());
        }
        for (CMeshData& specimen : specimens)
            ids.push_back(StoreSpecimen(database, specimen.GetLandmarks().GetModelName(), specimen.GetMesh(),
                                        specimen.GetLandmarks()));
        ASSERT_TRUE(database.UpdateFile());
    }

    CProjectContent ReadProject()
    {
        CProjectContent content;
        CModelDatabase database;
        EXPECT_TRUE(database.Open(path));
        for (int id = 1; id <= 400; ++id)
        {
            const CModelDatabase::CDataItem& item = database.GetItem(id);
            if (item.GetId() != 0 && item.GetType() != CModelDatabase::kTypeHole)
                content.names.push_back(item.GetName());
        }
        std::unique_ptr<CMeshDatabase> s1(CMeshDatabase::Create(ids[1], &database));
        CLandmarkData landmarks;
        bool newer = false;
        EXPECT_TRUE(s1->ReadLandmarks(landmarks, newer));
        content.firstX = landmarks.GetPoint(0).position.x;
        return content;
    }

    // An export of the loaded test plug-in (the program runs its private copy, not the file in Plugins/).
    template <typename Function> Function Export(const char* name)
    {
        EXPECT_NE(nullptr, loaded);
        return loaded == nullptr ? nullptr : reinterpret_cast<Function>(loaded->GetExport(name));
    }

    // The count of results the plug-in says it stored so far.
    int StoredSoFar() { return Export<int (*)()>("TestStored")(); }

    StreamTest::TempFolder folder;
    std::string path = folder.File("specimens.tess");
    std::vector<int> ids;
    const CPluginLibrary* loaded = nullptr;
};

} // namespace

// Run to its end the operation stores its twenty results, the file and the moved landmark; left after
// five results, the project keeps none of them, neither the ones stored before the leave nor any after.
TEST_F(PluginRunLeftTest, ALeftOperationLeavesNoResultImportOrPointSetInTheProject)
{
    for (const bool leave : {false, true})
    {
        MakeProject();
        const CProjectContent before = ReadProject();
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        CPluginLibrary plugin;
        ASSERT_TRUE(plugin.Load(folder.File("Plugins/" + std::string(kPlugin)), kPlugin, false));
        loaded = &plugin;
        CPluginOperationHelperV3 host;
        host.plugin = &plugin;
        host.operationIndex = 0;
        host.database = &database;
        host.itemIds = ids;
        host.atlasId = ids[0];
        host.callbacks.askYesNo = [](const std::string&) { return true; }; // the moved point replaces s1's
        CPluginOperationRequest request;
        request.operation = *plugin.GetOperation(0);
        request.jobs = MakePluginJobs(database, request.operation.type, ids);
        std::string report;
        bool succeeded = false;
        Export<void (*)()>("TestResetStored")();
        std::thread worker([&] { succeeded = RunPluginOperation(host, request, report); });
        if (leave)
        {
            while (StoredSoFar() < 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_TRUE(host.Leave());
            EXPECT_TRUE(host.IsLeft());
            EXPECT_TRUE(host.HasDroppedOnLeave());
        }
        worker.join();
        ASSERT_TRUE(database.UpdateFile());
        database.Close();

        const CProjectContent after = ReadProject();
        const auto has = [&](const std::string& name)
        { return std::find(after.names.begin(), after.names.end(), name) != after.names.end(); };
        if (!leave)
        {
            EXPECT_TRUE(succeeded) << report;
            EXPECT_TRUE(has("Plugin Result"));
            EXPECT_TRUE(has("Result 1") && has("Result 20"));
            EXPECT_TRUE(has("notes"));
            EXPECT_FLOAT_EQ(before.firstX + 0.25f, after.firstX) << "the moved landmark was written back";
            continue;
        }
        EXPECT_EQ(before.names, after.names);
        EXPECT_FLOAT_EQ(before.firstX, after.firstX) << "no point set was written back";
        EXPECT_EQ(20, StoredSoFar()) << "the plug-in itself ran on to its end";
    }
}

// "Leave" while the write-back asks about its second target: nothing is written, neither the first target,
// whose question was answered before, nor the atlas's pairing records.
TEST_F(PluginRunLeftTest, ALeaveWhileTheWriteBackAsksWritesNothing)
{
    MakeProject(2);
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    const auto bytes = [&]
    {
        EXPECT_TRUE(database.UpdateFile());
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::vector<char> before = bytes();
    CPluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(folder.File("Plugins/" + std::string(kPlugin)), kPlugin, false));
    loaded = &plugin;
    CPluginOperationHelperV3 host;
    host.plugin = &plugin;
    host.operationIndex = 1; // keeps landmark 1 of each target moved, then holds until released
    host.database = &database;
    host.itemIds = ids;
    host.atlasId = ids[0];
    int questions = 0;
    host.callbacks.askYesNo = [&](const std::string&)
    {
        if (++questions == 2)
        {
            EXPECT_TRUE(host.Leave()); // the program is left while the second question waits
        }
        return true;
    };
    CPluginOperationRequest request;
    request.operation = *plugin.GetOperation(1);
    request.jobs = MakePluginJobs(database, request.operation.type, ids);
    Export<void (*)()>("TestRelease")();
    std::string report;
    EXPECT_TRUE(RunPluginOperation(host, request, report)) << report;
    EXPECT_EQ(2, questions);
    EXPECT_TRUE(host.HasDroppedOnLeave());
    EXPECT_EQ(std::string::npos, host.GetClosingWords().find("Written back")) << host.GetClosingWords();
    EXPECT_TRUE(before == bytes()) << "no target and no atlas record was written";
}
