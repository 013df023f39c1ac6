// A mesh file imported over the model shown in pane B, through File > Import > Into project and the
// overwrite question answered Yes, as the user does it: pane B shows the new mesh at once, says why, and a
// Shift-click places its point on the new surface, where it is stored. A mesh imported under the name of
// the point set shown in pane A takes the point set over with the edits made in pane A meanwhile.
#include "ProjectWindowFixture.h"

#include "editor/DescribePaneAfterLoad.h"
#include "project/CMergeOrReplaceSettings.h"
#include "project/COverwriteSettings.h"
#include "project/ui/CMergeOrReplaceDialog.h"
#include "project/CDatabaseLock.h"
#include "project/ui/COverwriteDialog.h"

#include <wx/modalhook.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

namespace
{
class PaneOverReplacedModelGuiTest : public CProjectWindowFixture
{
protected:
    // The landmarks of "skull" as the project holds them.
    CLandmarkData StoredSkullLandmarks(CRegistrationView& view)
    {
        CModelDatabase& database = *Tree(view).GetDatabase();
        std::unique_ptr<CMeshBlend::CMeshDatabase> item(
            CMeshBlend::CMeshDatabase::Create(database.FindItem("skull", 0, false), &database));
        CLandmarkData stored;
        bool newer = false;
        EXPECT_TRUE(item->ReadLandmarks(stored, newer));
        return stored;
    }
};

// Answers the overwrite question with Yes and the merge question with Replace, counting them.
class CYesAndReplace : public wxModalDialogHook
{
public:
    CYesAndReplace() { Register(); }
    ~CYesAndReplace() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<COverwriteDialog*>(dialog) != nullptr)
        {
            ++overwriteQuestions;
            return COverwriteSettings::kYes;
        }
        if (dynamic_cast<CMergeOrReplaceDialog*>(dialog) != nullptr)
        {
            ++mergeQuestions;
            return CMergeOrReplaceSettings::kReplace;
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

    int overwriteQuestions = 0;
    int mergeQuestions = 0;
};
// Holds the project's lock on a thread of its own from construction until destruction (at most 20 s), so
// that an import started meanwhile stores nothing yet: the user's edits are made while it runs.
class CHeldProject
{
public:
    explicit CHeldProject(CModelDatabase& database)
        : m_thread(
              [this, &database]()
              {
                  CDatabaseLock lock(database, "test");
                  m_held = true;
                  for (int i = 0; i < 2000 && !m_release; ++i)
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
              })
    {
        while (!m_held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CHeldProject()
    {
        m_release = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_release{false};
    std::thread m_thread;
};
} // namespace

TEST_F(PaneOverReplacedModelGuiTest, APaneShowsTheMeshImportedOverItsModelBeforeAnyEditIsStored)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoB);
    CMeshBlend::CMeshData& specimen = view->GetRegistrationDocument()->GetMeshDataB();
    ASSERT_EQ(6, specimen.GetMesh().GetVertexCount()) << "the octahedron";
    // The new "skull.ply": the plate z = 0.3 - 0.05 (x^2 + y^2) on 21 x 21 vertices.
    const std::string file = (m_folder / "skull.ply").string();
    ASSERT_TRUE(WriteGridPly(file, 21, 21));

    m_reporter.Clear();
    EXPECT_EQ(1, ImportByMenu(*view, file));
    EXPECT_EQ(441, specimen.GetMesh().GetVertexCount()) << "pane B shows the plate";
    EXPECT_EQ("B - skull", view->GetButton(1)->GetLabel());
    EXPECT_EQ(DescribeReplacedMesh("B", "skull"), view->GetStatusText());
    EXPECT_EQ(1, specimen.GetLandmarks().GetNumberOfPoints()) << "the model keeps its landmarks";
    SendCommand(CRegistrationView::kViewB);
    PumpUiEvents([] { return false; }, 300);
    Screenshot("pane-b-after-import-over-its-model");

