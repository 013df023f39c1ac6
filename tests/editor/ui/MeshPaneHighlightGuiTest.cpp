// Panes A and B as the dialogs drive them: highlight, pairing through the active correspondence, primitive
// deletion with its message to the parent.
#include "common/GuiTest.h"

#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "landmarks/CLandmarkData.h"
#include "project/CMeshData.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <set>

namespace
{
// Puts a point at (x, 0, 0) and returns the index that FindOrAddPoint gives it. Fill passes a
// different x for each call, so that no call finds an earlier point and a specimen ends up with
// five.
int AddPoint(CLandmarkData& data, float x)
{
    CLandmarkPoint point;
    point.position = Toolbox::CPoint<float>(x, 0, 0);
    return data.FindOrAddPoint(point, -1);
}

// Two single points and one curve over three further points, named name.
void Fill(CMeshBlend::CMeshData& specimen, const std::string& name)
{
    CLandmarkData& data = specimen.GetLandmarks();
    data.SetModelName(name);
    data.AddSinglePoint(AddPoint(data, 0));
    data.AddSinglePoint(AddPoint(data, 1));
    // C++ leaves the order of these three calls open, so which point index belongs to which end of
    // the curve is not fixed. The tests therefore rely on point counts and on curve index 0, not
    // on the indexes of the curve's points.
    data.AddCurve(AddPoint(data, 2), AddPoint(data, 3), AddPoint(data, 4));
}

// Panes A and B in a frame that counts the messages they send to it.
class MeshPaneHighlightGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "panes", wxDefaultPosition, wxSize(400, 200));
        m_paneA = new CMeshDataRegistrationWindow(m_frame, 1000, "A");
        m_paneB = new CMeshDataRegistrationWindow(m_frame, 1001, "B");
        // Bound before the specimens are set, so a message sent while setting up would be counted
        // too.
        m_frame->Bind(EVT_PANE_LANDMARKS_CHANGED, [this](wxCommandEvent&) { ++m_changed; });
        Fill(m_specimenA, "a");
        Fill(m_specimenB, "b");
        m_paneA->SetMeshData(&m_specimenA);
        m_paneB->SetMeshData(&m_specimenB);
    }
    void TearDown() override
    {
        // The panes hold pointers to specimens that are members of this fixture, so they are
        // detached before the window goes.
        m_paneA->SetMeshData(nullptr);
        m_paneB->SetMeshData(nullptr);
        m_frame->Destroy();
        // Destroy only schedules the deletion of a top-level window; the event loop has to run for
        // the frame and its child panes to go while the fixture, which the bound lambda uses,
        // still exists.
        PumpUiEvents([] { return false; }, 50);
    }

    std::set<int> UnpairedSinglePoints(const CMeshDataRegistrationWindow& pane) const
    {
        std::set<int> singlePoints, curves, patches, flexible;
        pane.GetUnpairedPrimitives(singlePoints, curves, patches, flexible);
        return singlePoints;
    }

    wxFrame* m_frame = nullptr;
    CMeshDataRegistrationWindow* m_paneA = nullptr;
    CMeshDataRegistrationWindow* m_paneB = nullptr;
    CMeshBlend::CMeshData m_specimenA;
    CMeshBlend::CMeshData m_specimenB;
    // Counts the messages of both panes together, since both are children of the frame.
    int m_changed = 0;
};
} // namespace

TEST_F(MeshPaneHighlightGuiTest, HighlightReplacesTheRecordAndReadsBack)
{
    m_paneA->HighlightPatch(1, false, 2);
    // The specimen has one curve and no patch, so indexes 1 and 3 name nothing in it: the
    // highlight is kept as given, without a check against the landmarks.
    m_paneA->HighlightCurve(3, true);
    int index = 0;
    bool flag = false;
    int rotation = 0;
    m_paneA->GetHighlightedPatch(index, flag, rotation);
    // Highlighting the curve wiped the patch record (1, rotation 2); -1 stands for no highlight.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(rotation, -1);
    m_paneA->GetHighlightedCurve(index, flag);
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(flag);
    m_paneA->SetHighlightedDimensions({0, 2});
    m_paneA->GetHighlightedCurve(index, flag);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(m_paneA->GetHighlightedDimensions(), (std::vector<int>{0, 2}));
    m_paneA->SetHighlightedPointLists({1}, {0}, {});
    EXPECT_TRUE(m_paneA->GetHighlightedDimensions().empty());
    EXPECT_EQ(m_paneA->GetHighlight().highlightedSinglePointList, std::vector<int>{1});
    // A new edit mode drops the highlight.
    m_paneA->SetEditMode(1);
    EXPECT_TRUE(m_paneA->GetHighlight().highlightedSinglePointList.empty());
}

