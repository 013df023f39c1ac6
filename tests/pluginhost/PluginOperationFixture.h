// The fixture of the plug-in operation tests: a real project of specimens, the test plug-ins loaded with
// CPluginLibrary from a temporary Plugins folder, and the host services of a CPluginOperationHelperV3.
#pragma once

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
    // Counts the showResult calls; the three fields after it describe the latest call alone, since
    // each call overwrites them.
    int shown = 0;
    bool shownMesh = false;
    bool shownLandmarks = false;
    std::string shownNote;
    int changes = 0;
    // The answer the progress callback gives to each report. A test clears it to stand for Cancel,
    // so the plug-in learns of the stop at its next progress call.
    bool goOn = true;
};

// The lambda captures dx by value, so the returned motion stays usable after this call ends.
AtlasScene::Motion Shift(float dx)
{
    return [dx](const Toolbox::CPoint<float>& p) { return Toolbox::CPoint<float>(p.x + dx, p.y, p.z); };
}

class PluginOperationTest : public testing::Test
{
protected:
    // Builds the project before each test: the Plugins folder first, then the database file, then
    // the specimens. A failed ASSERT here is a fatal failure, and GoogleTest then skips the body
    // of the test.
    void SetUp() override
    {
        fs::create_directory(folder.File("Plugins"));
        for (const char* name : {"HostServicesPlugin.so", "HostServicesV2Plugin.so", "Version2Plugin.so",
                                 "MisbehavingPlugin.so", "WriteBackPlugin.so"})
            fs::copy_file(fs::path(TESSOREL_TEST_PLUGIN_DIR) / name, fs::path(folder.File("Plugins")) / name);
        ASSERT_TRUE(CModelDatabase::CreateNewFile("specimens", path));
        ASSERT_TRUE(database.Open(path));
        std::vector<CMeshData> specimens(3);
        // Specimen k is moved by k along x, which gives atlas.ply at 0, s1.ply at 1 and s2.ply at
        // 2.
        for (std::size_t k = 0; k < specimens.size(); ++k)
            AtlasScene::MakeSphereSpecimen(specimens[k],
                                           k == 0 ? "atlas.ply" : "s" + std::to_string(k) + ".ply",
                                           Shift(static_cast<float>(k)));
        // Starts at 1 because specimen 0 is the atlas the others are paired against. It has to
        // come before the storing loop, which writes the landmarks as they are at that moment.
        for (std::size_t k = 1; k < specimens.size(); ++k)
            AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
        // Storing in order keeps ids[k] the id of specimens[k]; the tests rely on ids[0] being the
        // atlas.
        for (CMeshData& specimen : specimens)
            ids.push_back(Store(specimen));
    }

    int Store(CMeshData& specimen)
    {
        return StoreSpecimen(database, specimen.GetLandmarks().GetModelName(), specimen.GetMesh(),
                             specimen.GetLandmarks());
    }

    // The returned reference stays valid when later loads grow the vector, because the vector
    // holds pointers and the library itself does not move. The file name also serves as the label
    // by which Loaded and TakeLog find the library again.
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
        // The text is copied into a std::string before TestClearLog runs, as the returned pointer
        // leads into the plug-in's own memory.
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
        // The host keeps plain pointers to the library, the database and the recorder, so it must
        // not outlive the fixture.
        auto host = std::make_unique<CPluginOperationHelperV3>();
        host->plugin = &plugin;
        host->operationIndex = operation;
        host->database = &database;
        host->itemIds = std::move(items);
        host->atlasId = ids[0];
        // The progress callbacks have no capture and get the recorder through the user pointer,
        // whereas the callbacks further down capture the fixture itself.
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
            // A mesh without triangles counts as not shown, so a test can tell a real picture from
            // an empty one.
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
        // The position in the list and the plug-in's own number can differ: where a plug-in's
        // operation 3 is left out, number 4 sits at position 3. The loop therefore searches for
        // the number instead of using it as an index.
        while (position < plugin.GetOperationCount() &&
               plugin.GetOperationNumber(position) != host.operationIndex)
            ++position;
        EXPECT_LT(position, plugin.GetOperationCount())
            << "operation " << host.operationIndex << " is not offered";
        request.operation = *plugin.GetOperation(position);
        // The jobs come from the host's own item ids, so the items given to Host are the ones the
        // run reads.
        request.jobs = MakePluginJobs(database, request.operation.type, host.itemIds);
        return RunPluginOperation(host, request, report);
    }

    CLandmarkData ReadLandmarks(int id)
    {
        // Create hands over a raw pointer that this function owns; the unique_ptr frees it on
        // return.
        std::unique_ptr<CMeshDatabase> item(CMeshDatabase::Create(id, &database));
        CLandmarkData data;
        bool newer = false;
        EXPECT_TRUE(item->ReadLandmarks(data, newer));
        return data;
    }

    // Two snapshots taken around a run show whether the run changed the project file. UpdateFile
    // comes first so that the file is brought up to date before it is read.
    std::vector<unsigned char> ProjectBytes()
    {
        database.UpdateFile();
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Gives 0 when no item has the name, which tests use to prove that a group was not created.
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

    // The order of these members matters: path is built from folder, and destruction runs
    // backwards, so the libraries and the database are gone before the folder object is destroyed.
    StreamTest::TempFolder folder;
    std::string path = folder.File("specimens.tess");
    CModelDatabase database;
    std::vector<int> ids;
    // Owns every library handed out by Load; the hosts and the references in the tests point at
    // these objects.
    std::vector<std::unique_ptr<CPluginLibrary>> libraries;
    CRecorder recorder;
};
} // namespace
