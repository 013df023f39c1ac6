// The species average and the blend dialog in the real program: a generated project of three sphere models
// with paired landmarks averaged from the tree (the resolution dialog, the average in pane C and in a mesh
// document, closing the project mid-way), and the blend dialog from folder scan to written files.
#include "ProjectWindowFixture.h"

#include "common/MenuChooser.h"
#include "common/PairWithTheFirst.h"
#include "common/ModalDialogActor.h"
#include "common/WatchingReporter.h"
#include "platform/PrivateFolders.h"
#include "platform/wx/WxPlatform.h"
#include "views/COpenGLView.h"
#include "views/CPlyDocument.h"
#include "project/CMeshName.h"
#include "project/ui/CSpeciesAverageDialog.h"
#include "toolbox/CPlyFile.h"
#include "trees/ui/ShowStatusWord.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/NoisySphere.h"
#include "trees/ui/CBlendDialog.h"

#include <wx/odcombo.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/uiaction.h>

#include <chrono>
#include <iostream>
#include <set>
#include <tuple>
#include <unistd.h>

namespace
{
using Point = Toolbox::CPoint<float>;

// A sphere of radius r at (shift, 0, 0) with six single landmark points named by its model name; every
// specimen but "atlas" pairs its points with the atlas's, and the atlas pairs back.
CMesh Sphere(float r, float shift)
{
    CMesh mesh = NoisySphere::Make(8, 0);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        Point& p = mesh.GetVertex(v);
        p = Point(r * p.x + shift, r * p.y, r * p.z);
    }
    mesh.Update(CProgressManager());
    return mesh;
}

CLandmarkData Landmarks(const std::string& name, float r, float shift, const std::vector<std::string>& others,
                        const std::vector<int>& paired = {0, 1, 2, 3, 4, 5})
{
    static const float kDirections[][3] = {{1, 0, 0},        {-1, 0, 0},       {0, 0.8f, 0.6f},
                                           {0, -0.6f, 0.8f}, {0.6f, 0, -0.8f}, {0, 1, 0}};
    CLandmarkData data;
    data.SetModelName(name);
    for (const auto& d : kDirections)
    {
        CLandmarkPoint point;
        point.position = Point(r * d[0] + shift, r * d[1], r * d[2]);
        point.normal = Toolbox::CVector<float>(d[0], d[1], d[2]);
        data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    }
    for (const std::string& other : others)
    {
        data.SelectCorrespondence(other);
        for (const int i : paired)
            data.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    }
    return data;
}

// The species average's working folders of this process in folder.
std::set<std::string> PrivateTemporaryFolders(const std::filesystem::path& folder)
{
    std::set<std::string> found;
    const std::string prefix =
        "Tessorel-Average-" + Platform::GetPrivateFolderMachine() + "-" + std::to_string(::getpid()) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.rfind(prefix, 0) == 0)
            found.insert(name);
    }
    return found;
}

