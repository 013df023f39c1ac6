// Edits of an evolutionary tree in a project, made as a user makes them: blobs a Delete dropped stay
// dropped through Save, Close and Open; Add Child keeps the ages typed; layout changes keep the open tree,
// and Modify >> on a reopened tree chooses the root.

#include "TreeProjectFixture.h"

#include "editor/CPaneCContent.h"
#include "platform/Reporter.h"
#include "toolbox/CMemoryFile.h"
#include "trees/EdgeBlobsComputed.h"

#include <wx/generic/msgdlgg.h>
#include <wx/weakref.h>

namespace
{

class TreeEditingGuiTest : public TreeFromNewProjectGuiTest
{
};

} // namespace

// Delete drops the blobs, whose names the renumbered nodes no longer fit, and asks for ComputeBlob. Pane C
// leaves the shape it showed, an edge clicked then shows nothing and writes nothing, and after Save, Close
// and Open the project holds no blobs of the tree and its edges show no shape until ComputeBlob.
TEST_F(TreeEditingGuiTest, BlobsADeleteDroppedStayDropped)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int treeItem = database.FindItem("Evolutionary Tree 1", 0, false);
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    const std::vector<int> leaves = AddSpecimenLeaves(*dialog);
    int width = 0, height = 0;
    Click(*dialog, CEvolutionaryTreeDialog::kComputeBlob);
    auto storage = CMeshBlend::CTreeInDatabase::Create(treeItem, &database);
    ASSERT_TRUE(storage->HasBlob("From0To" + std::to_string(leaves[2]) + ".blob"));

    // Navigate <<, then a real click on an edge: pane C shows its shape.
    RaiseDialog(*dialog);
    ClickButton(*dialog, CEvolutionaryTreeDialog::kModify);
    PumpUiEvents([&] { return window.HasTreeExtent() && window.GetLoader()->GetEdgeCount() == 3; }, 5000);
    PumpUiEvents([] { return false; }, 150);
    // Pane C framed for the tree, before any edge is clicked.
    const std::vector<std::uint8_t> empty = RenderPane(paneC, width, height);
    const auto clickEdge = [&]
    {
        const auto& e = window.GetLoader()->GetEdges()[0];
        RealClick(window, wxPoint(int((e.fromPoint[0] + e.toPoint[0]) / 2),
                                  int((e.fromPoint[1] + e.toPoint[1]) / 2)));
        PumpUiEvents([&] { return !window.GetLoader()->IsLocked(); }, 5000);
        PumpUiEvents([] { return false; }, 150);
        return RenderPane(paneC, width, height);
    };
    const std::vector<std::uint8_t> shape = clickEdge();
    ASSERT_EQ(0, paneC.GetDrawnTreePlace().edge);
    ASSERT_EQ(0u, paneC.GetOverlayText().find("Tree: ")) << paneC.GetOverlayText();
    ASSERT_GT(CountDiffering(empty, shape), 200) << "pane C shows the edge's shape";

    // Modify >>, the first leaf clicked and deleted.
    ClickButton(*dialog, CEvolutionaryTreeDialog::kModify);
    ClickNode(window, leaves[0]);
    ClickButton(*dialog, CEvolutionaryTreeDialog::kDelete);
    EXPECT_EQ(3, window.GetTree().GetNodeCount());
    EXPECT_NE(std::string::npos, GetStatusWord().find("ComputeBlob")) << GetStatusWord();
    for (const int leaf : leaves)
        EXPECT_FALSE(storage->HasBlob("From0To" + std::to_string(leaf) + ".blob")) << leaf;
    EXPECT_EQ(0, database.FindItem("TreeBlobs", treeItem, true));
    // Pane C left the shape of the dropped blobs.
    PumpUiEvents([] { return false; }, 150);
    const std::vector<std::uint8_t> afterDelete = RenderPane(paneC, width, height);
    EXPECT_EQ(-1, paneC.GetDrawnTreePlace().edge);
    EXPECT_EQ("Tree", paneC.GetOverlayText()) << "no place is named";
    // The shape stood in the middle; words asking for ComputeBlob stand at the pane's foot.
    const auto middle = [&](const std::vector<std::uint8_t>& picture)
    {
        const std::size_t row = std::size_t(width) * 3;
        return std::vector<std::uint8_t>(picture.begin() + std::ptrdiff_t(row * (height / 4)),
                                         picture.begin() + std::ptrdiff_t(row * (3 * height / 4)));
    };
    EXPECT_LT(CountDiffering(middle(empty), middle(afterDelete)), 50) << "pane C shows no tree shape";
    EXPECT_EQ(kComputeBlobNeeded, paneC.GetContent().GetNote());
    SavePixels(afterDelete, width, height, "pane-c-after-delete");

    // An edge clicked now shows nothing, and asks the project for no blob.
    ClickButton(*dialog, CEvolutionaryTreeDialog::kModify);
    PumpUiEvents([&] { return window.GetLoader()->GetEdgeCount() == 2; }, 5000);
    ASSERT_EQ(2, window.GetLoader()->GetEdgeCount());
    clickEdge();
    EXPECT_EQ(-1, paneC.GetDrawnTreePlace().edge);
    EXPECT_EQ(0, database.FindItem("TreeBlobs", treeItem, true)) << "nothing wrote the blobs again";

    // Save, Close and Open: still no blobs, and no shape until ComputeBlob.
    SendCommand(wxID_SAVE);
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
    view = Open();
    ASSERT_NE(nullptr, view);
    CModelDatabase& reopened = *Tree(*view).GetDatabase();
    ASSERT_EQ(treeItem, reopened.FindItem("Evolutionary Tree 1", 0, false));
    EXPECT_EQ(0, reopened.FindItem("TreeBlobs", treeItem, true));
    dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    EXPECT_FALSE(dialog->IsModifyMode());
    CEvolutionaryTreeWindow& again = dialog->GetTreeWindow();
    PumpUiEvents([&] { return again.GetLoader()->GetEdgeCount() == 2; }, 5000);
    RaiseDialog(*dialog);
    const auto& e = again.GetLoader()->GetEdges()[0];
    RealClick(again,
              wxPoint(int((e.fromPoint[0] + e.toPoint[0]) / 2), int((e.fromPoint[1] + e.toPoint[1]) / 2)));
    PumpUiEvents([&] { return !again.GetLoader()->IsLocked(); }, 5000);
    RenderPane(*view->GetPaneC(), width, height);
    EXPECT_EQ(-1, view->GetPaneC()->GetDrawnTreePlace().edge);
    EXPECT_EQ(0, reopened.FindItem("TreeBlobs", treeItem, true));

    // ComputeBlob brings the shapes back.
    ClickButton(*dialog, CEvolutionaryTreeDialog::kComputeBlob);
    PumpUiEvents([&] { return again.HasTreeExtent() && again.GetLoader()->GetEdgeCount() == 2; }, 5000);
    const auto& f = again.GetLoader()->GetEdges()[0];
    RealClick(again,
              wxPoint(int((f.fromPoint[0] + f.toPoint[0]) / 2), int((f.fromPoint[1] + f.toPoint[1]) / 2)));
    PumpUiEvents([&] { return !again.GetLoader()->IsLocked(); }, 5000);
    PumpUiEvents([] { return false; }, 150);
    RenderPane(*view->GetPaneC(), width, height);
    EXPECT_EQ(0, view->GetPaneC()->GetDrawnTreePlace().edge);
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

