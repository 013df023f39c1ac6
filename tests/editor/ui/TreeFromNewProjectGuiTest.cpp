// An evolutionary tree made from nothing in a project of three specimens, as a user makes it: Tree > New
// Tree, the tree dialog's Add Child and Model choices, ComputeBlob, the morph in pane C along an edge and
// played with the Space key, the animation saved with M, a comparison with a model, and the whole of it
// found again after the project is reopened.

#include "TreeProjectFixture.h"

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
    // The word names the part file that holds the frames, beside the small header file.
    EXPECT_EQ(0u, GetStatusWord().find("Animation saved to " + animation.string() +
                                       "; its frames are in 00.tree.blob ("))
        << GetStatusWord();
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

// With the "UseTPSSliding" setting off and on (read when ComputeBlob is pressed) the specimens' curves are
// slid or not: the blobs' landmarks differ between the two, while each edge's blob keeps the first
// specimen's surface in the frame of the landmarks, the same either way.
TEST_F(TreeSlidingGuiTest, ComputeBlobSlidesTheCurvesOnlyWithTheSlidingSetting)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(TreeCommandRules::kNewTree);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int treeItem = database.FindItem("Evolutionary Tree 1", 0, false);
    ASSERT_NE(0, treeItem);
    std::vector<int> leaves;
    std::vector<CMesh> meshes;
    // Per setting, the landmarks of every step of every edge from the root.
    std::vector<std::vector<CSimplePointSet>> landmarks;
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
        landmarks.emplace_back();
        for (const int leaf : leaves)
        {
            std::unique_ptr<CMeshBlend::CBlobInterface> blob =
                storage->GetBlob("From0To" + std::to_string(leaf) + ".blob");
            ASSERT_TRUE(blob->Open());
            CMesh mesh;
            float weight = 0;
            std::array<float, 3> centre{};
            float scale = 0;
            std::array<int, 4> corners{};
            for (int step = 0; step < blob->GetStepCount(); ++step)
            {
                CSimplePointSet points;
                ASSERT_TRUE(blob->ReadInfo(step, points, centre, scale, corners));
                landmarks.back().push_back(points);
            }
            if (leaf != leaves[0])
            {
                blob->Close();
                continue;
            }
            // The edge's child end is the first specimen alone: its landmarks lie on its surface.
            const int last = blob->GetStepCount() - 1;
            ASSERT_TRUE(blob->ReadMesh(last, 0, mesh, weight));
            blob->Close();
            const CSimplePointSet& points = landmarks.back().back();
            mesh.SetUpdateFlags(CMesh::kUpdateBounds);
            mesh.Update(CProgressManager());
            const Toolbox::CBoundingBox& box = mesh.GetBounds();
            const float size = box.GetMaxX() - box.GetMinX();
            for (int i = 0; i < points.GetCount(); ++i)
                EXPECT_LT(TreeScans::NearestVertexDistance(mesh, *points.GetPoint(i)), 0.1f * size) << i;
            meshes.push_back(mesh);
        }
    }
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
    ASSERT_EQ(meshes[0].GetVertexCount(), meshes[1].GetVertexCount());
    for (int i = 0; i < meshes[0].GetVertexCount(); ++i)
        ASSERT_LT((meshes[1].GetVertex(i) - meshes[0].GetVertex(i)).Length(), 1e-3f) << i;
    // The setting reached the blobs: the slid semi-landmarks stand elsewhere.
    ASSERT_EQ(landmarks[0].size(), landmarks[1].size());
    float moved = 0;
    for (std::size_t k = 0; k < landmarks[0].size(); ++k)
    {
        ASSERT_EQ(landmarks[0][k].GetCount(), landmarks[1][k].GetCount()) << k;
        for (int i = 0; i < landmarks[0][k].GetCount(); ++i)
            moved = std::max(moved, (*landmarks[1][k].GetPoint(i) - *landmarks[0][k].GetPoint(i)).Length());
    }
    EXPECT_GT(moved, 0.01f) << "the blobs with sliding on equal those with it off";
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
    int treeItem = 0;
    CEvolutionaryTreeDialog* dialog = MakeTreeWithBlobs(*view, treeItem);
    ASSERT_NE(nullptr, dialog);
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