class SpeciesAverageGuiTest : public CProjectWindowFixture
{
protected:
    // Models "atlas", "s1" and "s2": spheres of radius 1, 1.2 and 1.4 at different places.
    void MakeProject() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Skulls", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        const std::vector<std::string> names = {m_atlasName, "s1", "s2"};
        for (std::size_t k = 0; k < names.size(); ++k)
        {
            const float r = 1.0f + 0.2f * static_cast<float>(k);
            const float shift = 3.0f * static_cast<float>(k);
            Toolbox::CMemoryFile mesh;
            Toolbox::CMemoryFile landmarks;
            const std::string empty = "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n";
            mesh.WriteCharArray(empty.data(), static_cast<unsigned>(empty.size()));
            CLandmarkData().Write(landmarks);
            CImportQuestions questions;
            int id = 0;
            ASSERT_TRUE(database.ImportModel(mesh, landmarks, names[k], ".ply", 0, questions, id));
            std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
                CMeshBlend::CMeshDatabase::Create(id, &database));
            ASSERT_TRUE(storage->SaveMesh(Sphere(r, shift)));
            // Unsaved pairs: s1 and the atlas are not paired in the project.
            std::vector<std::string> others =
                k == 0 ? std::vector<std::string>{"s1", "s2"} : std::vector<std::string>{m_atlasName};
            if (m_s1Unpaired && k < 2)
                others.erase(others.begin());
            // With disjoint pairs, s1 pairs only point 0 with the atlas and s2 all the others.
            const std::vector<int> paired = !m_disjointPairs || k == 0 ? std::vector<int>{0, 1, 2, 3, 4, 5}
                                            : k == 1                   ? std::vector<int>{0}
                                                                       : std::vector<int>{1, 2, 3, 4, 5};
            ASSERT_TRUE(storage->WriteLandmarks(Landmarks(names[k], r, shift, others, paired)));
        }
        ASSERT_TRUE(database.UpdateFile());
    }

    // Chooses a row of the resolution dialog and closes it with a mouse click on OK or Cancel.
    static void AnswerResolution(wxDialog& dialog, int row, bool ok)
    {
        auto& average = dynamic_cast<CSpeciesAverageDialog&>(dialog);
        average.GetList()->SetSelection(row);
        wxWindow* button = dialog.FindWindow(ok ? wxID_OK : wxID_CANCEL);
        wxUIActionSimulator simulator;
        simulator.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
        simulator.MouseClick();
    }

    bool m_disjointPairs = false;
    bool m_s1Unpaired = false;
    std::string m_atlasName = "atlas";
};

// The atlas, named last in the alphabet, and s1 have no pairs in the project: the user pairs them in the
// panes and does not save.
class SpeciesAverageUnsavedGuiTest : public SpeciesAverageGuiTest
{
protected:
    SpeciesAverageUnsavedGuiTest()
    {
        m_s1Unpaired = true;
        m_atlasName = "zatlas";
    }
};

// The same project whose specimens pair no atlas point in common.
class SpeciesAverageDisjointGuiTest : public SpeciesAverageGuiTest
{
protected:
    SpeciesAverageDisjointGuiTest() { m_disjointPairs = true; }
};

} // namespace

