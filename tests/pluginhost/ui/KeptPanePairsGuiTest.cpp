// The atlas in pane A while a real plug-in run places its landmarks on two targets that are not paired with
// it: an atlas landmark moved by a real Shift+drag meanwhile, and Yes to "Keep the landmarks of pane A?",
// keeps both the moved landmark and every pairing the run wrote, in the file and after reopening it. A
// target in pane A whose own landmarks the run paired in place keeps those pairings, and the box says so;
// one whose own landmarks lie far from the run's keeps the points the run added with their pairings.
#include "editor/ui/TransferProjectFixture.h"

#include "common/LoadedPluginExport.h"
#include "common/ChoosePluginAtlas.h"
#include "common/ModalDialogActor.h"
#include "landmarks/PairLandmarkSets.h"
#include "morphometrics/AtlasScene.h"

#include <cmath>
#include <functional>

namespace
{
constexpr const char* kPlugin = "WriteBackPlugin.so";
// The debug plug-in's operation 1: it places the template's landmarks on every target once released.
constexpr int kPlaceWhenReleased = 20002;

// The landmark turned 45 degrees about the z axis through the centre of the sphere at x = dx: still on the
// sphere, far from every place the run puts a landmark of the atlas.
CLandmarkPoint TurnedAboutZ(CLandmarkPoint point, float dx)
{
    const float c = std::sqrt(0.5f);
    const float x = point.position.x - dx, y = point.position.y;
    point.position.x = dx + c * (x - y);
    point.position.y = c * (x + y);
    const float nx = point.normal.x, ny = point.normal.y;
    point.normal.x = c * (nx - ny);
    point.normal.y = c * (nx + ny);
    return point;
}

// The project "Spheres": "atlas.ply" and the targets "t6" and "t7", spheres elsewhere whose six landmarks
// lie 0.05 beside the atlas's and are paired with nothing, "t8", whose six unpaired landmarks lie where the
// run places the atlas's, and "t9", whose six unpaired landmarks lie far from those places.
class KeptPanePairsGuiTest : public CTransferProjectFixture
{
protected:
    KeptPanePairsGuiTest() : CTransferProjectFixture(kPlugin) {}

    std::string ProjectTitle() const override { return "Spheres"; }

    void FillProject(CModelDatabase& database) override
    {
        CMeshBlend::CMeshData atlas;
        AtlasScene::MakeSphereSpecimen(atlas, "atlas.ply", [](const auto& p) { return p; });
        StoreSpecimen(database, "atlas.ply", atlas.GetMesh(), atlas.GetLandmarks());
        const std::pair<const char*, float> targets[] = {
            {"t6", 3.0f}, {"t7", 6.0f}, {"t8", 9.0f}, {"t9", 12.0f}};
        for (const auto& [name, dx] : targets)
        {
            CMeshBlend::CMeshData target;
            AtlasScene::MakeSphereSpecimen(
                target, name, [dx](const auto& p) { return Toolbox::CPoint<float>(p.x + dx, p.y, p.z); });
            CLandmarkData own;
            own.SetModelName(name);
            for (int i = 0; i < target.GetLandmarks().GetNumberOfPoints(); ++i)
            {
                CLandmarkPoint point = target.GetLandmarks().GetPoint(i);
                if (name == std::string("t9"))
                    point = TurnedAboutZ(point, dx);
                else
                    point.position.y += name == std::string("t8") ? 0.0f : 0.05f;
                own.AddSinglePoint(own.FindOrAddPoint(point, -1));
            }
            StoreSpecimen(database, name, target.GetMesh(), own);
        }
    }