    // A Shift-click lands on the plate (not on where the octahedron was, z = 1 - |x| - |y|) and is stored.
    CMeshDataRegistrationWindow& pane = *view->GetPaneB();
    m_app->GetMainFrame()->Raise();
    wxUIActionSimulator input;
    const wxSize size = pane.GetClientSize();
    input.MouseMove(pane.ClientToScreen(wxPoint(size.x / 2 - size.x / 10, size.y / 2 + size.y / 12)));
    PumpUiEvents([] { return false; }, 100);
    input.KeyDown(WXK_SHIFT);
    input.MouseClick();
    input.KeyUp(WXK_SHIFT);
    PumpUiEvents([] { return false; }, 300);
    ASSERT_EQ(2, specimen.GetLandmarks().GetNumberOfPoints());
    const Toolbox::CPoint<float> placed = specimen.GetLandmarks().GetPoint(1).position;
    EXPECT_NEAR(0.3f - 0.05f * (placed.x * placed.x + placed.y * placed.y), placed.z, 2e-3f);
    SendCommand(CommandId::FileSave);
    const CLandmarkData stored = StoredSkullLandmarks(*view);
    ASSERT_EQ(2, stored.GetNumberOfPoints());
    EXPECT_NEAR(placed.z, stored.GetPoint(1).position.z, 1e-6f);
}

// One import of the new "skull.ply" together with a landmark file for "skull" (two files chosen at once in
// the import's chooser), the overwrite answered Yes and the merge question Replace: the landmarks the
// import stored stay with the model, though pane B held the old landmarks on the old mesh, and pane B shows
// them on the new mesh.
TEST_F(PaneOverReplacedModelGuiTest, LandmarksImportedWithTheNewMeshAreKept)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoB);
    CMeshBlend::CMeshData& specimen = view->GetRegistrationDocument()->GetMeshDataB();
    ASSERT_EQ(1, specimen.GetLandmarks().GetNumberOfPoints());
    const std::string mesh = (m_folder / "skull.ply").string();
    ASSERT_TRUE(WriteGridPly(mesh, 21, 21));
    const std::string points = (m_folder / "skull.dta").string();
    std::ofstream(points, std::ios::binary)
        << "1 1L 9 0 Dim=3\nskull\n0.1 0.1 0.3\n-0.1 0.1 0.3\n0.1 -0.1 0.3\n";

    CYesAndReplace answers;
    Tree(*view).UnselectAll();
    Tree(*view).ImportFiles({mesh, points});
    PumpUiEvents([&] { return !Tree(*view).AreWorkersRunning() && !view->IsBusy(); }, 20000);
    WaitForLoads(*view);
    ASSERT_EQ(1, answers.overwriteQuestions);
    ASSERT_EQ(1, answers.mergeQuestions);
    EXPECT_EQ(441, specimen.GetMesh().GetVertexCount()) << "pane B shows the plate";
    EXPECT_EQ(DescribeReplacedMesh("B", "skull"), view->GetStatusText());
    EXPECT_EQ(3, specimen.GetLandmarks().GetNumberOfPoints()) << "pane B shows the imported landmarks";
    const CLandmarkData stored = StoredSkullLandmarks(*view);
    EXPECT_EQ(3, stored.GetNumberOfPoints()) << "the imported landmarks are stored";
}