// Add Child, clicked after ages were typed, keeps every age the user entered: the child lies two million
// years after its parent, or at the present when that would lie in the future; no other node moves, in the
// dialog or in the project.
// A project's tree whose youngest-age line holds no age opens with the words a tree file with that line
// gets; one that is no tree opens no dialog and says why.
TEST_F(TreeEditingGuiTest, AStoredTreeNotReadWholeSaysSoAsATreeFileDoes)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int treeItem = database.FindItem("Evolutionary Tree 1", 0, false);
    const auto store = [&](const std::string& text)
    {
        Toolbox::CMemoryFile bytes;
        bytes.Assign(text.data(), text.size());
        ASSERT_TRUE(CMeshBlend::CTreeInDatabase::Create(treeItem, &database)->WriteStructure(bytes));
    };
    store("Version 1\r\n\"Root\" \"none.ply\" 1\r\n4.000000 \"A\"\r\n\"A\" \"none.ply\" 0\r\n\"end\"\r\n"
          "Youngest age 5junk\r\n");
    m_reporter.Clear();
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(2, dialog->GetTreeWindow().GetTree().GetNodeCount());
    EXPECT_EQ(
        (std::vector<std::string>{"The tree \"Evolutionary Tree 1\" was opened, but not all of it: Line 6 "
                                  "of the tree file (\"Youngest age 5junk\") holds no age as a whole, so it "
                                  "was not taken: the youngest node stands at age 0, the others by their "
                                  "branch lengths."}),
        m_reporter.Texts());

    store("Version 1\r\n\"Root \"none.ply\" 0\r\n");
    m_reporter.Clear();
    EXPECT_EQ(nullptr, OpenTree(*view, treeItem));
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ(0u, m_reporter.Texts()[0].find("Could not open the tree \"Evolutionary Tree 1\": Line 2 of the "
                                             "tree file"))
        << m_reporter.Texts()[0];
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