    // The target's single points paired with the atlas as an export reads them, in the open project or,
    // with reopen, in the file read afresh.
    int PairedSingles(const std::string& target, bool reopen)
    {
        CModelDatabase reread;
        std::string message;
        if (reopen)
        {
            EXPECT_TRUE(reread.Open(m_path, CModelDatabase::kAccessRead, message)) << message;
        }
        auto read = [&](const std::string& name)
        {
            CLandmarkData data = StoredLandmarks(name, reopen ? &reread : nullptr);
            data.SetModelName(name);
            return data;
        };
        CLandmarkData atlas = read("atlas.ply");
        CLandmarkData specimen = read(target);
        PairLandmarkSets(atlas, specimen, nullptr, nullptr);
        const COneWayCurveCorrespondence* pairs = specimen.GetActiveCorrespondence();
        return pairs != nullptr ? pairs->GetNumberOfSinglePointPairs() : 0;
    }

    // A real Shift+drag of the mouse in pane A from the atlas landmark nearest the eye (the view of pane A
    // looks down the z axis), a fifth of the pane sideways over the sphere. Returns the landmark's point.
    int ShiftDragALandmark()
    {
        CMeshDataRegistrationWindow& pane = *m_view->GetPaneA();
        const CLandmarkData& held = m_view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
        int width = 0, height = 0;
        RenderPane(pane, width, height); // a frame drawn: its matrices place the landmarks
        int chosen = 0;
        for (int i = 1; i < held.GetNumberOfPoints(); ++i)
            if (held.GetPoint(i).position.z > held.GetPoint(chosen).position.z)
                chosen = i;
        const wxPoint from = PixelOf(pane, held.GetPoint(chosen).position);
        m_app->GetMainFrame()->Raise();
        wxUIActionSimulator input;
        input.MouseMove(pane.ClientToScreen(from));
        PumpUiEvents([] { return false; }, 100);
        input.KeyDown(WXK_SHIFT);
        input.MouseDown();
        for (int step = 1; step <= 10; ++step)
        {
            input.MouseMove(pane.ClientToScreen(from + wxPoint(step * pane.GetClientSize().x / 50, step)));
            PumpUiEvents([] { return false; }, 20);
        }
        input.MouseUp();
        input.KeyUp(WXK_SHIFT);
        PumpUiEvents([] { return false; }, 200);
        return chosen;
    }

    // With loaded in pane A, the operation run on selected (the atlas chosen as its atlas); edit done in pane
    // A while it runs; the run released and Yes given to keeping pane A (No with noToPaneA), and to keeping
    // pane B, when both panes are asked (No with noToPaneB). Returns the boxes' texts: the questions, then
    // the closing box.
    std::vector<std::string> RunWhileEditingPaneA(const std::string& loaded,
                                                  const std::vector<std::string>& selected,
                                                  const std::function<void()>& edit, int questions = 1,
                                                  bool noToPaneB = false, bool noToPaneA = false)
    {
        LoadInto(*m_view, loaded, kLoadIntoA);
        PumpUiEvents([&] { return !m_view->GetPaneA()->IsSearchPending(); }, 10000);
        SendCommand(CRegistrationView::kViewA);
        EXPECT_EQ(6, m_view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks().GetNumberOfPoints());

        SelectItems(*m_view, selected);
        CModalDialogActor confirm([](wxDialog& dialog) { ChoosePluginAtlas(dialog, "atlas.ply"); });
        SendCommand(kPlaceWhenReleased);
        PumpUiEvents([&] { return m_view->GetStatusText().starts_with("Running "); }, 5000);
        EXPECT_TRUE(m_view->IsBusy());
        edit();

        m_reporter.Clear();
        for (int k = 0; k < questions; ++k) // keep the landmarks of the pane
            m_reporter.ScriptAnswer((k == 1 && noToPaneB) || (k == 0 && noToPaneA)
                                        ? Platform::MessageAnswer::No
                                        : Platform::MessageAnswer::Yes);
        LoadedPluginExport<void (*)()>(m_app->GetPlugins(), kPlugin, "TestRelease")();
        PumpUiEvents([&] { return !m_view->IsBusy(); }, 20000);
        EXPECT_FALSE(m_view->IsBusy());
        return m_reporter.Texts();
    }

