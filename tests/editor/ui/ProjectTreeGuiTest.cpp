// A project's evolutionary tree item opened in the project view under Xvfb: "Tree Viewing Options", the
// tree dialog on the item's stored tree, pane C bound to the loader, and closing the project with the tree
// shown.

#include "ProjectWindowFixture.h"

#include "common/ModalDialogActor.h"
#include "project/CBlobInterface.h"
#include "project/CTreeInDatabase.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "trees/CTreeLoadingInterface.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"

namespace
{

// A tent of four triangles over the unit square around the origin, its apex at height apex.
CMesh Tent(float apex)
{
    CMesh mesh;
    mesh.Allocate(5, 4);
    mesh.GetVertex(0) = Toolbox::CPoint<float>(-1, -1, 0);
    mesh.GetVertex(1) = Toolbox::CPoint<float>(1, -1, 0);
    mesh.GetVertex(2) = Toolbox::CPoint<float>(1, 1, 0);
    mesh.GetVertex(3) = Toolbox::CPoint<float>(-1, 1, 0);
    mesh.GetVertex(4) = Toolbox::CPoint<float>(0, 0, apex);
    const int corners[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(corners[t][c]));
    mesh.Update(CProgressManager());
    return mesh;
}

class ProjectTreeGuiTest : public CProjectWindowFixture
{
protected:
    // The project "Trees" with the evolutionary tree "apes.tree" (m_tree): a root and two leaves, both
    // edges morphing a tent whose apex rises.
    void MakeProject() override
    {
        m_path = (m_folder / "trees.tess").string();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Trees", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        ASSERT_TRUE(database.AddTree("apes.tree", 0, 64, m_tree));
        const std::string text =
            "Version 1\r\n\"Root\" \"none.ply\" 2\r\n2.000000 \"A\"\r\n2.000000 \"B\"\r\n"
            "\"A\" \"none.ply\" 0\r\n\"B\" \"none.ply\" 0\r\n\"end\"\r\n";
        Toolbox::CMemoryFile file;
        file.Assign(text.data(), text.size());
        auto storage = CMeshBlend::CTreeInDatabase::Create(m_tree, &database);
        ASSERT_TRUE(storage->WriteStructure(file));
        for (const char* name : {"From0To1.blob", "From0To2.blob"})
        {
            std::unique_ptr<CMeshBlend::CBlobInterface> blob = storage->GetBlob(name);
            CMeshBlend::CBlobInterface::MissingList missing;
            ASSERT_TRUE(blob->Create(2, 1, missing, true));
            for (int step = 0; step < 2; ++step)
            {
                ASSERT_TRUE(blob->WriteMesh(step, 0, Tent(0.5f + float(step)), 1.0f));
                CSimplePointSet points;
                points.AddPoint(Toolbox::CPoint<float>(0, 0, float(step)), false, 0);
                ASSERT_TRUE(blob->WriteInfo(step, points, {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
            }
            blob->Close();
        }
        ASSERT_TRUE(database.UpdateFile());
    }

    int m_tree = 0;
};

// Enabled and checked state of a Tree-menu command as the view answers it.
std::pair<bool, bool> MenuState(CRegistrationView& view, int id)
{
    wxUpdateUIEvent event(id);
    view.ProcessEvent(event);
    return {event.GetEnabled(), event.GetChecked()};
}

void Click(CRegistrationView& view, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    view.ProcessEvent(event);
}

CEvolutionaryTreeDialog* FindTreeDialog(CRegistrationView& view)
{
    for (wxWindow* window : view.GetViewWindow()->GetChildren())
        if (auto* found = dynamic_cast<CEvolutionaryTreeDialog*>(window))
            return found;
    return nullptr;
}

} // namespace

TEST_F(ProjectTreeGuiTest, OpeningTheTreeItemShowsTheTreeDialogAndClosingTheProjectStopsIt)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);