TEST_F(SpeciesAverageGuiTest, AverageOfThreeModelsShowsInPaneCAndAMeshDocument)
{
    SetEnvironment("TMPDIR", m_folder.string());
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SelectItems(*view, {"atlas", "s1", "s2"});
    ASSERT_EQ(3u, view->GetTreeView()->GetSelectedItems().size());
    ASSERT_TRUE(IsMenuEnabled(TreeCommandRules::kSpeciesAverage));

    // Cancel starts nothing.
    {
        CModalDialogActor cancel([](wxDialog& dialog) { AnswerResolution(dialog, 2, false); });
        SendCommand(TreeCommandRules::kSpeciesAverage);
        EXPECT_TRUE(cancel.HasActed());
    }
    EXPECT_FALSE(view->IsBusy());
    EXPECT_TRUE(m_reporter.Texts().empty());

    std::vector<std::string> rows;
    CModalDialogActor high(
        [&](wxDialog& dialog)
        {
            auto& average = dynamic_cast<CSpeciesAverageDialog&>(dialog);
            for (unsigned i = 0; i < average.GetList()->GetCount(); ++i)
                rows.push_back(average.GetList()->GetString(i).utf8_string());
            EXPECT_EQ(1, average.GetList()->GetSelection());
            Screenshot(dialog, "species-average-dialog");
            AnswerResolution(dialog, 0, true);
        });
    SendCommand(TreeCommandRules::kSpeciesAverage);
    EXPECT_EQ((std::vector<std::string>{"Low Resolution", "Medium Resolution", "High Resolution",
                                        "Very High Resolution"}),
              rows);
    EXPECT_TRUE(view->IsBusy());
    EXPECT_FALSE(IsMenuEnabled(TreeCommandRules::kSpeciesAverage));
    PumpUiEvents([&] { return !view->IsBusy(); }, 100000);
    ASSERT_FALSE(view->IsBusy());
    ASSERT_EQ(
        std::vector<std::string>{"Finished computing species average. The result will be placed in pane C "
                                 "and opened in a new mesh tab. It was saved beside the project as "
                                 "\"skulls average.ply\" in " +
                                 m_folder.string() + "."},
        m_reporter.Texts());
    EXPECT_EQ("Species average written to \"skulls average.ply\".", view->GetStatusText());
    EXPECT_TRUE(PrivateTemporaryFolders(m_folder).empty()) << "the working folder goes when the average ends";

    // The file beside the project, open as a mesh document of the same surface.
    CMesh& average = view->GetPaneC()->GetBlueMesh();
    ASSERT_GT(average.GetVertexCount(), 500);
    EXPECT_EQ(0, view->GetPaneC()->GetLandmarks().GetNumberOfPoints());
    const std::string written = (m_folder / "skulls average.ply").string();
    ASSERT_TRUE(std::filesystem::exists(written));
    CPlyDocument* document = nullptr;
    for (wxDocument* open : m_app->GetDocManager()->GetDocumentsVector())
        if (auto* ply = dynamic_cast<CPlyDocument*>(open); ply && ply->GetFilename().utf8_string() == written)
            document = ply;
    ASSERT_NE(nullptr, document);
    EXPECT_EQ(average.GetTriangleCount(), document->GetMesh().GetTriangleCount());
    PumpUiEvents([] { return false; }, 300);
    CRGBImage picture;
    dynamic_cast<OpenGL::COpenGLView*>(document->GetFirstView())->CaptureImage(nullptr, nullptr, &picture);
    SavePixels(std::vector<std::uint8_t>(picture.GetPixels().begin(), picture.GetPixels().end()),
               picture.GetWidth(), picture.GetHeight(), "species-average-mesh-document");

    // Back in the project window, pane C draws the average.
    view->GetFrame()->Raise();
    view->Activate(true);
    PumpUiEvents([&] { return view->GetPaneC()->IsShownOnScreen(); }, 3000);
    PumpUiEvents([] { return false; }, 200);
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = RenderPane(*view->GetPaneC(), width, height);
    ASSERT_GT(width, 20);
    const std::size_t centre = (static_cast<std::size_t>(height / 2) * width + width / 2) * 3;
    const std::size_t corner = (static_cast<std::size_t>(2) * width + 2) * 3;
    EXPECT_NE(std::vector<std::uint8_t>(pixels.begin() + centre, pixels.begin() + centre + 3),
              std::vector<std::uint8_t>(pixels.begin() + corner, pixels.begin() + corner + 3))
        << "the average covers the middle of pane C";
    SavePixels(pixels, width, height, "species-average-pane-c");

    // Stored from pane C (Import from C, Blue surface), the average keeps the name pane C gives it; stored
    // again, that name is in use and the copy takes its next free number.
    for (const std::string name : {"skulls average", "skulls average (2)"})
    {
        ASSERT_TRUE(IsMenuEnabled(TreeCommandRules::kImportBlueSurface));
        SendCommand(TreeCommandRules::kImportBlueSurface);
        const std::vector<wxTreeItemId> selected = view->GetTreeView()->GetSelectedItems();
        ASSERT_EQ(1u, selected.size());
        EXPECT_EQ(name, view->GetTreeView()->GetItemText(selected.front()).utf8_string());
    }
}

