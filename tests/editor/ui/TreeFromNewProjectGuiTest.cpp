// An evolutionary tree made from nothing in a project of three specimens, as a user makes it: Tree > New
// Tree, the tree dialog's Add Child and Model choices, ComputeBlob, the morph in pane C along an edge and
// played with the Space key, the animation saved with M, a comparison with a model, and the whole of it
// found again after the project is reopened.

#include "ProjectWindowFixture.h"

#include "morphometrics/AtlasScene.h"

#include "common/AnswerModal.h"
#include "common/ModalDialogActor.h"
#include "trees/ui/Screenshot.h"
#include "project/CBlobInterface.h"
#include "project/CMeshData.h"
#include "project/CModelDatabaseItems.h"
#include "project/CTreeInDatabase.h"
#include "trees/CTreeLoadingInterface.h"
#include "blobs/CCompositionSpanningBlob.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/ShowStatusWord.h"

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace
{

using Point = Toolbox::CPoint<float>;

const char* const kSpecimens[] = {"atlas.ply", "s1.ply", "s2.ply"};

class TreeFromNewProjectGuiTest : public CProjectWindowFixture
{
protected:
    // The project "Spheres": three sphere specimens of different shapes, paired with the atlas (with
    // m_curves, each with a curve of semi-landmarks whose middle sits at a different place along it, and
    // the last with a vertex more).
    void MakeProject() override
    {
        m_path = (m_folder / "spheres.tess").string();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Spheres", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        const auto turn = [](float angle, float shift, Point scale)
        {
            return [=](const Point& p)
            {
                const float c = std::cos(angle), s = std::sin(angle);
                const Point q(scale.x * p.x, scale.y * p.y, scale.z * p.z);
                return Point(c * q.x - s * q.y + shift, s * q.x + c * q.y, q.z);
            };
        };
        const std::vector<AtlasScene::Motion> motions = {
            turn(0, 0, Point(1, 1, 1)), turn(0.4f, 1, Point(1.8f, 1, 1)), turn(-0.7f, -2, Point(1, 1, 0.5f))};
        std::vector<CMeshBlend::CMeshData> specimens(3);
        for (std::size_t k = 0; k < 3; ++k)
            AtlasScene::MakeSphereSpecimen(specimens[k], kSpecimens[k], motions[k], m_curves,
                                           k == 0 ? 0.5f : 0.3f);
        for (std::size_t k = 1; k < 3; ++k)
            AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
        // A scan of its own: one vertex more than the others.
        if (m_curves)
            specimens[2].GetMesh().AddVertex();
        for (std::size_t k = 0; k < 3; ++k)
        {
            Toolbox::CMemoryFile mesh, landmarks;
            const std::string empty = "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n";
            mesh.Assign(empty.data(), empty.size());
            mesh.Seek(0, Toolbox::CGenericFile::kSeekEnd);
            CLandmarkData().Write(landmarks);
            CImportQuestions questions;
            int id = 0;
            ASSERT_TRUE(database.ImportModel(mesh, landmarks, kSpecimens[k], ".ply", 0, questions, id));
            std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
                CMeshBlend::CMeshDatabase::Create(id, &database));
            ASSERT_TRUE(storage->SaveMesh(specimens[k].GetMesh()));
            ASSERT_TRUE(storage->WriteLandmarks(specimens[k].GetLandmarks()));
        }
        ASSERT_TRUE(database.UpdateFile());
    }

    // Three children of the lone root take the three specimens in the open dialog; their ids.
    std::vector<int> AddSpecimenLeaves(CEvolutionaryTreeDialog& dialog)
    {
        CEvolutionaryTreeWindow& window = dialog.GetTreeWindow();
        std::vector<int> leaves;
        for (const char* model : kSpecimens)
        {
            window.SetCurrentNode(0);
            Click(dialog, CEvolutionaryTreeDialog::kAddChild);
            leaves.push_back(window.GetCurrentNode());
            Choose(dialog, CEvolutionaryTreeDialog::kModel, model);
        }
        return leaves;
    }

    // Opens the tree item through the project tree's Open item, answering "Tree Viewing Options" with
    // Escape (the accurate loader); the tree dialog, or null.
    CEvolutionaryTreeDialog* OpenTree(CRegistrationView& view, int item)
    {
        CModalDialogActor actor([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
        CDatabaseTreeView& tree = Tree(view);
        tree.SelectOnly(tree.FindTreeItem(item));
        wxCommandEvent open(wxEVT_MENU, TreeCommandRules::kOpenItem);
        tree.GetEventHandler()->ProcessEvent(open);
        // The view's shown dialog: one it replaced may wait for its deletion still.
        CEvolutionaryTreeWindow* window = view.GetShownTreeWindow(true);
        return window != nullptr ? dynamic_cast<CEvolutionaryTreeDialog*>(window->GetParent()) : nullptr;
    }

    static void Click(CEvolutionaryTreeDialog& dialog, int id)
    {
        wxWindow* button = dialog.FindWindow(id);
        ASSERT_NE(nullptr, button);
        ASSERT_TRUE(button->IsEnabled()) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    // Chooses text in the dialog's combo box id as a user picks it from the list.
    static void Choose(CEvolutionaryTreeDialog& dialog, int id, const std::string& text)
    {
        auto* combo = dynamic_cast<wxComboBox*>(dialog.FindWindow(id));
        ASSERT_NE(nullptr, combo);
        const int index = combo->FindString(wxString::FromUTF8(text));
        ASSERT_NE(wxNOT_FOUND, index) << text;
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, id);
        event.SetEventObject(combo);
        event.SetInt(index);
        event.SetString(combo->GetString(index));
        combo->GetEventHandler()->ProcessEvent(event);
    }

    bool m_curves = false;

    // A key typed into the tree window through the toolkit, as a user with the pointer over the window does
    // it; then the events it causes are handled.
    static void PressInTreeWindow(CEvolutionaryTreeWindow& window, int key)
    {
        window.GetParent()->Raise();
        window.SetFocus();
        wxUIActionSimulator keys;
        keys.MouseMove(window.GetScreenRect().GetTopLeft() + wxPoint(4, 4));
        PumpUiEvents([&] { return window.HasFocus(); }, 1000);
        keys.Char(key);
        PumpUiEvents([] { return false; }, 150);
    }

    // Pane C's picture once the loader has finished the shape it is loading.
    static std::vector<std::uint8_t> PaneCWhenLoaded(CRegistrationView& view, CTreeLoadingInterface& loader,
                                                     int& width, int& height)
    {
        PumpUiEvents([&] { return !loader.IsLocked(); }, 5000);
        return RenderPane(*view.GetPaneC(), width, height);
    }

    // A left click in the tree window at fraction t along the first edge; pane C's picture once the
    // loader has the shape.
    std::vector<std::uint8_t> ShowAlongEdge(CRegistrationView& view, CEvolutionaryTreeWindow& window,
                                            int edge, float t, int& width, int& height)
    {
        const auto& e = window.GetLoader()->GetEdges()[std::size_t(edge)];
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetPosition(wxPoint(int(e.fromPoint[0] + t * (e.toPoint[0] - e.fromPoint[0])),
                                  int(e.fromPoint[1] + t * (e.toPoint[1] - e.fromPoint[1]))));
        click.m_leftDown = true;
        window.GetEventHandler()->ProcessEvent(click);
        wxMouseEvent release(wxEVT_LEFT_UP);
        release.SetPosition(click.GetPosition());
        window.GetEventHandler()->ProcessEvent(release);
        PumpUiEvents([&] { return !window.GetLoader()->IsLocked(); }, 5000);
        PumpUiEvents([] { return false; }, 150);
        return RenderPane(*view.GetPaneC(), width, height);
    }
};

class TreeSlidingGuiTest : public TreeFromNewProjectGuiTest
{
protected:
    TreeSlidingGuiTest() { m_curves = true; }
};

long CountDiffering(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    long changed = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        changed += a[i] != b[i];
    return changed;
}

} // namespace

TEST_F(TreeFromNewProjectGuiTest, ATreeMadeFromNothingIsBuiltComputedPlayedComparedAndFoundAgain)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    // MinVals.txt goes to the current folder.
    const wxString oldFolder = wxGetCwd();
    wxSetWorkingDirectory(wxString::FromUTF8(m_folder.string()));

    // Tree > New Tree, as the menu sends it.
    wxMenuItem* item = UpdatedItem(TreeCommandRules::kNewTree);
    ASSERT_NE(nullptr, item);
    EXPECT_TRUE(item->IsEnabled());
    SendCommand(TreeCommandRules::kNewTree);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int treeItem = database.FindItem("Evolutionary Tree 1", 0, false);
    ASSERT_NE(0, treeItem);
    EXPECT_EQ(CModelDatabase::kTypeTree, database.GetItem(treeItem).GetType());
    EXPECT_TRUE(Tree(*view).FindTreeItem(treeItem).IsOk()) << "the project tree shows the new tree";

    // The lone root opens in modify mode; three children take the three specimens.
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(dialog->IsModifyMode());
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    const std::vector<int> leaves = AddSpecimenLeaves(*dialog);
    const CEvolutionaryTree& tree = window.GetTree();
    ASSERT_EQ(4, tree.GetNodeCount());
    for (std::size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(kSpecimens[k], tree.GetModel(leaves[k]));
        EXPECT_FLOAT_EQ(0, tree.GetTime(leaves[k]));
        EXPECT_GT(tree.GetBranchLengthTo(0, leaves[k]), 0) << "each leaf lies apart from the root";
    }
    window.Refresh();
    window.Update();
    SaveScreenshot(dialog, "tree-dialog-new-tree.png");

    // ComputeBlob: every edge gets its blob in the project, and the project tree shows them.
    Click(*dialog, CEvolutionaryTreeDialog::kComputeBlob);
    auto storage = CMeshBlend::CTreeInDatabase::Create(treeItem, &database);
    for (const int leaf : leaves)
        EXPECT_TRUE(storage->HasBlob("From0To" + std::to_string(leaf) + ".blob")) << leaf;
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();

    // Navigate mode: pane C morphs along the first edge as the cursor moves along it.
    Click(*dialog, CEvolutionaryTreeDialog::kModify);
    window.Refresh();
    window.Update();
    PumpUiEvents([&] { return window.HasTreeExtent() && !window.GetLoader()->GetEdges().empty(); }, 5000);
    ASSERT_FALSE(window.GetLoader()->GetEdges().empty());
    EXPECT_EQ(window.GetTreeExtent(), view->GetPaneC()->GetBounds()) << "the tree's extent reaches pane C";
    int width = 0, height = 0;
    const std::vector<std::uint8_t> near = ShowAlongEdge(*view, window, 0, 0.1f, width, height);
    const std::vector<std::uint8_t> far = ShowAlongEdge(*view, window, 0, 0.9f, width, height);
    SavePixels(near, width, height, "pane-c-new-tree-near");
    SavePixels(far, width, height, "pane-c-new-tree-far");
    // Pane C's caption tells where on the tree its shape is, not a morph of panes A and B.
    const std::string caption = view->GetPaneC()->GetOverlayText();
    EXPECT_EQ(0u, caption.find("Tree: ")) << caption;
    EXPECT_NE(std::string::npos, caption.find(" Mya)")) << caption;
    EXPECT_GT(CountDiffering(near, far), 200) << "the shape in pane C changes along the edge";

    // Space, typed into the tree window, plays the morph: pane C changes while it plays, and Space stops it.
    CTreeLoadingInterface& loader = *window.GetLoader();
    const float start = loader.GetPosition();
    PressInTreeWindow(window, WXK_SPACE);
    EXPECT_TRUE(window.IsAnimating()) << "Space starts playback";
    // The edge's blob holds its two end shapes: playback shows the other past the middle.
    PumpUiEvents([&] { return std::fabs(loader.GetPosition() - start) > 0.7f; }, 15000);
    EXPECT_GT(std::fabs(loader.GetPosition() - start), 0.7f) << "playback moves along the edge";
    const std::vector<std::uint8_t> playing = PaneCWhenLoaded(*view, loader, width, height);
    SavePixels(playing, width, height, "pane-c-new-tree-playing");
    EXPECT_GT(CountDiffering(far, playing), 200) << "pane C follows the playback";
    PressInTreeWindow(window, WXK_SPACE);
    EXPECT_FALSE(window.IsAnimating()) << "Space again stops playback";

    // M saves the animation to the file the user chooses.
    const std::filesystem::path animation = m_folder / "tree.blob";
    {
        CAnswerModal save(wxID_OK,
                          [&](wxDialog& chooser)
                          {
                              auto* files = wxDynamicCast(&chooser, wxFileDialog);
                              files->SetPath(wxString::FromUTF8(animation.string()));
                              // The system's chooser takes the path in its own time.
                              PumpUiEvents([files] { return !files->GetPath().empty(); }, 3000);
                          });
        PressInTreeWindow(window, 'M');
        EXPECT_EQ(1, save.Seen()) << "M asks where to save the animation";
    }
    EXPECT_EQ("Animation saved to " + animation.string() + ".", GetStatusWord());
    ASSERT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
    CCompositionSpanningBlob saved;
    ASSERT_TRUE(saved.Open(animation.string()));
    EXPECT_GT(saved.GetStepCount(), 0);
    saved.Close();

    // Compare Model: the edges take colours and the diagnostic file is written.
    Choose(*dialog, CEvolutionaryTreeDialog::kCompare, "s1.ply");
    EXPECT_FALSE(window.GetComparison().empty());
    EXPECT_TRUE(std::filesystem::exists(m_folder / "MinVals.txt"));
    std::ifstream minVals(m_folder / "MinVals.txt");
    std::string first;
    std::getline(minVals, first);
    EXPECT_EQ(0u, first.find("MinVal is: ")) << first;

    // Reopened, the project holds the tree with its models and blobs.
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
    view = Open();
    ASSERT_NE(nullptr, view);
    CModelDatabase& reopened = *Tree(*view).GetDatabase();
    ASSERT_EQ(treeItem, reopened.FindItem("Evolutionary Tree 1", 0, false));
    dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    const CEvolutionaryTree& again = dialog->GetTreeWindow().GetTree();
    ASSERT_EQ(4, again.GetNodeCount());
    for (const char* model : kSpecimens)
    {
        bool found = false;
        for (const auto& node : again.GetNodes())
            found = found || node.model == model;
        EXPECT_TRUE(found) << model;
    }
    auto stored = CMeshBlend::CTreeInDatabase::Create(treeItem, &reopened);
    for (const auto& node : again.GetNodes())
    {
        if (node.parent == 0)
        {
            EXPECT_TRUE(stored->HasBlob("From0To" + std::to_string(node.id) + ".blob")) << node.name;
        }
    }

    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
    wxSetWorkingDirectory(oldFolder);
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
}

