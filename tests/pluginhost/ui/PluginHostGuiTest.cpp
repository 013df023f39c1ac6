// Plug-in operations from the project tree in the real program: the shipped transfer plug-in (loaded as
// the debug plug-in) and the host-services test plug-in run on a project of three sphere specimens and a
// point set; enabling, the atlas dialog, messages, pane C, the result group, Cancel and the write-back.
#include "editor/ui/ProjectWindowFixture.h"

#include "common/ModalDialogActor.h"
#include "views/CQuorlCommonView.h"
#include "morphometrics/AtlasScene.h"
#include "project/CMeshData.h"
#include "project/CModelDatabaseItems.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/ui/CPluginExportDialog.h"
#include "pluginhost/ui/CPluginManagerDialog.h"

#include <wx/gauge.h>
#include <wx/stdpaths.h>

#include <memory>

namespace
{
namespace fs = std::filesystem;
using CMeshBlend::CMeshData;
using CMeshBlend::CMeshDatabase;

constexpr int kTransfer = 20000;     // the debug plug-in comes first
constexpr int kHostServices = 20100; // the test plug-in added after start-up

// The plug-in's load-into-database operations name the files they wrote and their folder, then the host
// says the operation finished. A later run keeps the files of an earlier one and names its own.
void ExpectFilesNamedThenFinished(const std::vector<std::string>& texts, bool again = false)
{
    ASSERT_EQ(2u, texts.size()) << testing::PrintToString(texts);
    EXPECT_EQ(0u, texts[0].rfind("Plugin Result:\r\nWritten to the folder ", 0)) << texts[0];
    EXPECT_NE(std::string::npos,
              texts[0].find(again
                                ? "    Plugin Result (2).txt (Plugin Result.txt, there before, was kept)\r\n"
                                  "    test (2).txt (test.txt, there before, was kept)\r\n"
                                : "    Plugin Result.txt\r\n    test.txt\r\n"))
        << texts[0];
    EXPECT_EQ("Finished plugin operation.", texts[1]);
}

// "Spheres": atlas.ply, s1.ply and s2.ply paired with the atlas, and the point set "cast".
void MakeSpheres(const std::string& path)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Spheres", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    std::vector<CMeshData> specimens(3);
    for (std::size_t k = 0; k < specimens.size(); ++k)
        AtlasScene::MakeSphereSpecimen(specimens[k], k == 0 ? "atlas.ply" : "s" + std::to_string(k) + ".ply",
                                       [k](const Toolbox::CPoint<float>& p)
                                       { return Toolbox::CPoint<float>(p.x + k, p.y, p.z); });
    for (std::size_t k = 1; k < specimens.size(); ++k)
        AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
    CImportQuestions questions;
    for (CMeshData& specimen : specimens)
    {
        Toolbox::CMemoryFile mesh;
        Toolbox::CMemoryFile landmarks;
        Fill(mesh, "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n");
        CLandmarkData().Write(landmarks);
        int id = 0;
        ASSERT_TRUE(database.ImportModel(mesh, landmarks, specimen.GetLandmarks().GetModelName(), ".ply", 0,
                                         questions, id));
        std::unique_ptr<CMeshDatabase> storage(CMeshDatabase::Create(id, &database));
        ASSERT_TRUE(storage->SaveMesh(specimen.GetMesh()));
        ASSERT_TRUE(storage->WriteLandmarks(specimen.GetLandmarks()));
    }
    CSimplePointSet points;
    for (float x : {0.0f, 1.0f, 2.0f})
        points.AddPoint(Toolbox::CPoint<float>(x, 1, 0), false, 0);
    ASSERT_TRUE(database.ImportPoints2(points, "cast", 0, questions));
    ASSERT_TRUE(database.UpdateFile());
}

// Clicks a dialog's button as the user does.
void Click(wxDialog& dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.ProcessWindowEvent(click);
}