TEST_F(TreeEditingGuiTest, AddChildKeepsTheTypedAges)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int treeItem = database.FindItem("Evolutionary Tree 1", 0, false);
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(dialog->IsModifyMode());
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    const CEvolutionaryTree& tree = window.GetTree();
    RaiseDialog(*dialog);

    // The root typed to 5; two children of it (at 3); one typed to 1.5, the other to 0.
    ClickNode(window, 0);
    TypeTime(*dialog, "5");
    std::vector<int> leaves;
    for (int k = 0; k < 2; ++k)
    {
        ClickNode(window, 0);
        ClickButton(*dialog, CEvolutionaryTreeDialog::kAddChild);
        leaves.push_back(window.GetCurrentNode());
        EXPECT_FLOAT_EQ(3, tree.GetTime(leaves.back()));
    }
    ClickNode(window, leaves[0]);
    TypeTime(*dialog, "1.5");
    ClickNode(window, leaves[1]);
    TypeTime(*dialog, "0");

    // Add Child under the leaf at 1.5: the child at the present, every other age as typed.
    ClickNode(window, leaves[0]);
    ClickButton(*dialog, CEvolutionaryTreeDialog::kAddChild);
    const int child = window.GetCurrentNode();
    ASSERT_GT(child, leaves[1]);
    EXPECT_EQ("0.00",
              dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CEvolutionaryTreeDialog::kTime))->GetValue());
    const auto ages = [](const CEvolutionaryTree& t)
    {
        std::map<std::string, float> byName;
        for (const auto& node : t.GetNodes())
            byName[node.name] = node.time;
        return byName;
    };
    const std::map<std::string, float> expected = {
        {"Root", 5}, {tree.GetName(leaves[0]), 1.5f}, {tree.GetName(leaves[1]), 0}, {tree.GetName(child), 0}};
    EXPECT_EQ(expected, ages(tree));
    // The project holds the same ages.
    Toolbox::CMemoryFile text;
    ASSERT_TRUE(CMeshBlend::CTreeInDatabase::Create(treeItem, &database)->ReadStructure(text));
    text.Seek(0, Toolbox::CGenericFile::kSeekSet);
    CEvolutionaryTree stored;
    ASSERT_TRUE(stored.ReadFile(text));
    EXPECT_EQ(expected, ages(stored));
    SaveScreenshot(dialog, "tree-dialog-add-child-keeps-ages.png");
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