TEST_F(MeshPaneHighlightGuiTest, PairingGoesThroughTheActiveCorrespondenceOnly)
{
    // Without an active correspondence nothing is paired and everything complete counts as unpaired.
    m_paneA->PairSinglePoints(0, 1);
    EXPECT_EQ(UnpairedSinglePoints(*m_paneA), (std::set<int>{0, 1}));

    CMeshDataRegistrationWindow::PairPaneLandmarks(*m_paneA, *m_paneB, nullptr);
    ASSERT_NE(m_specimenA.GetLandmarks().GetActiveCorrespondence(), nullptr);
    ASSERT_NE(m_specimenB.GetLandmarks().GetActiveCorrespondence(), nullptr);
    // Clears the same-index pairs, if pairing made them, so that the steps below start with both
    // points unpaired.
    m_paneA->UnpairSinglePoints(0, 0);
    m_paneA->UnpairSinglePoints(1, 1);
    EXPECT_EQ(UnpairedSinglePoints(*m_paneA), (std::set<int>{0, 1}));
    // The pane's own index comes first: point 0 of A is paired with point 1 of B, which leaves 1
    // unpaired in A.
    m_paneA->PairSinglePoints(0, 1);
    EXPECT_EQ(UnpairedSinglePoints(*m_paneA), std::set<int>{1});
    // A pair that does not exist: nothing changes.
    m_paneA->UnpairSinglePoints(0, 0);
    EXPECT_EQ(UnpairedSinglePoints(*m_paneA), std::set<int>{1});
    m_paneA->UnpairSinglePoints(0, 1);
    EXPECT_EQ(UnpairedSinglePoints(*m_paneA), (std::set<int>{0, 1}));

    m_paneA->PairCurves(0, 0, true);
    std::set<int> singlePoints, curves, patches, flexible;
    m_paneA->GetUnpairedPrimitives(singlePoints, curves, patches, flexible);
    EXPECT_TRUE(curves.empty());
    m_paneA->UnpairCurves(0, 0);
    // The sets are reused, but curves was empty after the first call, so the 0 found now comes
    // from this one.
    m_paneA->GetUnpairedPrimitives(singlePoints, curves, patches, flexible);
    EXPECT_EQ(curves, std::set<int>{0});

    CMeshDataRegistrationWindow::ClearPanePairing(*m_paneA, *m_paneB);
    EXPECT_EQ(m_specimenA.GetLandmarks().GetActiveCorrespondence(), nullptr);
    EXPECT_EQ(m_specimenB.GetLandmarks().GetActiveCorrespondence(), nullptr);
    // Pairing, unpairing and clearing send the parent no message, unlike the deletions in the next
    // test.
    EXPECT_EQ(m_changed, 0);
}

TEST_F(MeshPaneHighlightGuiTest, DeletionTellsTheParent)
{
    // A reference to the specimen's own landmarks, so each deletion made through the pane shows
    // here at once.
    const CLandmarkData& data = m_specimenA.GetLandmarks();
    // An empty selection deletes nothing but still tells the parent.
    m_paneA->DeleteSelectedPoints();
    EXPECT_EQ(m_changed, 1);
    EXPECT_EQ(data.GetNumberOfPoints(), 5);
    EXPECT_FALSE(m_paneA->CanJoinSelectedPoints());
    EXPECT_FALSE(m_paneA->CanDeleteSelectedPoints());

    m_paneA->DeleteCurve(0);
    EXPECT_EQ(m_changed, 2);
    // The curve takes its three points with it, 5 - 3 = 2, yet index 0 can still be asked for and
    // answers as incomplete.
    EXPECT_FALSE(data.GetCurve(0).IsComplete());
    EXPECT_EQ(data.GetNumberOfPoints(), 2);
    m_paneA->DeleteSinglePoint(1);
    EXPECT_EQ(m_changed, 3);
    EXPECT_EQ(data.GetNumberOfPoints(), 1);

    // A pane without a specimen changes nothing and answers for storage.
    m_paneB->SetMeshData(nullptr);
    m_paneB->DeletePatch(0);
    bool newer = true;
    // With no specimen there is nothing to read or write, and that counts as success.
    EXPECT_TRUE(m_paneB->ReadPaneLandmarks(newer));
    EXPECT_TRUE(m_paneB->WritePaneLandmarks());
}