// With only the project row selected, Create species average... in the tree's context menu is enabled and,
// chosen there with the keyboard, says in a box of its own what to select; nothing starts.
TEST_F(SpeciesAverageGuiTest, WithNoSpecimenSelectedTheCommandSaysWhatToSelect)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    wxRect label;
    ASSERT_TRUE(tree.GetBoundingRect(tree.GetRootItem(), label, true));
    bool opened = false;
    int entry = 0; // the command's place among the menu's enabled entries; 0 while greyed
    const auto onOpen = [&](wxMenuEvent& event)
    {
        event.Skip();
        if (!opened && event.GetMenu() != nullptr)
            entry = EnabledEntryOf(*event.GetMenu(), TreeCommandRules::kSpeciesAverage), opened = true;
    };
    tree.Bind(wxEVT_MENU_OPEN, onOpen);
    m_app->GetMainFrame()->Raise();
    PumpUiEvents([] { return false; }, 100);
    Platform::InstallWxPlatform();
    CWatchingReporter watching(*Platform::GetReporter());
    Platform::SetReporter(&watching);
    {
        CReturnPresser presser(watching, *m_app->GetMainFrame(),
                               [] { SaveScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()), "species-average-select"); });
        CMenuChooser chooser(opened, [] {}, [&] { return entry; });
        wxUIActionSimulator mouse;
        mouse.MouseMove(tree.ClientToScreen(label.GetPosition() + label.GetSize() / 2));
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        PumpUiEvents([&] { return !watching.answers.empty(); }, 20000);
    }
    Platform::SetReporter(&m_reporter);
    tree.Unbind(wxEVT_MENU_OPEN, onOpen);
    ASSERT_TRUE(opened) << "the right click opened no menu";
    EXPECT_GT(entry, 0) << "Create species average... is greyed with the project row selected";
    ASSERT_EQ(1u, watching.texts.size()) << "no box said what to select";
    EXPECT_EQ(0u, watching.texts[0].rfind("No specimen is selected. Select the specimens to average in the "
                                          "project tree",
                                          0))
        << watching.texts[0];
    EXPECT_FALSE(view->IsBusy());
    EXPECT_FALSE(std::filesystem::exists(m_folder / "skulls average.ply"));
}

// With TMPDIR naming a folder that does not exist, the average works in /tmp.
TEST_F(SpeciesAverageGuiTest, ClosingTheProjectStopsTheAverageAndRemovesItsFolder)
{
    SetEnvironment("TMPDIR", (m_folder / "missing").string());
    const std::set<std::string> before = PrivateTemporaryFolders("/tmp");
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SelectItems(*view, {"atlas", "s1", "s2"});
    CModalDialogActor high([](wxDialog& dialog) { AnswerResolution(dialog, 2, true); });
    SendCommand(TreeCommandRules::kSpeciesAverage);
    ASSERT_TRUE(view->IsBusy());
    EXPECT_EQ(before.size() + 1, PrivateTemporaryFolders("/tmp").size());
    wxDocument* document = view->GetDocument();
    EXPECT_TRUE(document->Close());
    document->DeleteAllViews();
    PumpUiEvents([] { return false; }, 200);
    EXPECT_EQ(before, PrivateTemporaryFolders("/tmp"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "skulls average.ply"));
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
}

// The strip's Cancel, clicked while the fields of the finest average are computed, stops it at once: the
// status line says so, no box comes, no file is written and the strip rests.
TEST_F(SpeciesAverageGuiTest, CancelInTheStripStopsTheAverageAtOnce)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SelectItems(*view, {"atlas", "s1", "s2"});
    CModalDialogActor finest([](wxDialog& dialog) { AnswerResolution(dialog, 3, true); });
    SendCommand(TreeCommandRules::kSpeciesAverage);
    ASSERT_TRUE(view->IsBusy());
    auto* cancel =
        dynamic_cast<wxButton*>(view->GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId));
    ASSERT_NE(nullptr, cancel);
    // Step 2 of 5: the blending passes, once the strip has shown the task (it enables Cancel when it
    // next shows the progress, which may come a little after the progress itself).
    const std::string blending = "Species average, step 2 of 5: computing the distance fields...";
    PumpUiEvents(
        [&]
        {
            return !view->IsBusy() || (view->GetProgressDisplay().position >= 40 && cancel->IsEnabled() &&
                                       view->GetStatusText() == blending);
        },
        60000);
    ASSERT_TRUE(view->IsBusy()) << "the average ended before it could be cancelled";
    ASSERT_TRUE(cancel->IsEnabled());
    // The status line beside the strip and the main window's status bar name the phase.
    EXPECT_EQ(blending, view->GetStatusText());
    EXPECT_EQ(blending, GetStatusWord());
    Screenshot("species-average-phase");
    m_app->GetMainFrame()->Raise();
    wxUIActionSimulator mouse;
    mouse.MouseMove(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
    PumpUiEvents([] { return false; }, 100);
    ASSERT_TRUE(view->IsBusy());
    const auto clicked = std::chrono::steady_clock::now();
    mouse.MouseClick();
    PumpUiEvents([&] { return !view->IsBusy(); }, 60000);
    ASSERT_FALSE(view->IsBusy());
    std::cout << "[ figures  ] from Cancel to rest: "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count() << " s\n";
    EXPECT_EQ("Species average cancelled.", view->GetStatusText());
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
    EXPECT_EQ(CProgressStripState::CDisplay{}, view->GetProgressDisplay());
    EXPECT_FALSE(cancel->IsEnabled());
    EXPECT_FALSE(std::filesystem::exists(m_folder / "skulls average.ply"));
    EXPECT_EQ(0, view->GetPaneC()->GetBlueMesh().GetVertexCount());
    PumpUiEvents([] { return false; }, 200);
    Screenshot("species-average-cancelled");
}