// A new tree and its first child, both at the present, are aged by clicks and keys in either order: the
// child stands apart from the root, a click on the root chooses the root, and the refusal of an age for the
// child names the root, which the user can reach and age first.
TEST_F(TreeEditingGuiTest, ANewTreeAndItsFirstChildAreAgedByClicksInEitherOrder)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int treeItem = database.FindItem("Evolutionary Tree 1", 0, false);
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(dialog->IsModifyMode());
    EXPECT_EQ("Evolutionary Tree - Evolutionary Tree 1", dialog->GetTitle());
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    const CEvolutionaryTree& tree = window.GetTree();
    RaiseDialog(*dialog);

    ClickNode(window, 0);
    ClickButton(*dialog, CEvolutionaryTreeDialog::kAddChild);
    const int child = window.GetCurrentNode();
    ASSERT_GT(child, 0);
    EXPECT_FLOAT_EQ(0, tree.GetTime(child));
    EXPECT_FLOAT_EQ(0, tree.GetTime(0));
    // Each is drawn where a click chooses it, and nowhere on the other.
    const wxPoint rootPoint = NodePoint(window, 0), childPoint = NodePoint(window, child);
    EXPECT_GT(childPoint.x, rootPoint.x + 10) << "the child stands apart from the root";
    SaveScreenshot(dialog, "tree-dialog-new-tree-first-child.png");
    ClickNode(window, 0);
    ClickNode(window, child);

    // The child first: refused, naming the root; the root reached by a click and aged; then the child.
    TypeTime(*dialog, "5");
    auto* words = dynamic_cast<wxStaticText*>(dialog->FindWindow(CEvolutionaryTreeDialog::kAgeRefusal));
    ASSERT_NE(nullptr, words);
    EXPECT_TRUE(words->IsShown());
    wxString shown = words->GetLabel();
    shown.Replace("\n", " ");
    EXPECT_NE(wxNOT_FOUND, shown.Find("make \"Root\" older first"));
    EXPECT_FLOAT_EQ(0, tree.GetTime(child));
    ClickNode(window, 0);
    TypeTime(*dialog, "8");
    ClickNode(window, child);
    TypeTime(*dialog, "5");
    EXPECT_FALSE(words->IsShown());
    ClickNode(window, 0);
    ClickNode(window, child);

    Toolbox::CMemoryFile text;
    ASSERT_TRUE(CMeshBlend::CTreeInDatabase::Create(treeItem, &database)->ReadStructure(text));
    text.Seek(0, Toolbox::CGenericFile::kSeekSet);
    CEvolutionaryTree stored;
    ASSERT_TRUE(stored.ReadFile(text));
    EXPECT_FLOAT_EQ(8, stored.GetTime(0));
    EXPECT_FLOAT_EQ(5, stored.GetTime(stored.FindNodeByName(tree.GetName(child))));
    SaveScreenshot(dialog, "tree-dialog-new-tree-aged.png");
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