namespace
{

// A tree of the bunny scans (closed, open, stretched) in a project whose panes A and B hold two of them;
// the tree window driven by the real mouse and keyboard, pane C read back.
class TreeOnScansGuiTest : public TreeFromNewProjectGuiTest
{
protected:
    TreeOnScansGuiTest() { m_scans = true; }

    // The tree made, its blobs computed and navigation on; the dialog, or null.
    CEvolutionaryTreeDialog* MakeTree(CRegistrationView& view)
    {
        CEvolutionaryTreeDialog* dialog = MakeTreeWithBlobs(view, m_treeItem, &m_leaves);
        if (dialog == nullptr)
            return nullptr;
        NavigateThreeEdges(*dialog);
        dialog->Raise();
        return dialog;
    }

    // The client point at fraction t of the straight line between the edge's ends.
    static wxPoint EdgePoint(CEvolutionaryTreeWindow& window, int edge, float t)
    {
        const auto& e = window.GetLoader()->GetEdges()[std::size_t(edge)];
        return wxPoint(int(e.fromPoint[0] + t * (e.toPoint[0] - e.fromPoint[0])),
                       int(e.fromPoint[1] + t * (e.toPoint[1] - e.fromPoint[1])));
    }

    // Until the loads have ended (the last kept move made too), then pane C drawn once.
    static void Settle(CRegistrationView& view, CEvolutionaryTreeWindow& window)
    {
        for (int round = 0; round < 3; ++round)
        {
            PumpUiEvents([&] { return !window.GetLoader()->IsLocked(); }, 5000);
            PumpUiEvents([] { return false; }, 100);
        }
        int width = 0, height = 0;
        RenderPane(*view.GetPaneC(), width, height);
    }

    // The caption pane C must show for a place on the tree.
    static std::string CaptionOf(CEvolutionaryTreeWindow& window, int edge, float position)
    {
        const CTreeLoadingInterface& loader = *window.GetLoader();
        const CEvolutionaryTree& tree = window.GetDisplayedTree();
        const int from = loader.GetEdgeFrom(edge), to = loader.GetEdgeTo(edge);
        return FormatTreePlace(tree.GetName(from), tree.GetName(to), position, tree.GetTime(from),
                               tree.GetTime(to));
    }

    // Pane C draws the place the tree window's cursor stands at, captioned with it.
    static void ExpectPaneCAtTheCursor(CRegistrationView& view, CEvolutionaryTreeWindow& window)
    {
        const CTreeLoadingInterface& loader = *window.GetLoader();
        const CMeshLoadingInterface::CPlace& drawn = view.GetPaneC()->GetDrawnTreePlace();
        EXPECT_EQ(loader.GetCurrentEdge(), drawn.edge);
        EXPECT_FLOAT_EQ(loader.GetPosition(), drawn.position);
        EXPECT_EQ(CaptionOf(window, drawn.edge, drawn.position), view.GetPaneC()->GetOverlayText());
    }

    int m_treeItem = 0;
    std::vector<int> m_leaves;
};

} // namespace

// After ComputeBlob, a click on any edge shows landmarks that lie on the surface drawn with them, inside
// pane C's grid box.
TEST_F(TreeOnScansGuiTest, TreeLandmarksLieOnTheSurfaceShown)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CEvolutionaryTreeDialog* dialog = MakeTree(*view);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    for (int edge = 0; edge < 3; ++edge)
        for (const float t : {0.5f, 0.95f})
        {
            SCOPED_TRACE("edge " + std::to_string(edge) + " at " + std::to_string(t));
            RealClick(window, EdgePoint(window, edge, t));
            Settle(*view, window);
            ASSERT_EQ(edge, paneC.GetDrawnTreePlace().edge);
            const CMesh mesh = paneC.GetCurrentMesh();
            const CLandmarkData landmarks = paneC.GetCurrentLandmarks();
            ASSERT_GT(mesh.GetVertexCount(), 0);
            ASSERT_EQ(6, landmarks.GetNumberOfPoints());
            const auto& box = paneC.GetBounds();
            const float diagonal = std::hypot(box[1] - box[0], box[3] - box[2], box[5] - box[4]);
            for (int i = 0; i < landmarks.GetNumberOfPoints(); ++i)
            {
                const Point& p = landmarks.GetPoint(i).position;
                for (int k = 0; k < 3; ++k)
                    EXPECT_TRUE(p[k] > box[2 * k] - 0.1f * diagonal &&
                                p[k] < box[2 * k + 1] + 0.1f * diagonal)
                        << "landmark " << i + 1 << " outside the grid box along axis " << k;
                EXPECT_LT(TreeScans::NearestVertexDistance(mesh, p), 0.2f * diagonal) << "landmark " << i + 1;
            }
        }
    int width = 0, height = 0;
    const std::vector<std::uint8_t> picture = RenderPane(paneC, width, height);
    SavePixels(picture, width, height, "pane-c-tree-of-scans");
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