    // Pairs t9's own s1 (pane A) with the atlas's s1 (pane B) in Edit > Correspondences, by real clicks.
    void PairFirstRowsInTheDialog()
    {
        CCorrespondenceDialog* dialog = ShowCorrespondenceDialog(*m_view);
        ASSERT_NE(nullptr, dialog);
        ClickFirstRow(*dialog, CCorrespondenceDialog::kListA);
        ClickFirstRow(*dialog, CCorrespondenceDialog::kListB);
        ClickButton(*dialog, CCorrespondenceDialog::kPair);
        const CLandmarkData& held = m_view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
        auto paired = [&]
        {
            int b = -1;
            const COneWayCurveCorrespondence* c = held.GetActiveCorrespondence();
            return c != nullptr && c->FindB(0, b) && b == 0;
        };
        PumpUiEvents(paired, 3000);
        ASSERT_TRUE(paired()) << "the pane paired its s1 with the atlas's s1";
    }

    // RunWhileEditingPaneA with a landmark of pane A moved by a real Shift+drag while the run runs.
    // Out: moved, dragged - the landmark dragged and where it went.
    std::vector<std::string> RunWhileDraggingInPaneA(const std::string& loaded,
                                                     const std::vector<std::string>& selected, int& moved,
                                                     Toolbox::CPoint<float>& dragged)
    {
        return RunWhileEditingPaneA(
            loaded, selected,
            [&]
            {
                const CLandmarkData& held = m_view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
                std::vector<Toolbox::CPoint<float>> before;
                for (int i = 0; i < held.GetNumberOfPoints(); ++i)
                    before.push_back(held.GetPoint(i).position);
                moved = ShiftDragALandmark();
                dragged = held.GetPoint(moved).position;
                EXPECT_GT((dragged - before[static_cast<std::size_t>(moved)]).Length(), 1e-3f)
                    << "the drag moved it";
                EXPECT_EQ(6, held.GetNumberOfPoints()) << "the drag placed no landmark";
                Screenshot(loaded + "-landmark-dragged-during-run");
            });
    }

    // A real Shift+click of the mouse on pane A's sphere, away from its landmarks: the pane places a new
    // single point in its first free slot. Waits until it is placed.
    void ShiftClickPaneA()
    {
        CMeshDataRegistrationWindow& pane = *m_view->GetPaneA();
        const CLandmarkData& held = m_view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
        const int before = held.GetNumberOfSinglePoints();
        m_app->GetMainFrame()->Raise();
        wxUIActionSimulator input;
        const wxSize size = pane.GetClientSize();
        const wxPoint at = pane.ClientToScreen(wxPoint(size.x / 2 + size.x / 13, size.y / 2 + size.y / 17));
        input.MouseMove(at);
        PumpUiEvents([&] { return pane.ScreenToClient(wxGetMousePosition()) == pane.ScreenToClient(at); },
                     2000);
        input.KeyDown(WXK_SHIFT);
        input.MouseClick();
        input.KeyUp(WXK_SHIFT);
        PumpUiEvents([&] { return held.GetNumberOfSinglePoints() > before; }, 5000);
        ASSERT_EQ(before + 1, held.GetNumberOfSinglePoints()) << "the Shift+click placed a landmark";
    }

    // A real click on the first row of the list of the dialog; waits until the row is selected.
    static void ClickFirstRow(wxWindow& dialog, int list)
    {
        auto* rows = wxDynamicCast(dialog.FindWindow(list), wxListBox);
        ASSERT_NE(nullptr, rows) << list;
        ASSERT_FALSE(rows->IsEmpty()) << list;
        wxUIActionSimulator input;
        input.MouseMove(rows->ClientToScreen(wxPoint(rows->GetClientSize().x / 2, 6)));
        PumpUiEvents([] { return false; }, 50);
        input.MouseClick();
        PumpUiEvents([rows] { return rows->IsSelected(0); }, 3000);
        ASSERT_TRUE(rows->IsSelected(0)) << list;
    }