// View > C Pane Only, chosen from the menu, and every other layout keep the open tree, its dialog and
// pane C's shape; Tree > Evolutionary Tree... brings the hidden dialog back without asking for the loader
// again. Reopened, the tree opens in navigation, and Modify >> chooses the root.
TEST_F(TreeEditingGuiTest, LayoutChangesKeepTheTreeAndModifyChoosesTheRoot)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    int treeItem = 0;
    CEvolutionaryTreeDialog* dialog = MakeTreeWithBlobs(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    NavigateThreeEdges(*dialog);
    int width = 0, height = 0;
    ShowAlongEdge(*view, window, 0, 0.5f, width, height);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    const std::string caption = paneC.GetOverlayText();
    ASSERT_EQ(0u, caption.find("Tree: ")) << caption;

    const auto expectTreeKept = [&](const char* what)
    {
        SCOPED_TRACE(what);
        PumpUiEvents([] { return false; }, 200);
        EXPECT_EQ(&window, view->GetShownTreeWindow(true)) << "the tree and its dialog stay";
        EXPECT_EQ(CPaneCContent::EKind::Tree, paneC.GetContent().GetKind());
        RenderPane(paneC, width, height);
        EXPECT_EQ(caption, paneC.GetOverlayText());
    };
    ChooseFromMenu('V', CRegistrationView::kViewC);
    EXPECT_FALSE(view->GetPaneA()->IsShown()) << "C Pane Only was chosen";
    expectTreeKept("View > C Pane Only");
    for (const int layout :
         {CRegistrationView::kViewA, CRegistrationView::kViewB, CRegistrationView::kViewAll})
    {
        SendCommand(layout);
        expectTreeKept("a layout command");
    }
    // The panes' caption buttons change the layout too.
    ClickWindow(*view->GetViewWindow()->FindWindow(CRegistrationView::kButtonA + 2));
    expectTreeKept("pane C's caption button");
    SendCommand(CRegistrationView::kViewAll);

    // Hidden, the dialog comes back with the same tree: no loader question.
    dialog->Hide();
    {
        CModalDialogActor asked([](wxDialog& shown) { shown.EndModal(wxID_CANCEL); });
        ChooseFromMenu('T', CRegistrationView::kEvolutionaryTreeDialog);
        EXPECT_FALSE(asked.HasActed()) << "Tree Viewing Options asked again";
    }
    EXPECT_TRUE(dialog->IsShown());
    expectTreeKept("Tree > Evolutionary Tree...");

    // Reopened: the tree opens in navigation; Modify >> chooses the root, its fields ready.
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
    view = Open();
    ASSERT_NE(nullptr, view);
    dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    ASSERT_FALSE(dialog->IsModifyMode());
    RaiseDialog(*dialog);
    ClickButton(*dialog, CEvolutionaryTreeDialog::kModify);
    EXPECT_TRUE(dialog->IsModifyMode());
    EXPECT_EQ(0, dialog->GetTreeWindow().GetCurrentNode());
    auto* name = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CEvolutionaryTreeDialog::kName));
    EXPECT_TRUE(name->IsEnabled());
    EXPECT_EQ("Root", name->GetValue());
    SaveScreenshot(dialog, "tree-dialog-reopened-modify.png");
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