// Dragging along an edge, clicking its end and playing the morph: pane C ends at the place the tree window
// shows, captioned with it; while playing, every drawn shape carries its own place's caption.
TEST_F(TreeOnScansGuiTest, PaneCFollowsTheTreeWindow)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CEvolutionaryTreeDialog* dialog = MakeTree(*view);
    ASSERT_NE(nullptr, dialog);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    CTreeLoadingInterface& loader = *window.GetLoader();
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();

    // A drag from 20% to 80% of the edge to the stretched scan, released there.
    const int edge = loader.FindEdge(0, m_leaves[2]);
    ASSERT_GE(edge, 0);
    wxUIActionSimulator mouse;
    mouse.MouseMove(window.ClientToScreen(EdgePoint(window, edge, 0.2f)));
    PumpUiEvents([] { return false; }, 50);
    mouse.MouseDown();
    for (int k = 0; k <= 24; ++k)
    {
        // The last moves come while a slow load holds the loader (a big scan): they are kept, not lost.
        if (k == 18)
        {
            ASSERT_TRUE(loader.GetLock().Lock("a slow load", true));
        }
        mouse.MouseMove(window.ClientToScreen(EdgePoint(window, edge, 0.2f + 0.6f * float(k) / 24)));
        PumpUiEvents([] { return false; }, 10);
    }
    mouse.MouseUp();
    PumpUiEvents([] { return false; }, 50);
    // The slow load ends as a worker ends it: the lock released, then the window told.
    loader.GetLock().Unlock();
    window.NotifyRedraw();
    Settle(*view, window);
    int hitEdge = -1;
    float released = 0;
    const wxPoint end = EdgePoint(window, edge, 0.8f);
    ASSERT_TRUE(window.HitTestEdge(end.x, end.y, hitEdge, released));
    EXPECT_EQ(edge, loader.GetCurrentEdge());
    EXPECT_FLOAT_EQ(released, loader.GetPosition()) << "the cursor stands where the drag was released";
    ExpectPaneCAtTheCursor(*view, window);

    // The landmarks drawn are those of the caption's place: the blend of the edge's ends there.
    auto storage = CMeshBlend::CTreeInDatabase::Create(m_treeItem, Tree(*view).GetDatabase());
    auto blob = storage->GetBlob(loader.GetEdges()[std::size_t(edge)].blobName);
    ASSERT_TRUE(blob->Open());
    CSimplePointSet first, last;
    std::array<float, 3> centre{};
    float scale = 0;
    std::array<int, 4> corners{};
    ASSERT_TRUE(blob->ReadInfo(0, first, centre, scale, corners));
    ASSERT_TRUE(blob->ReadInfo(blob->GetStepCount() - 1, last, centre, scale, corners));
    const CLandmarkData shown = paneC.GetCurrentLandmarks();
    ASSERT_EQ(first.GetCount(), shown.GetNumberOfPoints());
    const float t = paneC.GetDrawnTreePlace().position;
    for (int i = 0; i < first.GetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((1 - t) * (*first.GetPoint(i))[k] + t * (*last.GetPoint(i))[k],
                        shown.GetPoint(i).position[k], 1e-3f)
                << "landmark " << i + 1;

    // A click near the child's end shows the end itself.
    RealClick(window, EdgePoint(window, edge, 0.95f));
    Settle(*view, window);
    EXPECT_FLOAT_EQ(1.0f, loader.GetPosition());
    ExpectPaneCAtTheCursor(*view, window);
    EXPECT_NE(std::string::npos, paneC.GetOverlayText().find(", 100% ")) << paneC.GetOverlayText();

    // Playback: every drawn shape is captioned with its own place, and the places move on.
    PressInTreeWindow(window, WXK_SPACE);
    ASSERT_TRUE(window.IsAnimating());
    std::set<float> places;
    for (int sample = 0; sample < 8; ++sample)
    {
        PumpUiEvents([] { return false; }, 300);
        int width = 0, height = 0;
        RenderPane(paneC, width, height);
        const CMeshLoadingInterface::CPlace& drawn = paneC.GetDrawnTreePlace();
        EXPECT_EQ(CaptionOf(window, drawn.edge, drawn.position), paneC.GetOverlayText());
        places.insert(drawn.position);
    }
    EXPECT_GE(places.size(), 5u) << "pane C follows the playback";
    PressInTreeWindow(window, WXK_SPACE);
    ASSERT_FALSE(window.IsAnimating());
    Settle(*view, window);
    ExpectPaneCAtTheCursor(*view, window);
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}