// The program started with the transfer plug-in as its debug plug-in, the host-services test plug-in
// added, and the project "Spheres" open (m_view).
class PluginHostGuiTest : public CProjectWindowFixture
{
protected:
    void SetUp() override
    {
        CProjectWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_hostServices = (m_folder / "HostServicesPlugin.so").string();
        fs::copy_file(fs::path(TESSOREL_TEST_PLUGIN_DIR) / "HostServicesPlugin.so", m_hostServices);
        ASSERT_TRUE(m_app->AddPlugin(m_hostServices, "HostServicesPlugin.so", false));
        m_view = Open();
        ASSERT_NE(nullptr, m_view);
    }

    void MakeProject() override
    {
        fs::create_directories(m_folder / "transfer");
        SetEnvironment("TESSOREL_TRANSFER_DIR", (m_folder / "transfer").string());
        m_path = (m_folder / "spheres.tess").string();
        MakeSpheres(m_path);
    }

    std::vector<std::string> StartArguments() const override
    {
        return {"debugplugin", TESSOREL_TRANSFER_PLUGIN};
    }

    CDatabaseTreeView& Tree() { return *m_view->GetTreeView(); }
    CModelDatabase& Database() { return *Tree().GetDatabase(); }
    int Id(const std::string& name) { return Database().FindItem(name, 0, false); }

    // Selects exactly the named items.
    void Select(const std::vector<std::string>& names) { SelectItems(*m_view, names); }

    // The enabling the tree gives a menu command.
    bool Enabled(int id)
    {
        wxUpdateUIEvent update(id);
        Tree().ProcessWindowEventLocally(update);
        return update.GetSetEnabled() && update.GetEnabled();
    }

    // Runs a command as the menu does and waits until the project is free again.
    void Run(int id)
    {
        SendCommand(id);
        PumpUiEvents([&] { return !m_view->IsBusy(); }, 20000);
        EXPECT_FALSE(m_view->IsBusy());
    }

    std::string TakeHostServicesLog()
    {
        for (const auto& plugin : m_app->GetPlugins())
            if (plugin->GetFileLabel() == "HostServicesPlugin.so" && plugin->IsLoaded())
            {
                std::string text = reinterpret_cast<const char* (*)()>(plugin->GetExport("TestLog"))();
                reinterpret_cast<void (*)()>(plugin->GetExport("TestClearLog"))();
                return text;
            }
        return {};
    }

    CLandmarkData Landmarks(const std::string& name)
    {
        std::unique_ptr<CMeshDatabase> item(CMeshDatabase::Create(Id(name), &Database()));
        CLandmarkData data;
        bool newer = false;
        EXPECT_TRUE(item->ReadLandmarks(data, newer));
        return data;
    }

    // Pixels of pane C that differ from its background colour (the corner pixel).
    int DrawnPixelsOfPaneC()
    {
        int width = 0;
        int height = 0;
        const std::vector<std::uint8_t> pixels = RenderPane(*m_view->GetPaneC(), width, height);
        SavePixels(pixels, width, height, "pane-c-plugin-result");
        return DrawnPixels(pixels);
    }

    std::string m_hostServices;
    CRegistrationView* m_view = nullptr;
};

} // namespace

TEST_F(PluginHostGuiTest, CommandsFollowTheOperationsItemLimits)
{
    // Host services operation 0: two or more items of any kind; operation 1: one or more models.
    Select({"atlas.ply"});
    EXPECT_FALSE(Enabled(kHostServices + 1));
    EXPECT_TRUE(Enabled(kHostServices + 2));
    Select({"atlas.ply", "cast"});
    EXPECT_TRUE(Enabled(kHostServices + 1)) << "a point set counts";
    Select({"cast"});
    EXPECT_FALSE(Enabled(kHostServices + 2)) << "not for a meshes-only operation";
    EXPECT_TRUE(Enabled(kHostServices)) << "the information entry, whatever is selected";
    EXPECT_FALSE(Enabled(kHostServices + 99)) << "no such operation";
    m_view->SetBusy(true);
    EXPECT_FALSE(Enabled(kHostServices));
    m_view->SetBusy(false);

    Run(kHostServices);
    ASSERT_FALSE(m_reporter.Texts().empty());
    EXPECT_EQ("Calls the host services.\r\n", m_reporter.Texts().back());
}