    // The question on the pane whose landmarks received the run's landmarks and pairings before it.
    // The question for a pane that received the run's landmarks and pairings, or its pairings only.
    static std::string KeepQuestion(const std::string& name, bool pairingsOnly = false)
    {
        const std::string received = pairingsOnly ? "the pairings" : "the landmarks and pairings";
        return "The landmarks of \"" + name +
               "\" were changed in pane A while the plug-in operation ran, and the plug-in operation stored "
               "other landmarks for \"" +
               name + "\". Pane A has received " + received +
               " the plug-in operation added.\r\n\r\nKeep the landmarks of pane A?\r\nYes stores the "
               "landmarks of pane A joined by " +
               received +
               " the plug-in operation added; where both changed one landmark, the pane's change wins.\r\nNo "
               "drops the changes made in pane A and shows the landmarks the plug-in operation stored.";
    }

    // The closing box's line on a target whose pane's landmarks were kept, joined by the run's.
    static std::string KeptLine(const std::string& name, int points, bool pairingsOnly = false)
    {
        return "\"" + name + "\": holds the landmarks of pane A (" + std::to_string(points) +
               " landmark points), kept at your answer, joined by the " +
               (pairingsOnly ? "pairings" : "landmarks and pairings") +
               " written back (the pane's changes win where both changed a landmark)";
    }
};

} // namespace

TEST_F(KeptPanePairsGuiTest, YesToKeepingPaneAKeepsThePairingsTheRunWrote)
{
    int moved = 0;
    Toolbox::CPoint<float> dragged;
    const std::vector<std::string> texts =
        RunWhileDraggingInPaneA("atlas.ply", {"atlas.ply", "t6", "t7"}, moved, dragged);
    ASSERT_EQ(2u, texts.size()) << testing::PrintToString(texts);
    EXPECT_EQ(KeepQuestion("atlas.ply", true), texts[0]);
    for (const char* line : {"\"t6\": 6 landmark points added.", "\"t7\": 6 landmark points added.",
                             "\"atlas.ply\": holds the landmarks of pane A"})
        EXPECT_NE(std::string::npos, texts[1].find(line)) << texts[1];
    EXPECT_TRUE(texts[1].ends_with("Finished plugin operation.")) << texts[1];

    for (const bool reopen : {false, true})
    {
        if (reopen)
        {
            ASSERT_TRUE(Tree(*m_view).GetDatabase()->UpdateFile());
        }
        for (const char* target : {"t6", "t7"})
            EXPECT_EQ(6, PairedSingles(target, reopen)) << target << (reopen ? " after reopening" : "");
    }
    // The pane's drag is what the project holds.
    CModelDatabase& database = *Tree(*m_view).GetDatabase();
    std::unique_ptr<CMeshBlend::CMeshDatabase> atlas(
        CMeshBlend::CMeshDatabase::Create(database.FindItem("atlas.ply", 0, false), &database));
    CLandmarkData stored;
    bool newer = false;
    ASSERT_TRUE(atlas->ReadLandmarks(stored, newer));
    EXPECT_LT((stored.GetPoint(moved).position - dragged).Length(), 1e-6f);
}

