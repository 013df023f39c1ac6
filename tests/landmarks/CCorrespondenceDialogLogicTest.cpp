// The correspondence dialog's logic on two landmark sets held by fake panes.

#include "FakeLandmarkPane.h"
#include "LandmarkTestSupport.h"

#include "landmarks/CCorrespondenceDialogLogic.h"
#include "landmarks/CPrimitiveLabel.h"
#include "landmarks/PairLandmarkSets.h"

using namespace LandmarkTest;
using Logic = CCorrespondenceDialogLogic;
using Rows = std::vector<std::string>;

namespace
{

// Adds `singles` single points, `curves` curves and `patches` patches on fresh points of set.
void AddPrimitives(CLandmarkData& set, int singles, int curves, int patches)
{
    // Counting on from the points the set already holds gives new points an x that earlier calls
    // have not used. After SetUp a set has 2 + 3 + 9 = 14 points, so a later call starts at x =
    // 14.
    int next = set.GetNumberOfPoints();
    // With the tolerance of -1 a point is added even where another one lies, so a call to point()
    // yields a new index.
    const auto point = [&]() { return set.FindOrAddPoint(MakePoint(float(next++), 0.5f, 0), -1.0f); };
    for (int i = 0; i < singles; ++i)
        set.AddSinglePoint(point());
    for (int i = 0; i < curves; ++i)
    {
        // Initializers in one declaration run from left to right, so a, b and c get rising
        // indices. Calling point() inside the argument list of AddCurve would leave their order
        // open.
        const int a = point(), b = point(), c = point();
        set.AddCurve(a, b, c);
    }
    for (int i = 0; i < patches; ++i)
    {
        // The nine cells are filled in storage order, so the grid takes nine consecutive point
        // indices.
        CPatch::CIndexGrid grid;
        for (int& p : grid)
            p = point();
        set.AddPatch(grid);
    }
}

// Fixture with two sets of the same shape, a in pane A and b in pane B, each having its
// correspondence to the other selected. The tests drive the logic through rows and buttons, then
// read the result from the lists, the fake panes and both sets.
class CorrespondenceDialogLogicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Single points lie on points 0 and 1, the curve on 2 to 4 and the patch on 5 to 13. Both
        // sets get the same mix, so both lists start out as s1, s2, c1, p1.
        AddPrimitives(a, 2, 1, 1);
        AddPrimitives(b, 2, 1, 1);
        // The sets carry file names with an extension while the panes carry bare names. The test
        // that calls Reset expects the bare names in the correspondences.
        a.SetModelName("alpha.ply");
        b.SetModelName("beta.ply");
        // Both sides need an active correspondence before anything is paired, because the tests
        // read GetActiveCorrespondence on a and on b.
        a.SelectCorrespondence("beta.ply");
        b.SelectCorrespondence("alpha.ply");
        paneA.landmarks = &a;
        paneB.landmarks = &b;
        paneA.modelName = "alpha";
        paneB.modelName = "beta";
        // The panes are attached before Initialize, so that the lists are already filled from both
        // sets when a test body starts.
        logic.Attach(&paneA, &paneB);
        logic.Initialize();
    }

    // Finds a row by its whole text, so "s1" does not match "s10". A missing row records a failure
    // without ending the test and gives -1, which the list selection uses for no row.
    int RowOf(const Logic::CList& list, const std::string& text)
    {
        for (size_t i = 0; i < list.rows.size(); ++i)
            if (list.rows[i] == text)
                return int(i);
        ADD_FAILURE() << "no row " << text;
        return -1;
    }

    // Pairs two rows as a user would. The row numbers are looked up at the time of the call,
    // because an earlier pairing takes rows out of both lists and moves the later ones up.
    void PairRows(const std::string& rowA, const std::string& rowB)
    {
        logic.SelectRowA(RowOf(logic.GetListA(), rowA));
        logic.SelectRowB(RowOf(logic.GetListB(), rowB));
        logic.Pair();
    }

    // The sets are declared before the panes and the logic. Members are destroyed in reverse
    // order, so the sets outlive the panes that point to them, and the panes outlive the logic.
    CLandmarkData a, b;
    FakeLandmarkPane paneA, paneB;
    Logic logic;
};

} // namespace