// Specimens without a common pairing: one message, the failure and its step first, then the specimens and
// where to pair them.
TEST_F(SpeciesAverageDisjointGuiTest, InconsistentPairingsAreNamedInTheFailureMessage)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SelectItems(*view, {"atlas", "s1", "s2"});
    CModalDialogActor low([](wxDialog& dialog) { AnswerResolution(dialog, 0, true); });
    SendCommand(TreeCommandRules::kSpeciesAverage);
    PumpUiEvents([&] { return !view->IsBusy(); }, 100000);
    ASSERT_FALSE(view->IsBusy());
    ASSERT_EQ(1u, m_reporter.Texts().size());
    const std::string text = m_reporter.Texts().front();
    EXPECT_EQ(0u,
              text.find("An error occurred during the averaging process.\r\n\r\nThe species average failed "
                        "at step 1 of 5 (aligning the specimens by their landmarks): The selected meshes "
                        "have inconsistent correspondences to the atlas."))
        << text;
    EXPECT_NE(std::string::npos, text.find("\ts1\r\n\ts2\r\nOpen Edit > Correspondences... with the atlas "
                                           "\"atlas\" in A and each specimen in B"))
        << text;
    EXPECT_EQ(0, view->GetPaneC()->GetBlueMesh().GetVertexCount());
}