// Pane A shows the point set "jaw"; one import brings landmarks for "skull" (the merge question answered
// Merge) and a mesh "jaw.ply", which takes the point set over. While the import runs (held after the
// question, before it stores anything) the user selects a landmark in pane A with a Shift-click and deletes
// it with the Delete key: the deletion is stored into the landmarks that moved under the model, and pane A
// shows the model with them.
TEST_F(PaneOverReplacedModelGuiTest, EditsMadeWhileAModelTakesOverThePointSetAreKept)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const std::string points = (m_folder / "jaw.dta").string();
    std::ofstream(points, std::ios::binary)
        << "1 1L 9 0 Dim=3\njaw\n1 0.5 0.2375\n-1 0.5 0.2375\n0 -0.5 0.2875\n";
    Tree(*view).UnselectAll();
    Tree(*view).ImportFiles({points});
    PumpUiEvents([&] { return !Tree(*view).AreWorkersRunning() && !view->IsBusy(); }, 20000);
    LoadInto(*view, "jaw", kLoadIntoA);
    CMeshBlend::CMeshData& specimen = view->GetRegistrationDocument()->GetMeshDataA();
    ASSERT_EQ(3, specimen.GetLandmarks().GetNumberOfPoints());
    PumpUiEvents([] { return false; }, 300);
    const std::string skull = (m_folder / "skull.dta").string();
    std::ofstream(skull, std::ios::binary) << "1 1L 3 0 Dim=3\nskull\n0 0 1\n";
    const std::string mesh = (m_folder / "jaw.ply").string();
    ASSERT_TRUE(WriteGridPly(mesh, 21, 21));
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const Toolbox::CPoint<float> deleted = specimen.GetLandmarks().GetPoint(1).position;

    // The merge question is answered Merge, and from then on the project is held: the import waits.
    std::optional<CHeldProject> held;
    CAnswerModal answers(CMergeOrReplaceSettings::kMerge,
                         [&](wxDialog& dialog)
                         {
                             if (dynamic_cast<CMergeOrReplaceDialog*>(&dialog) != nullptr && !held)
                                 held.emplace(database);
                         });
    Tree(*view).UnselectAll();
    Tree(*view).ImportFiles({skull, mesh});
    PumpUiEvents([&] { return held.has_value(); }, 10000);
    ASSERT_TRUE(held.has_value()) << "the merge question was asked";
    PumpUiEvents([] { return false; }, 200);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    m_app->GetMainFrame()->Raise();
    wxUIActionSimulator input;
    input.MouseMove(pane.ClientToScreen(PixelOf(pane, deleted)));
    PumpUiEvents([] { return false; }, 100);
    input.KeyDown(WXK_SHIFT);
    input.MouseClick();
    input.KeyUp(WXK_SHIFT);
    PumpUiEvents([] { return false; }, 300);
    ASSERT_EQ(1u, pane.GetHighlight().selectedPoints.size()) << "the Shift-click selected the landmark";
    input.Char(WXK_DELETE);
    PumpUiEvents([] { return false; }, 300);
    ASSERT_EQ(2, specimen.GetLandmarks().GetNumberOfPoints()) << "Delete removed it in pane A";
    ASSERT_TRUE(Tree(*view).AreWorkersRunning()) << "the import still runs";
    held.reset();
    PumpUiEvents([&] { return !Tree(*view).AreWorkersRunning() && !view->IsBusy(); }, 20000);
    WaitForLoads(*view);
    PumpUiEvents([&] { return !view->GetPaneA()->IsSearchPending(); }, 10000);

    const int jaw = database.FindItem("jaw", 0, false);
    ASSERT_EQ(CModelDatabase::kTypeModel, database.GetItem(jaw).GetType())
        << "the model took the point set over";
    EXPECT_EQ(441, specimen.GetMesh().GetVertexCount()) << "pane A shows the model";
    EXPECT_EQ("A - jaw", view->GetButton(0)->GetLabel());
    EXPECT_EQ(DescribeTakenOverPointSet("A", "jaw"), view->GetStatusText());
    std::unique_ptr<CMeshBlend::CMeshDatabase> item(CMeshBlend::CMeshDatabase::Create(jaw, &database));
    CLandmarkData stored;
    bool newer = false;
    ASSERT_TRUE(item->ReadLandmarks(stored, newer));
    ASSERT_EQ(2, stored.GetNumberOfPoints()) << "the deletion made during the import is stored";
    for (int i = 0; i < stored.GetNumberOfPoints(); ++i)
        EXPECT_FALSE(stored.GetPoint(i).position == deleted) << i;
    EXPECT_EQ(2, specimen.GetLandmarks().GetNumberOfPoints());
    Screenshot("pane-a-after-a-model-took-over-its-point-set");
}