// Labels count from one and indices from zero, so "c12" is curve 11. Text after the number, as in
// "p3 (RM5x7)", is ignored, which lets a decorated list row be parsed directly.
TEST(CPrimitiveLabelTest, LabelsReadBackAsKindAndIndex)
{
    struct Case
    {
        const char* text;
        bool ok;
        int kind;
        int index;
    };
    // An unknown letter with a number still parses, giving kNone and the index. Parsing fails when
    // the number or the whole text is absent.
    const Case cases[] = {{"s1", true, CPrimitiveLabel::kSinglePoint, 0},
                          {"c12", true, CPrimitiveLabel::kCurve, 11},
                          {"p3 (RM5x7)", true, CPrimitiveLabel::kPatch, 2},
                          {"f2", true, CPrimitiveLabel::kFlexiblePatch, 1},
                          {"x4", true, CPrimitiveLabel::kNone, 3},
                          {"s", false, 0, 0},
                          {"", false, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // No case expects -7, so a Parse that returns true without writing its outputs is caught.
        int kind = -7, index = -7;
        EXPECT_EQ(c.ok, CPrimitiveLabel::Parse(c.text, kind, index));
        if (c.ok)
        {
            EXPECT_EQ(c.kind, kind);
            EXPECT_EQ(c.index, index);
        }
    }
    EXPECT_EQ("c12", CPrimitiveLabel::Format(CPrimitiveLabel::kCurve, 11));
}

// A pair row reads as A and a label, an arrow, B and a label, then optionally one flag character
// and a rotation digit. The dialog shows pairs as such text, so parsing has to give back what was
// formatted.
TEST(CCorrespondenceDialogLogicRowsTest, PairRowsReadBack)
{
    struct Case
    {
        const char* text;
        bool ok;
        int kindA, a, kindB, b;
        char flag;
        int rotation;
    };
    using L = CPrimitiveLabel;
    // The flag tells three states apart: 0 when nothing follows the second label, a space for not
    // flipped and '*' for flipped. "Ap1 <--> Bp2*3" is thus patch 0 with patch 1, flipped, at
    // rotation 3.
    const Case cases[] = {{"As1 <--> Bs2", true, L::kSinglePoint, 0, L::kSinglePoint, 1, 0, 0},
                          {"Ac3 <--> Bc1*", true, L::kCurve, 2, L::kCurve, 0, '*', 0},
                          {"Ac3 <--> Bc1 ", true, L::kCurve, 2, L::kCurve, 0, ' ', 0},
                          {"Ap1 <--> Bp2 2", true, L::kPatch, 0, L::kPatch, 1, ' ', 2},
                          {"Ap1 <--> Bp2*3", true, L::kPatch, 0, L::kPatch, 1, '*', 3},
                          {"Af4 <--> Bf4", true, L::kFlexiblePatch, 3, L::kFlexiblePatch, 3, 0, 0},
                          {"s1", false, 0, 0, 0, 0, 0, 0},
                          {"As1 <-->", false, 0, 0, 0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A fresh row for each case keeps values parsed earlier from hiding a field that was not
        // written.
        Logic::CPairRow row;
        ASSERT_EQ(c.ok, Logic::ParsePairRow(c.text, row));
        if (!c.ok)
            continue;
        EXPECT_EQ(c.kindA, row.kindA);
        EXPECT_EQ(c.a, row.a);
        EXPECT_EQ(c.kindB, row.kindB);
        EXPECT_EQ(c.b, row.b);
        EXPECT_EQ(c.flag, row.flag);
        EXPECT_EQ(c.rotation, row.rotation);
    }
}

TEST(CCorrespondenceDialogLogicRowsTest, WithoutCorrespondenceEveryCompletePrimitiveIsUnpaired)
{
    CLandmarkData set;
    AddPrimitives(set, 3, 1, 1);
    std::vector<int> orphans;
    // Clearing leaves the slot in place, so the third single point is still labelled s3 and s2
    // simply drops out of the rows.
    set.ClearSinglePoint(1, orphans);
    // The grid leaves out point 1, which belonged to the cleared single point, and reuses points
    // of the other primitives.
    set.AddFlexiblePatch({0, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ((Rows{"s1", "s3", "c1", "p1", "f1"}), Logic::FormatUnpairedRows(set));
    // Starting at -1 shows that FormatPairRows writes a total of 0 even when there is no
    // correspondence to count.
    int total = -1;
    EXPECT_TRUE(Logic::FormatPairRows(set, total).empty());
    EXPECT_EQ(0, total);
}

TEST_F(CorrespondenceDialogLogicTest, ListsShowUnpairedPrimitivesAndPairsOfA)
{
    EXPECT_EQ((Rows{"s1", "s2", "c1", "p1"}), logic.GetListA().rows);
    EXPECT_EQ((Rows{"s1", "s2", "c1", "p1"}), logic.GetListB().rows);
    EXPECT_TRUE(logic.GetPairList().rows.empty());
    EXPECT_FALSE(logic.IsPairEnabled());
    EXPECT_FALSE(logic.IsUnpairEnabled());
    EXPECT_FALSE(logic.IsFlipEnabled());

    // This pairs row 1 of list A with row 0 of list B. Once both rows are gone, row 1 of A holds
    // c1 and row 0 of B holds s2, which is what the selection checks below rely on.
    PairRows("s2", "s1");
    EXPECT_EQ((Rows{"s1", "c1", "p1"}), logic.GetListA().rows);
    EXPECT_EQ((Rows{"s2", "c1", "p1"}), logic.GetListB().rows);
    EXPECT_EQ((Rows{"As2 <--> Bs1"}), logic.GetPairList().rows);
    // Both directions are recorded.
    EXPECT_EQ(0, a.GetActiveCorrespondence()->FindSinglePointPair(1, 0));
    // Set b holds the pair turned round: (1, 0) in a is (0, 1) in b. The result 0 is the position
    // of the pair in the correspondence, not a primitive index.
    EXPECT_EQ(0, b.GetActiveCorrespondence()->FindSinglePointPair(0, 1));
    // The same row numbers are selected again, now on the next unpaired primitives.
    EXPECT_EQ("c1", logic.GetListA().SelectedText());
    EXPECT_EQ("s2", logic.GetListB().SelectedText());
}

TEST_F(CorrespondenceDialogLogicTest, FlipAndSpinFollowTheKindsOfBothSelections)
{
    struct Case
    {
        const char* rowA;
        const char* rowB;
        bool flip, spin, pair;
    };
    // Pairing needs the same kind on both sides. Flip applies to two curves or two patches, and
    // rotation to two patches alone.
    const Case cases[] = {{"s1", "s1", false, false, true},
                          {"c1", "c1", true, false, true},
                          {"p1", "p1", true, true, true},
                          {"s1", "c1", false, false, false},
                          {"p1", "c1", false, false, false}};
    // The last case leaves p1 and c1 selected, and the Pair call after the loop depends on that
    // mismatch.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.rowA) + " / " + c.rowB);
        logic.SelectRowA(RowOf(logic.GetListA(), c.rowA));
        logic.SelectRowB(RowOf(logic.GetListB(), c.rowB));
        EXPECT_EQ(c.flip, logic.IsFlipEnabled());
        EXPECT_EQ(c.spin, logic.IsRotationEnabled());
        EXPECT_EQ(c.pair, logic.IsPairEnabled());
    }
    // ">>" with rows of different kinds pairs nothing.
    logic.Pair();
    EXPECT_TRUE(logic.GetPairList().rows.empty());
}

TEST_F(CorrespondenceDialogLogicTest, FlipAndRotationGoIntoTheRowsAndBothDirections)
{
    logic.SelectRowA(RowOf(logic.GetListA(), "c1"));
    logic.SelectRowB(RowOf(logic.GetListB(), "c1"));
    logic.SetFlip(true);
    // The preview appears as soon as Flip is set, before the pair exists.
    EXPECT_EQ(0, paneA.curve);
    EXPECT_TRUE(paneA.curveReversed) << "Flip previews the reversed curve in pane A";
    logic.Pair();

    logic.SelectRowA(RowOf(logic.GetListA(), "p1"));
    // Rotation is set while p1 is chosen in list A but before its partner is chosen in list B, so
    // it has to survive both selections that follow.
    logic.SetRotation(1);
    EXPECT_EQ(1, paneA.rotation);
    // Choosing the row in list A again unchecks Flip but keeps the rotation.
    logic.SelectRowA(RowOf(logic.GetListA(), "p1"));
    EXPECT_FALSE(logic.IsFlipChecked());
    EXPECT_EQ(1, logic.GetRotation());
    logic.SelectRowB(RowOf(logic.GetListB(), "p1"));
    logic.Pair();

    EXPECT_EQ((Rows{"Ac1 <--> Bc1*", "Ap1 <--> Bp1 1"}), logic.GetPairList().rows);
    // The start values are the opposite of what is expected, or out of range, so a lookup that
    // leaves its outputs alone cannot pass.
    bool reversed = false, flip = true;
    int other = -1, rotation = -1;
    ASSERT_TRUE(b.GetActiveCorrespondence()->FindCurveB(0, other, reversed));
    EXPECT_TRUE(reversed);
    // Pane B holds the pairing turned round: its own grid turned back onto A's.
    ASSERT_TRUE(b.GetActiveCorrespondence()->FindPatchB(0, other, flip, rotation));
    EXPECT_FALSE(flip);
    // A rotation of 1 seen from A is undone by 3 seen from B, since 1 + 3 makes a full turn of 4.
    EXPECT_EQ(3, rotation);
}

TEST_F(CorrespondenceDialogLogicTest, SelectingAPairHighlightsBothAndListSelectionClearsIt)
{
    logic.SelectRowA(RowOf(logic.GetListA(), "c1"));
    logic.SelectRowB(RowOf(logic.GetListB(), "c1"));
    logic.SetFlip(true);
    logic.Pair();
    // A pair row and the rows of the two lists exclude each other: choosing the pair sets both
    // list selections to -1, and choosing a list row later does the reverse.
    logic.SelectPairRow(0);
    EXPECT_TRUE(logic.IsUnpairEnabled());
    EXPECT_EQ(-1, logic.GetListA().selection);
    EXPECT_EQ(-1, logic.GetListB().selection);
    EXPECT_EQ(0, paneA.curve);
    EXPECT_TRUE(paneA.curveReversed);
    EXPECT_EQ(0, paneB.curve);
    // A reversed pair is drawn reversed in pane A alone; pane B shows its curve in its own
    // direction.
    EXPECT_FALSE(paneB.curveReversed);

    logic.SelectRowA(0);
    EXPECT_EQ(-1, logic.GetPairList().selection);
    EXPECT_FALSE(logic.IsUnpairEnabled());
    EXPECT_EQ(-1, paneB.curve) << "the pair's highlight is cleared";

    // Unpair acts on the selected pair row, which the selection in list A has just cleared, so the
    // pair is chosen again first.
    logic.SelectPairRow(0);
    logic.Unpair();
    EXPECT_TRUE(logic.GetPairList().rows.empty());
    EXPECT_EQ(0, a.GetActiveCorrespondence()->GetNumberOfCurvePairs());
    EXPECT_EQ(0, b.GetActiveCorrespondence()->GetNumberOfCurvePairs());
}

TEST_F(CorrespondenceDialogLogicTest, PairAllStopsPairingWhenTheKindsFallOutOfStep)
{
    // List A: s1 s2 c1 p1; list B after deleting its second single point: s1 c1 p1.
    b.DeleteSinglePoint(1);
    // The point was deleted directly in the set, which the logic does not notice, so the lists are
    // refreshed by hand.
    logic.UpdateLists();
    ASSERT_EQ((Rows{"s1", "c1", "p1"}), logic.GetListB().rows);
    // Rows are paired from the top: s1 meets s1, then s2 meets c1 and the run ends. c1 and p1 stay
    // unpaired although both lists contain them.
    logic.PairAll();
    EXPECT_EQ((Rows{"As1 <--> Bs1"}), logic.GetPairList().rows);
    EXPECT_EQ((Rows{"s2", "c1", "p1"}), logic.GetListA().rows);
    EXPECT_EQ((Rows{"c1", "p1"}), logic.GetListB().rows);
}

TEST_F(CorrespondenceDialogLogicTest, AutoApplyIsEnabledFromFourPairs)
{
    // Pairs of different kinds count together: two single points and a curve make three, and the
    // patch brings the total to four.
    PairRows("s1", "s1");
    PairRows("s2", "s2");
    PairRows("c1", "c1");
    EXPECT_FALSE(logic.IsAutoApplyEnabled());
    EXPECT_EQ("Auto Apply needs at least 4 pairs (3 pairs now)", logic.GetAutoApplyHint());
    PairRows("p1", "p1");
    EXPECT_TRUE(logic.IsAutoApplyEnabled());
    EXPECT_EQ("Carries pane A's landmarks onto pane B's specimen through the pairs",
              logic.GetAutoApplyHint());
    logic.AutoApply();
    // Auto Apply gives b an atlas with as many points as a has.
    ASSERT_NE(nullptr, b.GetAtlas());
    EXPECT_EQ(a.GetNumberOfPoints(), b.GetAtlas()->GetNumberOfPoints());

    // Reset empties the pairs in both sets but leaves a named correspondence on either side, so
    // pairing can go on at once.
    logic.Reset();
    EXPECT_TRUE(logic.GetPairList().rows.empty());
    EXPECT_FALSE(a.GetActiveCorrespondence()->HasPairs());
    EXPECT_FALSE(b.GetActiveCorrespondence()->HasPairs());
    EXPECT_EQ("alpha", a.GetActiveCorrespondence()->GetNameA());
    EXPECT_EQ("beta", a.GetActiveCorrespondence()->GetNameB());
    EXPECT_EQ("beta", b.GetActiveCorrespondence()->GetNameA());
}

TEST_F(CorrespondenceDialogLogicTest, ResetAndAutoApplyDoNothingWithoutSpecimenOrCorrespondence)
{
    PairRows("s1", "s1");
    // With pane B empty neither handler may touch pane A's set, so the pair recorded in a has to
    // remain.
    paneB.landmarks = nullptr;
    logic.Reset();
    logic.AutoApply();
    EXPECT_TRUE(a.GetActiveCorrespondence()->HasPairs());

    paneB.landmarks = &b;
    // This set never selects a correspondence. Put in pane A, it must keep both handlers from
    // changing b, which still has its pairing with a.
    CLandmarkData unpaired;
    AddPrimitives(unpaired, 1, 0, 0);
    paneA.landmarks = &unpaired;
    logic.Reset();
    logic.AutoApply();
    EXPECT_TRUE(b.GetActiveCorrespondence()->HasPairs());
    EXPECT_EQ(nullptr, b.GetAtlas());
}

TEST_F(CorrespondenceDialogLogicTest, HighlightedPrimitiveSelectsItsRowByExactLabelOnly)
{
    // SetUp gave a two single points, so eight more bring it to ten, and s1 becomes a prefix of
    // s10.
    AddPrimitives(a, 8, 0, 0); // a now has s1 .. s10
    logic.UpdateLists();
    paneA.HighlightSinglePoint(9);
    logic.UpdateLists();
    EXPECT_EQ("s10", logic.GetListA().SelectedText());

    PairRows("s1", "s1");
    paneA.HighlightSinglePoint(0); // paired: it has no row
    logic.UpdateLists();
    EXPECT_EQ(-1, logic.GetListA().selection) << "s1 must not select s10";

    // The highlight carries a flip and a rotation besides the patch index, and the refresh copies
    // both into the dialog's controls.
    paneA.HighlightPatch(0, true, 3);
    logic.UpdateLists();
    EXPECT_EQ("p1", logic.GetListA().SelectedText());
    EXPECT_TRUE(logic.IsFlipChecked());
    EXPECT_EQ(3, logic.GetRotation());
}

TEST_F(CorrespondenceDialogLogicTest, DeleteOfTheLastRowSelectsTheNewLastRow)
{
    int refreshes = 0;
    // The callback plays the view, which refreshes the dialog when landmarks change. Delete
    // therefore has the lists rebuilt while it is still running and must end with a valid
    // selection all the same.
    paneB.onLandmarksChanged = [&]()
    {
        ++refreshes;
        logic.UpdateLists();
    };
    // Row 3 is the last of four. With three rows left, the selection moves back to row 2, which is
    // c1, and pane B highlights that curve.
    logic.SelectRowB(3); // p1
    logic.Delete();
    EXPECT_EQ(1, paneB.landmarksChanged);
    EXPECT_EQ(1, refreshes);
    EXPECT_EQ((Rows{"s1", "s2", "c1"}), logic.GetListB().rows);
    EXPECT_EQ("c1", logic.GetListB().SelectedText());
    EXPECT_EQ(0, paneB.curve);

    logic.SelectRowB(0);
    logic.Delete();
    // Deleting s1 does not renumber the rest: the second single point is still s2 and now stands
    // in row 0.
    EXPECT_EQ("s2", logic.GetListB().SelectedText()) << "the row at the same place";
    // Without a selection Delete does nothing.
    logic.SelectRowB(-1);
    logic.Delete();
    EXPECT_EQ(2, paneB.landmarksChanged);
}

TEST_F(CorrespondenceDialogLogicTest, HandlersDoNothingWithoutPanes)
{
    // Attach is not called, so this covers the time before the dialog has panes: the handlers must
    // return, the lists stay empty and the hint names what is needed.
    Logic lone;
    lone.Initialize();
    lone.SelectRowA(0);
    lone.SelectRowB(0);
    lone.SelectPairRow(0);
    lone.Pair();
    lone.Unpair();
    lone.PairAll();
    lone.Reset();
    lone.AutoApply();
    lone.Delete();
    lone.ClearHighlights();
    EXPECT_TRUE(lone.GetListA().rows.empty());
    EXPECT_FALSE(lone.IsAutoApplyEnabled());
    EXPECT_EQ("Auto Apply needs a specimen in each of panes A and B, and at least 4 pairs",
              lone.GetAutoApplyHint());
}

// Specimens named by catalogue numbers with a dot: once "AMNH.1001" and "AMNH.1002" are paired, Auto
// Apply carries A's paired points over to B, and Reset empties their pairing only; A's pairing with
// "AMNH.1003" keeps its name and pairs.
TEST(CCorrespondenceDialogLogicNamesTest, AutoApplyAndResetOfADottedPairLeaveTheOtherPairingAlone)
{
    CLandmarkData a, b;
    AddPrimitives(a, 2, 0, 0);
    AddPrimitives(b, 2, 0, 0);
    // Cutting these names at the dot, as for a file extension, would turn AMNH.1001, AMNH.1002 and
    // AMNH.1003 all into AMNH and mix up the two pairings.
    a.SetModelName("AMNH.1001");
    b.SetModelName("AMNH.1002");
    a.SelectCorrespondence("AMNH.1003");
    a.GetActiveCorrespondence()->SetSinglePointPair(0, 1);
    // This adds a second correspondence to a and makes it the active one, so the pair set next
    // goes to AMNH.1002 and not to AMNH.1003.
    PairLandmarkSets(a, b, nullptr, nullptr);
    ASSERT_EQ(2, a.GetNumberOfCorrespondences());
    EXPECT_EQ("AMNH.1002", a.GetActiveCorrespondence()->GetNameB());
    a.GetActiveCorrespondence()->SetSinglePointPair(1, 0);
    FakeLandmarkPane paneA, paneB;
    paneA.landmarks = &a;
    paneB.landmarks = &b;
    paneA.modelName = "AMNH.1001";
    paneB.modelName = "AMNH.1002";
    Logic logic;
    logic.Attach(&paneA, &paneB);
    logic.Initialize();
    // The pair is entered by hand in b as well, turned round, because the logic's Pair, which
    // records both directions, is not used here.
    b.GetActiveCorrespondence()->SetSinglePointPair(0, 1);
    // One pair is enough for the handler itself; the minimum of four governs whether the button is
    // enabled.
    logic.AutoApply();
    ASSERT_NE(nullptr, b.GetAtlas());
    EXPECT_EQ(1u, b.GetAtlasLink().GetPlacedPairs().size()) << "the pair (1, 0) was carried over";
    logic.Reset();
    EXPECT_FALSE(a.GetActiveCorrespondence()->HasPairs());
    // The lookup uses the whole name, and the pair (0, 1) entered at the start must still be there
    // after Reset.
    const COneWayCurveCorrespondence* other = a.GetCorrespondence(a.FindCorrespondence("AMNH.1003"));
    ASSERT_NE(nullptr, other);
    EXPECT_EQ("AMNH.1003", other->GetNameB());
    ASSERT_EQ(1, other->GetNumberOfSinglePointPairs());
    EXPECT_EQ(1, other->GetSinglePointPair(0).b);
}