// The preview loader's tree stays through View > C Pane Only and the other layouts too.
TEST_F(TreeEditingGuiTest, LayoutChangesKeepAPreviewTree)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    int treeItem = 0;
    CEvolutionaryTreeDialog* dialog = MakeTreeWithBlobs(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    constexpr int kPreview = 1035;
    dialog = OpenTree(*view, treeItem, kPreview);
    ASSERT_NE(nullptr, dialog);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    if (dialog->IsModifyMode())
        Click(*dialog, CEvolutionaryTreeDialog::kModify);
    PumpUiEvents([&] { return window.HasTreeExtent() && window.GetLoader()->GetEdgeCount() == 3; }, 5000);
    int width = 0, height = 0;
    ShowAlongEdge(*view, window, 0, 0.5f, width, height);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    ASSERT_EQ(0u, paneC.GetOverlayText().find("Tree: ")) << paneC.GetOverlayText();
    for (const int layout : {CRegistrationView::kViewC, CRegistrationView::kViewA})
    {
        ChooseFromMenu('V', layout);
        PumpUiEvents([] { return false; }, 200);
        EXPECT_EQ(&window, view->GetShownTreeWindow(true)) << layout;
        EXPECT_EQ(CPaneCContent::EKind::Tree, paneC.GetContent().GetKind()) << layout;
    }
    SendCommand(CRegistrationView::kViewAll);
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

// A model name an older build stored in another encoding shows in the tree dialog's model lists with
// replacement marks, not as a blank entry, and choosing it gives the node that model as stored.
TEST_F(TreeEditingGuiTest, AModelNameInAnotherEncodingIsListedWithMarksAndChosenAsStored)
{
    const std::string old = "Sciurus_vulgaris_\xE9t\xE9";
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        const int s1 = database.FindItem("s1.ply", 0, false);
        ASSERT_NE(0, s1);
        database.GetItem(s1).SetName(old);
        ASSERT_TRUE(database.UpdateFile());
    }
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    const int treeItem = Tree(*view).GetDatabase()->FindItem("Evolutionary Tree 1", 0, false);
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    RaiseDialog(*dialog);
    ClickNode(window, 0);
    ClickButton(*dialog, CEvolutionaryTreeDialog::kAddChild);
    const int leaf = window.GetCurrentNode();

    const wxString shown = L"Sciurus_vulgaris_\uFFFDt\uFFFD";
    for (const int id : {int(CEvolutionaryTreeDialog::kModel), int(CEvolutionaryTreeDialog::kCompare)})
    {
        auto* combo = dynamic_cast<wxComboBox*>(dialog->FindWindow(id));
        ASSERT_NE(nullptr, combo);
        EXPECT_NE(wxNOT_FOUND, combo->FindString(shown)) << id;
        for (unsigned k = 0; k < combo->GetCount(); ++k)
            EXPECT_FALSE(combo->GetString(k).empty()) << "entry " << k << " of " << id;
    }
    Choose(*dialog, CEvolutionaryTreeDialog::kModel, shown.utf8_string());
    EXPECT_EQ(old, window.GetTree().GetModel(leaf));
    window.Refresh();
    window.Update();
    SaveScreenshot(dialog, "tree-dialog-model-in-another-encoding.png");
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

// With a tree shape in pane C (an edge clicked), Import from C > Red surface stores that shape, named
// after its place, not pane B's specimen. An age typed afterwards drops the blobs: pane C, the status bar,
// playback and Compare Model all say ComputeBlob is needed, and none shows the old shapes.
TEST_F(TreeEditingGuiTest, ImportFromCStoresTheTreeShapeAndAnAgeEditAsksForComputeBlob)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    int treeItem = 0;
    std::vector<int> leaves;
    CEvolutionaryTreeDialog* dialog = MakeTreeWithBlobs(*view, treeItem, &leaves);
    ASSERT_NE(nullptr, dialog);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    CModelDatabase& database = *Tree(*view).GetDatabase();
    RaiseDialog(*dialog);
    NavigateThreeEdges(*dialog);
    const auto& e = window.GetLoader()->GetEdges()[1];
    RealClick(window, wxPoint(int(e.fromPoint[0] + 0.53f * (e.toPoint[0] - e.fromPoint[0])),
                              int(e.fromPoint[1] + 0.53f * (e.toPoint[1] - e.fromPoint[1]))));
    PumpUiEvents([&] { return !window.GetLoader()->IsLocked(); }, 5000);
    int width = 0, height = 0;
    RenderPane(paneC, width, height);
    ASSERT_EQ(1, paneC.GetDrawnTreePlace().edge);
    const std::string caption = paneC.GetOverlayText();
    ASSERT_EQ(0u, caption.find("Tree: Root to ")) << caption;
    const CMesh shown = paneC.GetCurrentMesh();
    ASSERT_GT(shown.GetVertexCount(), 0);

    ASSERT_TRUE(IsMenuEnabled(kImportRedSurface));
    const std::size_t items = database.GetItems().size();
    SendCommand(kImportRedSurface);
    ASSERT_GT(database.GetItems().size(), items);
    const std::string name = caption.substr(std::string("Tree: ").size());
    const int stored = database.FindItem(name, 0, false);
    ASSERT_NE(0, stored) << name;
    CMesh mesh;
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(stored, &database));
    ASSERT_TRUE(storage->LoadMesh(mesh));
    ASSERT_EQ(shown.GetVertexCount(), mesh.GetVertexCount());
    float farthest = 0;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        farthest = std::max(farthest, Distance(shown.GetVertex(i), mesh.GetVertex(i)));
    EXPECT_LT(farthest, 1e-5f) << "the stored surface is the tree shape shown";

    // A leaf's age typed: the blobs go, and every reader says ComputeBlob is needed.
    ClickButton(*dialog, CEvolutionaryTreeDialog::kModify);
    ClickNode(window, leaves[1]);
    TypeTime(*dialog, "0.5");
    EXPECT_FLOAT_EQ(0.5f, window.GetTree().GetTime(leaves[1]));
    EXPECT_EQ(kComputeBlobNeeded, GetStatusWord());
    RenderPane(paneC, width, height);
    EXPECT_EQ(-1, paneC.GetDrawnTreePlace().edge);
    EXPECT_EQ("Tree", paneC.GetOverlayText());
    EXPECT_EQ(kComputeBlobNeeded, paneC.GetContent().GetNote());
    ShowStatusWord("");
    PressInTreeWindow(window, WXK_SPACE);
    EXPECT_FALSE(window.IsAnimating());
    EXPECT_EQ(kComputeBlobNeeded, GetStatusWord());
    m_reporter.Clear();
    Choose(*dialog, CEvolutionaryTreeDialog::kCompare, m_names[0]);
    EXPECT_EQ((std::vector<std::string>{kComputeBlobNeeded}), m_reporter.Texts());
    m_reporter.Clear();
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