TEST_F(SpeciesAverageGuiTest, BlendDialogFromScanToFiles)
{
    const std::string meshes = (m_folder / "meshes").string();
    std::filesystem::create_directories(meshes);
    for (const auto& [name, r, shift] : {std::tuple{"b.ply", 1.0f, 0.0f}, std::tuple{"a.ply", 1.5f, 2.0f}})
    {
        std::unique_ptr<CMeshBlend::CMeshName> file(CMeshBlend::CMeshName::Create(meshes + "/", name));
        ASSERT_TRUE(file->SaveMesh(Sphere(r, shift)));
        ASSERT_TRUE(file->WriteLandmarks(
            Landmarks(name, r, shift, {std::string(name) == "a.ply" ? "b.ply" : "a.ply"})));
    }
    std::ofstream(meshes + "/notes.txt") << "not a mesh";

    CBlendDialog dialog(nullptr);
    dialog.CentreOnScreen();
    dialog.Show();
    dialog.Raise();
    PumpUiEvents([&] { return dialog.IsShownOnScreen(); }, 3000);
    auto* found = static_cast<wxListBox*>(dialog.FindWindow(CBlendDialog::kFoundId));
    auto* blend = static_cast<wxListBox*>(dialog.FindWindow(CBlendDialog::kBlendListId));
    auto* weight = static_cast<wxTextCtrl*>(dialog.FindWindow(CBlendDialog::kWeightId));
    const auto click = [&](int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog.FindWindow(id));
        dialog.FindWindow(id)->ProcessWindowEvent(event);
    };
    static_cast<wxTextCtrl*>(dialog.FindWindow(CBlendDialog::kFolderId))
        ->SetValue(wxString::FromUTF8(meshes));
    ASSERT_EQ(2u, found->GetCount());
    EXPECT_EQ("a.ply", found->GetString(0));
    EXPECT_EQ(0, found->GetSelection());
    EXPECT_FALSE(dialog.FindWindow(CBlendDialog::kRemoveId)->IsEnabled());

    // One mesh is not enough; the controls come back.
    click(CBlendDialog::kAddId);
    click(CBlendDialog::kGoId);
    EXPECT_EQ(std::vector<std::string>{"You need at least two meshes to blend"}, m_reporter.Texts());
    EXPECT_TRUE(dialog.FindWindow(CBlendDialog::kGoId)->IsEnabled());
    EXPECT_TRUE(dialog.FindWindow(CBlendDialog::kFolderId)->IsEnabled());
    m_reporter.Clear();

    // Weights in percent; moving back and forth keeps a weight.
    weight->SetValue("25");
    click(CBlendDialog::kUpdateId);
    EXPECT_EQ("25.00% a.ply", blend->GetString(0));
    click(CBlendDialog::kRemoveId);
    EXPECT_EQ(0u, blend->GetCount());
    found->SetSelection(1);
    click(CBlendDialog::kAddId);
    EXPECT_EQ("25.00% a.ply", blend->GetString(0));
    EXPECT_EQ("25.00", weight->GetValue());
    weight->SetValue("50");
    click(CBlendDialog::kUpdateId);
    click(CBlendDialog::kAddId);
    weight->SetValue("fifty");
    click(CBlendDialog::kUpdateId);
    EXPECT_EQ("0.00% b.ply", blend->GetString(1));
    weight->SetValue("50");
    click(CBlendDialog::kUpdateId);
    Screenshot(dialog, "blend-dialog");

    click(CBlendDialog::kGoId);
    EXPECT_FALSE(dialog.FindWindow(CBlendDialog::kGoId)->IsEnabled());
    PumpUiEvents([&] { return !dialog.IsBlending() && dialog.FindWindow(CBlendDialog::kGoId)->IsEnabled(); },
                 60000);
    // The message says where the files went, and the status ends with it.
    const std::string finished = "Finished: 2 files were written to " + meshes + ".";
    EXPECT_EQ(std::vector<std::string>{finished}, m_reporter.Texts());
    EXPECT_TRUE(std::filesystem::exists(meshes + "/a 50.00.ply"));
    EXPECT_TRUE(std::filesystem::exists(meshes + "/b 50.00.ply"));
    EXPECT_EQ(100, static_cast<wxGauge*>(dialog.FindWindow(CBlendDialog::kProgressId))->GetValue());
    Screenshot(dialog, "blend-dialog-done");
    click(wxID_OK);
    EXPECT_FALSE(dialog.IsShown());
}