// t8 in pane A, a landmark of it dragged while the run pairs its six landmarks with the template's in place
// of copies: Yes to keeping pane A keeps those pairings with the dragged landmark, and the closing box says
// so as it does when no pane is kept.
TEST_F(KeptPanePairsGuiTest, YesToKeepingATargetsPaneNamesThePairingsMadeInPlace)
{
    int moved = 0;
    Toolbox::CPoint<float> dragged;
    const std::vector<std::string> texts = RunWhileDraggingInPaneA("t8", {"atlas.ply", "t8"}, moved, dragged);
    ASSERT_EQ(2u, texts.size()) << testing::PrintToString(texts);
    EXPECT_EQ(KeepQuestion("t8", true), texts[0]);
    EXPECT_NE(
        std::string::npos,
        texts[1].find(KeptLine("t8", 6, true) +
                      ", and 6 of its own unpaired landmarks paired with the "
                      "template's in place of new copies (s1 with the template's s1, s2 with the "
                      "template's s2, s3 with the template's s3, s4 with the template's s4, s5 with the "
                      "template's s5 and s6 with the template's s6)."))
        << texts[1];
    EXPECT_TRUE(texts[1].ends_with("Finished plugin operation.")) << texts[1];
    ASSERT_TRUE(Tree(*m_view).GetDatabase()->UpdateFile());
    EXPECT_EQ(6, PairedSingles("t8", true)) << "after reopening";
    EXPECT_LT((StoredLandmarks("t8").GetPoint(moved).position - dragged).Length(), 1e-6f) << "the drag kept";
}

// t9 in pane A, one of its own unpaired landmarks dragged while the run adds six points far from them,
// paired with the template's: Yes to keeping pane A keeps the drag, the six new points and their pairings,
// in the pane, the file and after reopening it, and the box says nothing was dropped.
TEST_F(KeptPanePairsGuiTest, YesToKeepingATargetsPaneKeepsThePointsTheRunAdded)
{
    int moved = 0;
    Toolbox::CPoint<float> dragged;
    const std::vector<std::string> texts = RunWhileDraggingInPaneA("t9", {"atlas.ply", "t9"}, moved, dragged);
    ASSERT_EQ(2u, texts.size()) << testing::PrintToString(texts);
    EXPECT_EQ(KeepQuestion("t9"), texts[0]);
    EXPECT_NE(std::string::npos, texts[1].find(KeptLine("t9", 12) + ".")) << texts[1];
    EXPECT_EQ(std::string::npos, texts[1].find("were not kept")) << texts[1];
    EXPECT_TRUE(texts[1].ends_with("Finished plugin operation.")) << texts[1];
    EXPECT_EQ(12, m_view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks().GetNumberOfSinglePoints());
    EXPECT_EQ(6, PairedSingles("t9", false));
    ASSERT_TRUE(Tree(*m_view).GetDatabase()->UpdateFile());
    EXPECT_EQ(6, PairedSingles("t9", true)) << "after reopening";
    EXPECT_LT((StoredLandmarks("t9").GetPoint(moved).position - dragged).Length(), 1e-6f) << "the drag kept";
    Screenshot("t9-kept-with-the-run-points");
}

// t9 in pane A, a new landmark placed by a real Shift+click while the run adds six points in the slots s7 to
// s12: the pane's point keeps s7, the run's s7 joins the pane in the next free slot (s13) with its pairing,
// the atlas's records pair the moved one, and the box says where it went; nothing is dropped, in the pane,
// the file and after reopening it.
TEST_F(KeptPanePairsGuiTest, YesToKeepingAPaneThatFilledARunSlotKeepsBothLandmarks)
{
    const std::vector<std::string> texts =
        RunWhileEditingPaneA("t9", {"atlas.ply", "t9"}, [this] { ShiftClickPaneA(); });
    ASSERT_EQ(2u, texts.size()) << testing::PrintToString(texts);
    EXPECT_EQ(KeepQuestion("t9"), texts[0]);
    EXPECT_NE(
        std::string::npos,
        texts[1].find("The landmarks the plug-in operation added to \"t9\" are kept with the landmarks of "
                      "pane A, with their pairings, some in other slots than the plug-in operation gave "
                      "them: its \"s7\" is \"s13\" in pane A."))
        << texts[1];
    EXPECT_EQ(std::string::npos, texts[1].find("were not kept")) << texts[1];
    const CLandmarkData& held = m_view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    EXPECT_EQ(13, held.GetNumberOfSinglePoints());
    int b = -1;
    ASSERT_NE(nullptr, held.GetCorrespondence(held.FindCorrespondence("atlas.ply")));
    EXPECT_FALSE(held.GetCorrespondence(held.FindCorrespondence("atlas.ply"))->FindB(6, b))
        << "the pane's s7";
    EXPECT_EQ(6, PairedSingles("t9", false));
    ASSERT_TRUE(Tree(*m_view).GetDatabase()->UpdateFile());
    EXPECT_EQ(6, PairedSingles("t9", true)) << "after reopening";
    Screenshot("t9-slot-taken-by-the-pane");
}