    // Escape on "Tree Viewing Options" means Accurate.
    CModalDialogActor actor([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
    CDatabaseTreeView& tree = *view->GetTreeView();
    tree.SelectOnly(tree.FindTreeItem(m_tree));
    wxCommandEvent open(wxEVT_MENU, TreeCommandRules::kOpenItem);
    tree.GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(actor.HasActed());
    CEvolutionaryTreeDialog* dialog = FindTreeDialog(*view);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(3, dialog->GetTreeWindow().GetTree().GetNodeCount());
    EXPECT_FALSE(dialog->GetTreeWindow().GetLoader()->IsPreview());

    // A click at the end of the first edge has pane C draw that shape.
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> empty = RenderPane(paneC, width, height);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    window.Refresh();
    window.Update();
    PumpUiEvents([&] { return window.HasTreeExtent(); }, 2000);
    ASSERT_FALSE(window.GetLoader()->GetEdges().empty());
    const auto& edge = window.GetLoader()->GetEdges()[0];
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(wxPoint(int(edge.toPoint[0]) - 2, int(edge.toPoint[1])));
    click.m_leftDown = true;
    window.GetEventHandler()->ProcessEvent(click);
    PumpUiEvents([&] { return !window.GetLoader()->IsLocked(); }, 2000);
    PumpUiEvents([] { return false; }, 100);
    const std::vector<std::uint8_t> shown = RenderPane(paneC, width, height);
    ASSERT_EQ(empty.size(), shown.size());
    long changed = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        changed += shown[i] != empty[i];
    EXPECT_GT(changed, 200) << "pane C draws the tree's shape";
    SavePixels(shown, width, height, "pane-c-project-tree");

    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
    EXPECT_TRUE(m_reporter.Texts().empty());
}

TEST_F(ProjectTreeGuiTest, TreeMenuSwitchesActOnTheShownTree)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    using State = std::pair<bool, bool>;
    // Without a tree: scaling and the Procrustes tree are greyed, the alignment switch does nothing.
    EXPECT_EQ(State(false, false), MenuState(*view, CRegistrationView::kScaleAllModels));
    EXPECT_EQ(State(true, false), MenuState(*view, CRegistrationView::kFrankfurtAlignment));
    EXPECT_EQ(State(false, false), MenuState(*view, CRegistrationView::kProcrustesTree));
    Click(*view, CRegistrationView::kFrankfurtAlignment);
    EXPECT_EQ(State(true, false), MenuState(*view, CRegistrationView::kFrankfurtAlignment));

    CModalDialogActor actor([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
    CDatabaseTreeView& tree = *view->GetTreeView();
    tree.SelectOnly(tree.FindTreeItem(m_tree));
    wxCommandEvent open(wxEVT_MENU, TreeCommandRules::kOpenItem);
    tree.GetEventHandler()->ProcessEvent(open);
    CEvolutionaryTreeDialog* dialog = FindTreeDialog(*view);
    ASSERT_NE(nullptr, dialog);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();

    // Each switch flips the tree window's setting and is checked while it is on.
    for (const int id : {CRegistrationView::kScaleAllModels, CRegistrationView::kFrankfurtAlignment})
    {
        SCOPED_TRACE(id);
        const auto isOn = [&]
        {
            return id == CRegistrationView::kScaleAllModels ? window.IsScaleAllModels()
                                                            : window.IsFrankfurtAlignment();
        };
        EXPECT_EQ(State(true, false), MenuState(*view, id));
        Click(*view, id);
        EXPECT_TRUE(isOn());
        EXPECT_EQ(State(true, true), MenuState(*view, id));
        Click(*view, id);
        EXPECT_FALSE(isOn());
    }
    // The Procrustes tree waits for the tree extent; scaling for the visible dialog.
    EXPECT_FALSE(MenuState(*view, CRegistrationView::kProcrustesTree).first);
    window.SetTreeExtent({0, 1, 0, 1, 0, 1});
    EXPECT_TRUE(MenuState(*view, CRegistrationView::kProcrustesTree).first);
    dialog->Hide();
    EXPECT_FALSE(MenuState(*view, CRegistrationView::kScaleAllModels).first);

    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
    EXPECT_TRUE(m_reporter.Texts().empty());
}