TEST_F(PluginHostGuiTest, TransferTestOperationsShowTextsPaneCAndAResultGroup)
{
    Select({"atlas.ply", "s1.ply", "s2.ply"});
    CModalDialogActor cancel([](wxDialog& dialog) { Click(dialog, wxID_CANCEL); });
    Run(kTransfer + 1);
    EXPECT_TRUE(cancel.HasActed());
    EXPECT_TRUE(m_reporter.Texts().empty()) << "Cancel in the atlas dialog runs nothing";
    bool atlasOffered = false;
    std::string caption;
    CModalDialogActor confirm(
        [&](wxDialog& dialog)
        {
            caption = dialog.GetTitle().utf8_string();
            atlasOffered = dialog.FindWindow(CExportDialog::kAtlasId)->IsShown() &&
                           !dialog.FindWindow(CExportDialog::kFolderId)->IsShown();
            Screenshot(dialog, "plugin-atlas-dialog");
            Click(dialog, wxID_OK);
        });
    Run(kTransfer + 1);
    EXPECT_TRUE(confirm.HasActed());
    EXPECT_EQ("Select Atlas for Selected Models", caption);
    EXPECT_TRUE(atlasOffered);
    EXPECT_EQ((std::vector<std::string>{"Plugin Result:\r\nNumber of landmark sets passed: 3\r\n",
                                        "Finished plugin operation."}),
              m_reporter.Texts());
    m_reporter.Clear();

    // Type code 1 shows no dialog: the coloured first mesh goes into pane C.
    Select({"atlas.ply", "s1.ply", "s2.ply"}); // the finished operation rebuilt the tree
    Run(kTransfer + 5);
    EXPECT_EQ(std::vector<std::string>{"Finished plugin operation."}, m_reporter.Texts());
    PumpUiEvents([&] { return m_view->GetPaneC()->IsShownOnScreen(); }, 3000);
    m_view->GetPaneC()->Refresh(); // its first paint makes its GL context
    m_view->GetPaneC()->Update();
    PumpUiEvents([] { return false; }, 500);
    EXPECT_GT(m_view->GetPaneC()->GetBlueMesh().GetTriangleCount(), 0);
    EXPECT_GT(DrawnPixelsOfPaneC(), 1000);
    m_reporter.Clear();

    // The landmark-set forms: the average set into pane C, then into the project as a point set.
    for (const int id : {kTransfer + 2, kTransfer + 3})
    {
        Select({"atlas.ply", "s1.ply", "s2.ply"});
        CModalDialogActor confirmAgain([](wxDialog& dialog) { Click(dialog, wxID_OK); });
        Run(id);
        if (id == kTransfer + 3)
            ExpectFilesNamedThenFinished(m_reporter.Texts());
        else
            EXPECT_EQ(std::vector<std::string>{"Finished plugin operation."}, m_reporter.Texts()) << id;
        m_reporter.Clear();
    }
    // Named apart from the group "Plugin Result" that holds it.
    EXPECT_EQ(
        CModelDatabase::kTypePoints,
        Database().GetItem(Database().FindItem("Plugin Result (1)", Id("Plugin Result"), true)).GetType());
    Select({"s1.ply"});
    Run(kTransfer + 4);
    EXPECT_EQ((std::vector<std::string>{"Plugin Result:\r\nNumber of meshes passed: 1\r\n",
                                        "Finished plugin operation."}),
              m_reporter.Texts());
    m_reporter.Clear();

    Select({"s1.ply"});
    Run(kTransfer + 6);
    ExpectFilesNamedThenFinished(m_reporter.Texts(), true);
    const int group = Id("Plugin Result (2)");
    ASSERT_NE(0, group) << "the next operation's results get a group of their own";
    EXPECT_EQ(CModelDatabase::kTypeGroup, Database().GetItem(group).GetType());
    std::vector<int> inside;
    Database().GetDescendants(group, inside);
    int models = 0;
    int documents = 0;
    for (const int id : inside)
    {
        models += Database().GetItem(id).GetType() == CModelDatabase::kTypeModel ? 1 : 0;
        documents += Database().GetItem(id).GetType() == CModelDatabase::kTypeDocument ? 1 : 0;
    }
    EXPECT_EQ(1, models);
    // The model's landmarks and both text files the operation wrote, each an item of its own.
    EXPECT_EQ(3, documents);
    EXPECT_EQ(CModelDatabase::kTypeDocument,
              Database().GetItem(Database().FindItem("test (2)", group, true)).GetType());
    EXPECT_TRUE(Tree().FindTreeItem(group) != Tree().GetRootItem()) << "the tree shows the new group";
}