// t9 in pane A and the atlas in pane B; while the run adds six copies of the atlas's landmarks to t9, the
// user pairs t9's own s1 with the atlas's s1 in Edit > Correspondences (real clicks). Yes to both questions:
// the run's copy of the atlas's s1 stays out of the pane (a second copy of the landmark the pane paired),
// the other five join; the closing box says so, and no longer tells to pair s1, which the plug-in never
// received, but that a new run would use it; the other five are still advised.
TEST_F(KeptPanePairsGuiTest, ALandmarkPairedDuringTheRunIsNotToldToBePairedAfterYes)
{
    LoadInto(*m_view, "atlas.ply", kLoadIntoB);
    PumpUiEvents([&] { return !m_view->GetPaneB()->IsSearchPending(); }, 10000);
    const std::vector<std::string> texts = RunWhileEditingPaneA(
        "t9", {"atlas.ply", "t9"},
        [this]
        {
            CCorrespondenceDialog* dialog = ShowCorrespondenceDialog(*m_view);
            ASSERT_NE(nullptr, dialog);
            ClickFirstRow(*dialog, CCorrespondenceDialog::kListA);
            ClickFirstRow(*dialog, CCorrespondenceDialog::kListB);
            ClickButton(*dialog, CCorrespondenceDialog::kPair);
            const CLandmarkData& held = m_view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
            int b = -1;
            auto paired = [&]
            {
                const COneWayCurveCorrespondence* c = held.GetActiveCorrespondence();
                return c != nullptr && c->FindB(0, b);
            };
            PumpUiEvents(paired, 3000);
            ASSERT_TRUE(paired()) << "the pane paired its s1";
            EXPECT_EQ(0, b);
            Screenshot("t9-paired-during-run");
        },
        2);
    ASSERT_EQ(3u, texts.size()) << testing::PrintToString(texts);
    EXPECT_TRUE(texts[0].starts_with("The landmarks of \"t9\" were changed in pane A ")) << texts[0];
    EXPECT_NE(
        std::string::npos,
        texts[0].find("Yes stores the landmarks of pane A joined by the landmarks and pairings the plug-in "
                      "operation added; where both changed one landmark, the pane's change wins."))
        << texts[0];
    const std::string& box = texts[2];
    EXPECT_NE(
        std::string::npos,
        box.find("The landmark the plug-in operation added to \"t9\" as the partner of \"s1\" of "
                 "\"atlas.ply\" was not kept with the landmarks of pane A: the pane pairs that landmark "
                 "with its own, and it would have been a second copy."))
        << box;
    EXPECT_NE(
        std::string::npos,
        box.find("\"t9\": landmarks s2, s3, s4, s5 and s6 took no part (not paired with the template: "
                 "pair them in Edit > Correspondences for the plug-in to receive them); landmark s1 took "
                 "no part (paired with the template in pane A only after the plug-in received the "
                 "landmarks: a new run would use it)."))
        << box;
    EXPECT_NE(std::string::npos, box.find(KeptLine("t9", 11))) << box;
    EXPECT_EQ(11, m_view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks().GetNumberOfSinglePoints());
    EXPECT_EQ(6, PairedSingles("t9", false)) << "the pane's s1 and the run's five others";
    // The Correspondences window, open since the pairing, lists the pairs the panes hold now.
    const wxListBox* pairList = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CCorrespondenceDialog*>(window))
            pairList = wxDynamicCast(dialog->FindWindow(CCorrespondenceDialog::kPairList), wxListBox);
    ASSERT_NE(nullptr, pairList);
    EXPECT_EQ(6u, pairList->GetCount());
    ASSERT_TRUE(Tree(*m_view).GetDatabase()->UpdateFile());
    EXPECT_EQ(6, PairedSingles("t9", true)) << "after reopening";
    Screenshot("t9-box-after-pairing-during-run");
}