// Tree > New Tree, the root's age typed at once (no node clicked first), its model the atlas, Add Child, its
// model a scan paired with the atlas, and the root aged again after: ComputeBlob computes the one edge.
TEST_F(TreeEditingGuiTest, ATwoNodeTreeTypedWithoutClickingFirstComputes)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int treeItem = database.FindItem("Evolutionary Tree 1", 0, false);
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    const CEvolutionaryTree& tree = window.GetTree();
    RaiseDialog(*dialog);
    TypeTime(*dialog, "2");
    EXPECT_FLOAT_EQ(2, tree.GetTime(0));
    Choose(*dialog, CEvolutionaryTreeDialog::kModel, m_names[0]);
    ClickButton(*dialog, CEvolutionaryTreeDialog::kAddChild);
    const int child = window.GetCurrentNode();
    ASSERT_EQ(1, child);
    Choose(*dialog, CEvolutionaryTreeDialog::kModel, m_names[1]);
    ClickNode(window, 0);
    TypeTime(*dialog, "3");
    EXPECT_FLOAT_EQ(3, tree.GetTime(0));
    EXPECT_FLOAT_EQ(3, tree.GetBranchLength(0, 0));
    ClickButton(*dialog, CEvolutionaryTreeDialog::kComputeBlob);
    PumpUiEvents([&] { return GetStatusWord() == "Edge blobs computed."; }, 20000);
    EXPECT_EQ("Edge blobs computed.", GetStatusWord());
    EXPECT_TRUE(CMeshBlend::CTreeInDatabase::Create(treeItem, &database)->HasBlob("From0To1.blob"));
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

namespace
{
// Shows every message in a real box with its own event loop, as the program's reporter does, and answers
// it once the events queued before it have run in that loop. Notes whether the tree was still open after.
class CBoxLoopReporter : public Platform::CReporterInterface
{
public:
    explicit CBoxLoopReporter(CRegistrationView& view) : m_view(view) {}

    Platform::MessageAnswer Show(const Platform::CMessage& message) override
    {
        texts.push_back(message.text);
        wxGenericMessageDialog box(wxTheApp->GetTopWindow(), wxString::FromUTF8(message.text));
        // Two rounds of the box's queue: whatever was queued before the box runs inside its loop first.
        CModalDialogActor actor([](wxDialog& shown)
                                { shown.CallAfter([&shown] { shown.CallAfter([&shown] { shown.EndModal(wxID_OK); }); }); });
        box.ShowModal();
        treeOpenAfterBox.push_back(m_view.GetShownTreeWindow(false) != nullptr);
        return Platform::MessageAnswer::Ok;
    }