// The "UseTPSSliding" setting reaches ComputeBlob. Sliding prepares the specimens for it, which moves their
// meshes into the atlas frame; with unequal vertex counts an edge's blob keeps the first specimen's mesh, so
// the blob's mesh shows whether the setting was honoured.
TEST_F(TreeSlidingGuiTest, ComputeBlobPreparesTheSpecimensForSlidingAsTheSettingSays)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int treeItem = database.FindItem("Evolutionary Tree 1", 0, false);
    ASSERT_NE(0, treeItem);
    std::vector<int> leaves;
    std::vector<CMesh> meshes;
    // The setting is read when ComputeBlob is pressed: it changes while the tree stays open.
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    for (const bool slide : {false, true})
    {
        SCOPED_TRACE(slide ? "sliding" : "not sliding");
        m_app->GetSettings().SetUseTPSSliding(slide);
        if (leaves.empty())
            leaves = AddSpecimenLeaves(*dialog);
        ASSERT_EQ(3u, leaves.size());
        Click(*dialog, CEvolutionaryTreeDialog::kComputeBlob);
        auto storage = CMeshBlend::CTreeInDatabase::Create(treeItem, &database);
        std::unique_ptr<CMeshBlend::CBlobInterface> blob =
            storage->GetBlob("From0To" + std::to_string(leaves[1]) + ".blob");
        ASSERT_TRUE(blob->Open());
        CMesh mesh;
        float weight = 0;
        ASSERT_TRUE(blob->ReadMesh(0, 0, mesh, weight));
        blob->Close();
        meshes.push_back(mesh);
    }
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
    ASSERT_EQ(meshes[0].GetVertexCount(), meshes[1].GetVertexCount());
    float moved = 0;
    for (int i = 0; i < meshes[0].GetVertexCount(); ++i)
    {
        const Toolbox::CVector<float> d = meshes[1].GetVertex(i) - meshes[0].GetVertex(i);
        moved = std::max(moved, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    EXPECT_GT(moved, 1e-3f) << "the blobs were computed alike with sliding on and off";
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

// Closing the project while its tree is loading, and while its morph plays, leaves nothing that points at
// the gone view: the dialog's later events find no handler of it. ComputeBlob ends with a word in the
// status bar.
TEST_F(TreeFromNewProjectGuiTest, ClosingTheProjectDuringALoadOrPlaybackIsSafe)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    const int treeItem = Tree(*view).GetDatabase()->FindItem("Evolutionary Tree 1", 0, false);
    ASSERT_NE(0, treeItem);
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    AddSpecimenLeaves(*dialog);
    Click(*dialog, CEvolutionaryTreeDialog::kComputeBlob);
    EXPECT_EQ("Edge blobs computed.", GetStatusWord());

    // Closed while the tree loads: the project closes at once after the tree was opened.
    dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 500);
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());

    // Closed while the morph plays.
    view = Open();
    ASSERT_NE(nullptr, view);
    dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    if (dialog->IsModifyMode())
        Click(*dialog, CEvolutionaryTreeDialog::kModify);
    PumpUiEvents([&] { return window.HasTreeExtent() && !window.GetLoader()->GetEdges().empty(); }, 5000);
    ASSERT_FALSE(window.GetLoader()->GetEdges().empty());
    int width = 0, height = 0;
    ShowAlongEdge(*view, window, 0, 0.5f, width, height);
    PressInTreeWindow(window, WXK_SPACE);
    ASSERT_TRUE(window.IsAnimating());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 500);
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
}

// Delete drops the blobs, whose names the renumbered nodes no longer fit, and asks for ComputeBlob.
TEST_F(TreeFromNewProjectGuiTest, DeleteDropsTheBlobsAndAsksForComputeBlob)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int treeItem = database.FindItem("Evolutionary Tree 1", 0, false);
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    const std::vector<int> leaves = AddSpecimenLeaves(*dialog);
    Click(*dialog, CEvolutionaryTreeDialog::kComputeBlob);
    auto storage = CMeshBlend::CTreeInDatabase::Create(treeItem, &database);
    ASSERT_TRUE(storage->HasBlob("From0To" + std::to_string(leaves[2]) + ".blob"));
    dialog->GetTreeWindow().SetCurrentNode(leaves[0]);
    Click(*dialog, CEvolutionaryTreeDialog::kDelete);
    EXPECT_EQ(3, dialog->GetTreeWindow().GetTree().GetNodeCount());
    for (const int leaf : leaves)
        EXPECT_FALSE(storage->HasBlob("From0To" + std::to_string(leaf) + ".blob")) << leaf;
    EXPECT_NE(std::string::npos, GetStatusWord().find("ComputeBlob")) << GetStatusWord();
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}