TEST_F(PluginHostGuiTest, CancelStopsTheOperationAtItsNextReport)
{
    Select({"s1.ply"});
    wxCommandEvent event(wxEVT_MENU, kHostServices + 8);
    event.SetEventObject(m_app->GetMainFrame());
    m_app->GetMainFrame()->ProcessWindowEvent(event);
    EXPECT_TRUE(m_view->IsBusy());
    EXPECT_FALSE(Enabled(kHostServices + 8)) << "no second operation while one runs";
    PumpUiEvents([&] { return m_view->GetStatusText() == "Waiting for Cancel"; }, 60000);
    ASSERT_EQ("Waiting for Cancel", m_view->GetStatusText()) << "the plug-in's status text in the strip";
    Screenshot(*m_view->GetFrame(), "plugin-status-text");
    // Cancel is pressed once the bar shows the plug-in's steps: the status text is shown while the plug-in
    // still waits for the host's answer to it, and a press then would stop the plug-in there, before the
    // loop whose report this test is about.
    auto* bar = wxDynamicCast(m_view->GetViewPanel()->FindWindow(CQuorlCommonView::kProgressBarId), wxGauge);
    ASSERT_NE(nullptr, bar);
    PumpUiEvents([&] { return bar->GetValue() > 0; }, 60000);
    ASSERT_GT(bar->GetValue(), 0) << "the plug-in reports its steps";
    wxWindow* cancel = m_view->GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId);
    ASSERT_NE(nullptr, cancel);
    PumpUiEvents([&] { return cancel->IsEnabled(); }, 60000);
    EXPECT_TRUE(cancel->IsEnabled()) << "no plug-in command range reaches the strip's Cancel";
    wxCommandEvent click(wxEVT_BUTTON, CQuorlCommonView::kCancelButtonId);
    click.SetEventObject(cancel);
    cancel->ProcessWindowEvent(click);
    PumpUiEvents([&] { return !m_view->IsBusy(); }, 60000);
    EXPECT_FALSE(m_view->IsBusy());
    EXPECT_EQ("", m_view->GetStatusText()) << "cleared when the operation ends";
    EXPECT_NE(std::string::npos, TakeHostServicesLog().find("cancelled at"));
    EXPECT_EQ(
        std::vector<std::string>{"The plugin operation \"Wait for cancel\" of the plug-in \"Host Services "
                                 "Test\" was cancelled."},
        m_reporter.Texts());
}