// Pairs placed in the panes and not saved are what the average uses; the dialog offers the specimen the
// others are paired with as the atlas, and the average lies over it (the atlas's place and size).
TEST_F(SpeciesAverageUnsavedGuiTest, PairsLeftUnsavedInThePanesAreUsedAndTheAverageLiesOverTheAtlas)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "zatlas", kLoadIntoA);
    LoadInto(*view, "s1", kLoadIntoB);
    auto* document = dynamic_cast<CRegistrationDocument*>(view->GetDocument());
    ASSERT_NE(nullptr, document);
    CLandmarkData& atlas = document->GetMeshDataA().GetLandmarks();
    CLandmarkData& s1 = document->GetMeshDataB().GetLandmarks();
    atlas.SelectCorrespondence("s1");
    s1.SelectCorrespondence("zatlas");
    for (int i = 0; i < 6; ++i)
    {
        atlas.GetActiveCorrespondence()->SetSinglePointPair(i, i);
        s1.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    }
    SelectItems(*view, {"zatlas", "s1", "s2"});
    std::vector<std::string> offered;
    std::string chosen;
    CModalDialogActor low(
        [&, this](wxDialog& dialog)
        {
            auto& average = dynamic_cast<CSpeciesAverageDialog&>(dialog);
            wxOwnerDrawnComboBox* atlasList = average.GetAtlasList();
            ASSERT_NE(nullptr, atlasList);
            for (unsigned i = 0; i < atlasList->GetCount(); ++i)
                offered.push_back(atlasList->GetString(i).utf8_string());
            chosen = atlasList->GetString(atlasList->GetSelection()).utf8_string();
            PumpUiEvents([] { return false; }, 300);
            Screenshot(dialog, "species-average-dialog-atlas");
            AnswerResolution(dialog, 0, true);
        });
    SendCommand(TreeCommandRules::kSpeciesAverage);
    EXPECT_EQ("zatlas", chosen);
    EXPECT_EQ(3u, offered.size());
    PumpUiEvents([&] { return !view->IsBusy(); }, 100000);
    ASSERT_FALSE(view->IsBusy());
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ(0u, m_reporter.Texts()[0].find("Finished computing species average.")) << m_reporter.Texts()[0];

    // The atlas is the unit sphere at the origin; s1 and s2 are larger and lie at x = 3 and 6.
    const CMesh& average = view->GetPaneC()->GetBlueMesh();
    ASSERT_GT(average.GetVertexCount(), 100);
    Point centre(0, 0, 0);
    for (int v = 0; v < average.GetVertexCount(); ++v)
        centre = centre + Toolbox::CVector<float>(average.GetVertex(v).x, average.GetVertex(v).y,
                                                  average.GetVertex(v).z) *
                              (1.0f / static_cast<float>(average.GetVertexCount()));
    EXPECT_LT(Distance(centre, Point(0, 0, 0)), 0.1f);
    float radius = 0;
    for (int v = 0; v < average.GetVertexCount(); ++v)
        radius += Distance(average.GetVertex(v), centre) / static_cast<float>(average.GetVertexCount());
    EXPECT_NEAR(1.0f, radius, 0.1f);

    // Pane C with the average over the atlas in pane A's place.
    view->GetFrame()->Raise();
    PumpUiEvents([] { return false; }, 300);
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = RenderPane(*view->GetPaneC(), width, height);
    SavePixels(pixels, width, height, "species-average-over-atlas-pane-c");

    // Without the atlas in the selection it is offered after the specimens, and chosen, as the atlas that
    // aligns them and is not averaged.
    SelectItems(*view, {"s1", "s2"});
    offered.clear();
    CModalDialogActor outside(
        [&, this](wxDialog& dialog)
        {
            wxOwnerDrawnComboBox* atlasList = dynamic_cast<CSpeciesAverageDialog&>(dialog).GetAtlasList();
            ASSERT_NE(nullptr, atlasList);
            for (unsigned i = 0; i < atlasList->GetCount(); ++i)
                offered.push_back(atlasList->GetString(i).utf8_string());
            chosen = atlasList->GetString(atlasList->GetSelection()).utf8_string();
            PumpUiEvents([] { return false; }, 300);
            Screenshot(dialog, "species-average-dialog-atlas-outside");
            AnswerResolution(dialog, 0, false);
        });
    SendCommand(TreeCommandRules::kSpeciesAverage);
    EXPECT_EQ((std::vector<std::string>{"s1", "s2", "zatlas (aligns the others, not averaged)"}), offered);
    EXPECT_EQ(offered.back(), chosen);
    EXPECT_FALSE(view->IsBusy());
}