    std::vector<std::string> texts;
    std::vector<bool> treeOpenAfterBox;

private:
    CRegistrationView& m_view;
};
} // namespace

// The close box over a typed age the dialog refuses: the box that says why runs its own event loop, and the
// tree's close-down the close queued does not run inside it (it destroyed the dialog under the box). The
// tree closes after the box, pane C goes back to the pair's morph, and the stored age is the one kept.
TEST_F(TreeEditingGuiTest, TheCloseBoxOverARefusedAgeSaysWhyThenClosesTheTree)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int treeItem = database.FindItem("Evolutionary Tree 1", 0, false);
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(dialog->IsModifyMode()) << "a lone root opens modify mode with the root chosen";
    const float age = dialog->GetTreeWindow().GetTree().GetTime(0);
    RaiseDialog(*dialog);
    TypeIntoField(*dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CEvolutionaryTreeDialog::kTime)), "abc");
    wxWeakRef<CEvolutionaryTreeDialog> alive(dialog);
    CBoxLoopReporter boxes(*view);
    {
        Platform::CScopedReporter scoped(&boxes);
        // The close box's event (bare Xvfb has no window manager to draw the box itself).
        dialog->Close();
        PumpUiEvents([&] { return !alive; }, 5000);
    }
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(0u, boxes.texts[0].find("The age abc was not taken")) << boxes.texts[0];
    EXPECT_EQ(std::vector<bool>{true}, boxes.treeOpenAfterBox) << "nothing closed the tree under the box";
    EXPECT_FALSE(alive) << "the dialog closed after the box";
    EXPECT_EQ(nullptr, view->GetShownTreeWindow(false));
    EXPECT_NE(CPaneCContent::EKind::Tree, view->GetPaneC()->GetContent().GetKind()) << "pane C left the tree";
    CEvolutionaryTree stored;
    Toolbox::CMemoryFile text;
    ASSERT_TRUE(CMeshBlend::CTreeInDatabase::Create(treeItem, &database)->ReadStructure(text));
    text.Seek(0, Toolbox::CGenericFile::kSeekSet);
    ASSERT_TRUE(stored.ReadFile(text));
    EXPECT_FLOAT_EQ(age, stored.GetTime(0));
}

// A tree saved with the project and opened again after the project is: the root, whose model is none,
// shows "none.ply" in Model and Compare Model as the tree stores it, and so do the leaves their own.
TEST_F(TreeEditingGuiTest, ModelsShowAsStoredWhenTheProjectIsOpenedAgain)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    const int treeItem = Tree(*view).GetDatabase()->FindItem("Evolutionary Tree 1", 0, false);
    CEvolutionaryTreeDialog* dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    const std::vector<int> leaves = AddSpecimenLeaves(*dialog);
    ASSERT_TRUE(view->GetDocument()->Save());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);

    view = Open();
    ASSERT_NE(nullptr, view);
    dialog = OpenTree(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    RaiseDialog(*dialog);
    ClickButton(*dialog, CEvolutionaryTreeDialog::kModify);
    PumpUiEvents([&] { return window.HasTreeExtent() && window.GetCurrentNode() == 0; }, 5000);
    const auto shown = [&](int id)
    { return dynamic_cast<wxComboBox*>(dialog->FindWindow(id))->GetValue().utf8_string(); };
    const std::pair<int, std::string> expected[] = {
        {0, "none.ply"}, {leaves[1], m_names[1]}, {0, "none.ply"}};
    for (const auto& [node, model] : expected)
    {
        ClickNode(window, node);
        PumpUiEvents([&] { return window.GetCurrentNode() == node; }, 3000);
        EXPECT_EQ(model, shown(CEvolutionaryTreeDialog::kModel)) << node;
        EXPECT_EQ("none.ply", shown(CEvolutionaryTreeDialog::kCompare)) << node;
    }
    SaveScreenshot(dialog, "tree-dialog-models-after-reopen.png");
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}