// The stored point "3" stands for a point s1 has: the user is asked, and Yes moves it; s1 keeps its other
// points and its pairing with the atlas.
TEST_F(PluginHostGuiTest, StoredPointThreeIsWrittenBackAndOthersIgnored)
{
    const CLandmarkData atlas = Landmarks("atlas.ply");
    const CLandmarkData before = Landmarks("s1.ply");
    Select({"atlas.ply", "s1.ply"});
    CModalDialogActor confirm([](wxDialog& dialog) { Click(dialog, wxID_OK); });
    Run(kHostServices + 3);
    ASSERT_EQ(2u, m_reporter.Texts().size());
    EXPECT_EQ(
        0u, m_reporter.Texts()[0].find("The operation \"Store points\" of the plug-in \"Host Services Test\" "
                                       "placed 1 landmark point that \"s1.ply\" already has"))
        << m_reporter.Texts()[0];
    EXPECT_EQ(
        "Written back into the project:\r\n\"s1.ply\": 1 landmark point moved to the transferred "
        "places. 2 stored points, the first named \"0\", were left out: their names are not the number "
        "of a landmark point of the atlas (1 to 6).\r\n\r\nThe point set \"Store points\" of the plug-in "
        "\"Host Services Test\" gave for the atlas \"atlas.ply\" was not written back: the atlas is the "
        "operation's template, whose landmarks a run never changes.\r\n\r\nFinished plugin operation.",
        m_reporter.Texts()[1])
        << "one closing box says what the write-back did";
    const CLandmarkData after = Landmarks("s1.ply");
    ASSERT_EQ(before.GetNumberOfPoints(), after.GetNumberOfPoints());
    EXPECT_FLOAT_EQ(before.GetPoint(2).position.x + 10.0f, after.GetPoint(2).position.x);
    EXPECT_FLOAT_EQ(before.GetPoint(0).position.x, after.GetPoint(0).position.x) << "\"0\" is ignored";
    EXPECT_GE(after.FindCorrespondence("atlas.ply"), 0) << "still paired with the atlas";
    EXPECT_FLOAT_EQ(atlas.GetPoint(2).position.x, Landmarks("atlas.ply").GetPoint(2).position.x);
}

// A mesh result whose triangle names a point it does not have: the closing box says the operation failed
// and why, and pane C's words give that reason instead of "the mesh has no vertices".
TEST_F(PluginHostGuiTest, ARefusedResultIsNamedInTheClosingBoxAndInPaneC)
{
    Select({"s1.ply"});
    Run(kHostServices + 6);
    ASSERT_EQ(1u, m_reporter.Texts().size());
    const std::string why = "triangle 1 uses the point index 3, and the mesh has 3 points (indices 0 to 2)";
    EXPECT_EQ(0u,
              m_reporter.Texts()[0].find("An error occurred during the plugin operation.\r\n\r\nThe mesh "
                                         "of a result from \"Bad records\" of the plug-in \"Host Services "
                                         "Test\" was not taken: " +
                                         why + ".\r\n"))
        << m_reporter.Texts()[0];
    const std::string note = m_view->GetPaneC()->GetContent().GetNote();
    EXPECT_EQ(0u, note.find("Plugin Result: the mesh the plug-in gave was not taken: " + why + ".")) << note;
    Screenshot(*m_view->GetFrame(), "plugin-refused-result");
}