// As above, but No to keeping pane B (the atlas), whose question reads harmless: the atlas takes the
// record the run stored, which paired its s1 with the run's copy in t9, a copy the kept pane A left out.
// The atlas's s1 still ends paired with t9's own s1 on both sides, in the panes and after reopening.
TEST_F(KeptPanePairsGuiTest, YesToPaneAAndNoToPaneBKeepEveryPairingOnBothSides)
{
    LoadInto(*m_view, "atlas.ply", kLoadIntoB);
    PumpUiEvents([&] { return !m_view->GetPaneB()->IsSearchPending(); }, 10000);
    const std::vector<std::string> texts = RunWhileEditingPaneA(
        "t9", {"atlas.ply", "t9"}, [this] { PairFirstRowsInTheDialog(); }, 2, true);
    ASSERT_EQ(3u, texts.size()) << testing::PrintToString(texts);
    EXPECT_TRUE(texts[1].starts_with("The pairings of \"atlas.ply\" were changed in pane B ")) << texts[1];
    const CLandmarkData& atlas = m_view->GetRegistrationDocument()->GetMeshDataB().GetLandmarks();
    const COneWayCurveCorrespondence* toT9 = atlas.GetCorrespondence(atlas.FindCorrespondence("t9"));
    ASSERT_NE(nullptr, toT9);
    int b = -1;
    EXPECT_TRUE(toT9->FindB(0, b)) << "the atlas's s1 keeps a partner";
    EXPECT_EQ(0, b) << "t9's own s1, as pane A pairs it";
    EXPECT_EQ(6, PairedSingles("t9", false)) << "the pane's s1 and the run's five others, on both sides";
    ASSERT_TRUE(Tree(*m_view).GetDatabase()->UpdateFile());
    EXPECT_EQ(6, PairedSingles("t9", true)) << "after reopening";
    EXPECT_NE(std::string::npos, texts[2].find("the pane pairs that landmark with its own")) << texts[2];
    Screenshot("t9-yes-in-a-no-in-b");
}

// As above, but No to both questions: both panes take the records the run stored, in which the atlas's s1
// is paired with the run's copy in t9, so the pairing of t9's own s1 made during the run is gone on both
// sides, and the closing box names it from each pane.
TEST_F(KeptPanePairsGuiTest, NoToBothPanesNamesThePairingItDrops)
{
    LoadInto(*m_view, "atlas.ply", kLoadIntoB);
    PumpUiEvents([&] { return !m_view->GetPaneB()->IsSearchPending(); }, 10000);
    const std::vector<std::string> texts = RunWhileEditingPaneA(
        "t9", {"atlas.ply", "t9"}, [this] { PairFirstRowsInTheDialog(); }, 2, true, true);
    ASSERT_EQ(3u, texts.size()) << testing::PrintToString(texts);
    const CLandmarkData& t9 = m_view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    const COneWayCurveCorrespondence* toAtlas = t9.GetCorrespondence(t9.FindCorrespondence("atlas.ply"));
    ASSERT_NE(nullptr, toAtlas);
    int b = -1;
    EXPECT_FALSE(toAtlas->FindB(0, b) && b == 0) << "the pairing made during the run is dropped";
    EXPECT_NE(
        std::string::npos,
        texts[2].find("The pairing of s1 of \"t9\" with s1 of \"atlas.ply\", held in pane A, was dropped: "
                      "No to pane A's question took the landmarks the plug-in operation stored"))
        << texts[2];
    EXPECT_NE(
        std::string::npos,
        texts[2].find("The pairing of s1 of \"atlas.ply\" with s1 of \"t9\", held in pane B, was dropped"))
        << texts[2];
}