// While the tree is shown, "Red and Blue Surfaces..." is disabled; the dialog cannot be lost (Tree >
// Evolutionary Tree... brings it back after View > C Pane Only); closing it brings back the pair's morph.
TEST_F(TreeOnScansGuiTest, ClosingTheTreeBringsBackTheMorphOfThePair)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "atlas.ply", kLoadIntoA);
    LoadInto(*view, "stretched.ply", kLoadIntoB);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    const std::string pairCaption = paneC.GetOverlayText();
    ASSERT_NE(std::string::npos, pairCaption.find("Red [")) << pairCaption;
    const CRegistrationWindow::CExtent pairBox = paneC.GetBounds();
    EXPECT_TRUE(IsMenuEnabled(CRegistrationView::kExportSurfaces));
    EXPECT_FALSE(IsMenuEnabled(CRegistrationView::kEvolutionaryTreeDialog)) << "no tree chosen or shown";

    CEvolutionaryTreeDialog* dialog = MakeTree(*view);
    ASSERT_NE(nullptr, dialog);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    RealClick(window, EdgePoint(window, 0, 0.5f));
    Settle(*view, window);
    EXPECT_EQ(0u, paneC.GetOverlayText().find("Tree: ")) << paneC.GetOverlayText();
    EXPECT_FALSE(IsMenuEnabled(CRegistrationView::kExportSurfaces)) << "the red and blue surfaces are hidden";

    SendCommand(CRegistrationView::kViewC);
    ASSERT_TRUE(IsMenuEnabled(CRegistrationView::kEvolutionaryTreeDialog));
    dialog->Hide();
    SendCommand(CRegistrationView::kEvolutionaryTreeDialog);
    EXPECT_TRUE(dialog->IsShown()) << "Tree > Evolutionary Tree... brings the dialog back";
    SendCommand(CRegistrationView::kViewAll);

    // The close box: the tree goes, pane C shows the pair's morph again with its caption.
    dialog->Close();
    PumpUiEvents([&] { return view->GetShownTreeWindow(false) == nullptr; }, 3000);
    EXPECT_EQ(nullptr, view->GetShownTreeWindow(false));
    WaitForLoads(*view);
    PumpUiEvents([] { return false; }, 200);
    EXPECT_NE(CPaneCContent::EKind::Tree, paneC.GetContent().GetKind());
    EXPECT_EQ(pairCaption, paneC.GetOverlayText());
    // The morph is framed again, inside its grid box, not in the tree's.
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(pairBox[k], paneC.GetBounds()[k], 1e-4f * (pairBox[1] - pairBox[0])) << "extent " << k;
    PanePicture(paneC, "morph_after_tree_closed");
    EXPECT_TRUE(IsMenuEnabled(CRegistrationView::kExportSurfaces));
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    m_app->GetDocManager()->CloseDocuments(true);
    PumpUiEvents([] { return false; }, 50);
}