TEST_F(PluginHostGuiTest, PluginManagerListsEveryPluginAndCreatesOnlyWithAName)
{
    ASSERT_FALSE(m_app->AddPlugin((m_folder / "broken.so").string(), "broken.so", false));
    std::vector<std::string> lines;
    std::string brokenInformation;
    bool createBefore = true;
    bool createAfter = false;
    std::string target;
    std::string offeredFolder;
    CModalDialogActor act(
        [&](wxDialog& dialog)
        {
            auto* list = static_cast<wxListBox*>(dialog.FindWindow(CPluginManagerDialog::kPluginsId));
            for (unsigned i = 0; i < list->GetCount(); ++i)
                lines.push_back(list->GetString(i).utf8_string());
            // The plug-in that was not loaded is listed apart from the loaded ones.
            list = static_cast<wxListBox*>(dialog.FindWindow(CPluginManagerDialog::kNotLoadedId));
            for (unsigned i = 0; i < list->GetCount(); ++i)
                lines.push_back(list->GetString(i).utf8_string());
            list->SetSelection(0);
            wxCommandEvent selected(wxEVT_LISTBOX, CPluginManagerDialog::kNotLoadedId);
            selected.SetEventObject(list);
            dialog.ProcessWindowEvent(selected);
            brokenInformation =
                static_cast<wxTextCtrl*>(dialog.FindWindow(CPluginManagerDialog::kInformationId))
                    ->GetValue()
                    .utf8_string();
            createBefore = dialog.FindWindow(CPluginManagerDialog::kCreateId)->IsEnabled();
            offeredFolder =
                static_cast<wxTextCtrl*>(dialog.FindWindow(CPluginManagerDialog::kProjectsFolderId))
                    ->GetValue()
                    .utf8_string();
            static_cast<wxTextCtrl*>(dialog.FindWindow(CPluginManagerDialog::kProjectsFolderId))
                ->SetValue(wxString::FromUTF8(m_folder.string()));
            static_cast<wxTextCtrl*>(dialog.FindWindow(CPluginManagerDialog::kNameId))
                ->SetValue("My Plugin-2");
            createAfter = dialog.FindWindow(CPluginManagerDialog::kCreateId)->IsEnabled();
            target = static_cast<wxStaticText*>(dialog.FindWindow(CPluginManagerDialog::kTargetId))
                         ->GetLabel()
                         .utf8_string();
            Screenshot(dialog, "plugin-manager");
            // No bundle beside the test program: Create says so and the dialog stays open.
            Click(dialog, CPluginManagerDialog::kCreateId);
            EXPECT_TRUE(dialog.IsModal());
            Click(dialog, wxID_OK);
        });
    wxCommandEvent event(wxEVT_MENU, CommandId::PluginManager);
    m_app->GetMainFrame()->ProcessWindowEvent(event);
    EXPECT_TRUE(act.HasActed());
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("TessorelTransfer (" + std::string(TESSOREL_TRANSFER_PLUGIN) + " (Debugging))", lines[0]);
    EXPECT_EQ("Host Services Test (HostServicesPlugin.so)", lines[1]);
    EXPECT_EQ("broken.so (not loaded)", lines[2]);
    EXPECT_EQ(0u, brokenInformation.find("Plugin file: broken.so\r\nNot loaded, so Custom Plugins offers nothing "
                                         "of it:\r\nThe plug-in file "))
        << brokenInformation;
    EXPECT_FALSE(createBefore);
    // New projects go among the user's documents, not into the program's plug-in folder.
    EXPECT_EQ(wxStandardPaths::Get().GetDocumentsDir().utf8_string(), offeredFolder);
    EXPECT_TRUE(createAfter);
    EXPECT_EQ(m_folder.string() + "/MyPlugin2/", target);
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ("Could not open plugin bundle files:\r\n\r\n" + m_app->GetPluginBundlePath(),
              m_reporter.Texts()[0]);
    EXPECT_FALSE(fs::exists(m_folder / "MyPlugin2")) << "nothing written without a bundle";
}

// A scan imported without landmarks, selected with the atlas for an operation on point sets (the
// plug-in's type 1): the plug-in is not called, and the closing box names the scan and what it lacks.
TEST_F(PluginHostGuiTest, AScanWithoutLandmarksIsNamedWithWhatItLacks)
{
    const std::string scan = (m_folder / "bare.ply").string();
    fs::copy_file(std::string(TESSOREL_TEST_DATA_DIR) + "/bunny.ply", scan);
    CImportQuestions questions;
    int id = 0;
    ASSERT_TRUE(Database().ImportModelFile(scan, 0, questions, id));
    Tree().RefreshTree();
    Select({"atlas.ply", "bare"});
    CModalDialogActor confirm([](wxDialog& dialog) { Click(dialog, wxID_OK); });
    TakeHostServicesLog();
    Run(kHostServices + 1); // "Report sets"
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ(
        "The plugin operation \"Report sets\" of the plug-in \"Host Services Test\" was not run: the "
        "plug-in was not called, as the selection lacks what it needs.\r\n\r\nThese specimens hold no "
        "landmarks, so none of them can correspond with the atlas \"atlas.ply\":\r\n\tbare\r\nGive them "
        "the landmarks of the atlas \"atlas.ply\" with Landmark Transfer, which places them and pairs them "
        "with the atlas: select \"atlas.ply\" and them in the project tree, choose Custom Plugins > "
        "TessorelTransfer > Landmark Transfer (type 4, landmark primitive control points and mesh) and keep "
        "\"atlas.ply\" as the Template (atlas); then run this again, or leave them out of the "
        "selection.\r\n",
        m_reporter.Texts()[0]);
    EXPECT_EQ("", TakeHostServicesLog()) << "the plug-in was not called";
}