// After a species average pane C is captioned with the average's name, not as the morph of A and B, and
// "Red and Blue Surfaces..." offers only the surface pane C holds: no question about two surfaces, one
// file with the average's vertices, never an empty one.
TEST_F(SpeciesAverageGuiTest, PaneCNamesTheAverageAndWritesOnlyTheSurfaceItHolds)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SelectItems(*view, {"atlas", "s1", "s2"});
    {
        CModalDialogActor low([](wxDialog& dialog) { AnswerResolution(dialog, 0, true); });
        SendCommand(TreeCommandRules::kSpeciesAverage);
    }
    PumpUiEvents([&] { return !view->IsBusy(); }, 100000);
    ASSERT_FALSE(view->IsBusy());
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    ASSERT_GT(paneC.GetBlueMesh().GetVertexCount(), 0);
    EXPECT_EQ(0, paneC.GetRedMesh().GetVertexCount());
    EXPECT_EQ("skulls average", paneC.GetOverlayText());

    view->GetFrame()->Raise();
    view->Activate(true);
    PumpUiEvents([&] { return paneC.IsShownOnScreen(); }, 3000);
    PumpUiEvents([] { return false; }, 200);
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = RenderPane(paneC, width, height);
    SavePixels(pixels, width, height, "pane-c-species-average-caption");
    m_reporter.Clear();
    const std::string path = (m_folder / "rb.ply").string();
    int seen = 0;
    {
        CAnswerModal files(wxID_OK, [&](wxDialog& dialog) { ChooseInFileDialog(dialog, path); });
        SendCommand(CRegistrationView::kExportSurfaces);
        seen = files.Seen();
    }
    EXPECT_EQ(1, seen) << "one file dialog, for the surface pane C holds";
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    CMesh written;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(path, written, CProgressManager(), error)) << error;
    EXPECT_EQ(paneC.GetBlueMesh().GetVertexCount(), written.GetVertexCount());
    EXPECT_NE(std::string::npos, view->GetStatusText().find("Pane C holds one surface (skulls average)"))
        << view->GetStatusText();
}

namespace
{
// The two scans of one bunny as a user brings them (each PLY with its landmark file beside it, the second
// moved), the moved one imported twice, into a new project.
class SpeciesAverageScansGuiTest : public SpeciesAverageGuiTest
{
protected:
    void MakeProject() override
    {
        const std::string scans = TESSOREL_TEST_DATA_DIR "/average-peg/";
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Lapins", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        CImportQuestions questions;
        for (const std::string& file :
             {scans + "lapin_atlas_été.ply", scans + "lapin_déplacé.ply", scans + "lapin_déplacé.ply"})
        {
            int id = 0;
            ASSERT_TRUE(database.ImportModelFile(file, 0, questions, id)) << file;
            m_ids.push_back(id);
        }
        // The second import is named apart from the first: it is paired with the atlas as the first is.
        ASSERT_TRUE(PairWithTheFirst(database, {m_ids[0], m_ids[2]}, kEveryPrimitive));
        ASSERT_TRUE(database.UpdateFile());
    }

    std::vector<int> m_ids; // the atlas, the moved scan and its second import
};

} // namespace

// The everyday case: the user selects the specimens and leaves the atlas the dialog preselects, a specimen
// outside the selection that aligns the others and is not averaged. The average is computed and written.
TEST_F(SpeciesAverageScansGuiTest, AnAtlasOutsideTheSelectionAlignsTheAverage)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    tree.UnselectAll();
    for (const int id : {m_ids[1], m_ids[2]})
        tree.SelectItem(tree.FindTreeItem(id), true);
    std::string chosen;
    CModalDialogActor low(
        [&](wxDialog& dialog)
        {
            wxOwnerDrawnComboBox* atlases = dynamic_cast<CSpeciesAverageDialog&>(dialog).GetAtlasList();
            chosen = atlases->GetString(atlases->GetSelection()).utf8_string();
            AnswerResolution(dialog, 0, true);
        });
    SendCommand(TreeCommandRules::kSpeciesAverage);
    EXPECT_EQ("lapin_atlas_été (aligns the others, not averaged)", chosen);
    PumpUiEvents([&] { return !view->IsBusy(); }, 100000);
    ASSERT_FALSE(view->IsBusy());
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ(0u, m_reporter.Texts()[0].rfind("Finished computing species average.", 0))
        << m_reporter.Texts()[0];
    EXPECT_EQ("Species average written to \"skulls average.ply\".", view->GetStatusText());
    EXPECT_GT(view->GetPaneC()->GetBlueMesh().GetVertexCount(), 0);
    view->GetFrame()->Raise();
    PumpUiEvents([] { return false; }, 300);
    PanePicture(*view->GetPaneC(), "species-average-scans-pane-c");
}
