// The edit-primitives dialog's logic on landmark sets held by fake panes.

#include "FakeLandmarkPane.h"
#include "LandmarkTestSupport.h"

#include "landmarks/CEditPrimitivesDialogLogic.h"
#include "landmarks/CPrimitiveLabel.h"

using namespace LandmarkTest;
using Logic = CEditPrimitivesDialogLogic;
using L = CPrimitiveLabel;

namespace
{

std::vector<std::string> Texts(const Logic::CList& list)
{
    std::vector<std::string> texts;
    for (const Logic::CRow& row : list.rows)
        texts.push_back(row.text);
    return texts;
}

// The kind list's row of kind.
int KindRow(const Logic& logic, int kind)
{
    // Rows are matched by their data and not by their text, since the text contains a count that
    // changes with edits. A kind that is not listed gives -1.
    const auto& rows = logic.GetKindList().rows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].data == kind)
            return int(i);
    return -1;
}

// Fixture with a well-filled set in pane A and a nearly empty one in pane B. The tests act through
// the logic's handlers and check the lists, the set itself and the change counters of the fake
// panes.
class EditPrimitivesDialogLogicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The primitives take points 0 to 28 without sharing any, so an edit of one cannot show up
        // in another. Points 29 to 39 stay unused.
        a = SetWithPoints(40);
        for (int i = 0; i < 4; ++i)
            a.AddSinglePoint(i);
        a.AddCurve(4, 5, 6);
        a.AddPatch({7, 8, 9, 10, 11, 12, 13, 14, 15});
        a.AddDimension(16, 17);
        a.AddDimension(18, 19);
        a.AddFlexiblePatch({20, 21, 22, 23, 24, 25, 26, 27, 28});
        b = SetWithPoints(3);
        b.AddSinglePoint(0);
        paneA.landmarks = &a;
        paneA.modelName = "alpha";
        paneB.landmarks = &b;
        paneB.modelName = "beta";
        logic.Attach(&paneA, &paneB);
        // This fills the model, kind and primitive lists in one go and selects the first row of
        // each, so a test can act on s1 of pane A at once.
        logic.UpdateModelList();
    }

    void ChooseKind(int kind) { logic.SelectKind(KindRow(logic, kind)); }

    // The panes point to the sets, so the sets come first and are destroyed last.
    CLandmarkData a, b;
    FakeLandmarkPane paneA, paneB;
    Logic logic;
};

} // namespace

TEST(CEditPrimitivesDialogLogicAloneTest, WithoutSpecimenOnlyNoneLoadedIsListed)
{
    FakeLandmarkPane paneA, paneB;
    // The set is there, but hasSource is false, and that alone keeps pane B out of the model list.
    CLandmarkData stray;
    paneB.landmarks = &stray;
    paneB.hasSource = false; // a specimen that is not from the project does not count
    Logic logic;
    logic.Attach(&paneA, &paneB);
    logic.UpdateModelList();
    EXPECT_EQ((std::vector<std::string>{"None loaded"}), Texts(logic.GetModelList()));
    // The placeholder row carries -1 as data, so it cannot be taken for a pane.
    EXPECT_EQ(-1, logic.GetModelList().rows[0].data);
    EXPECT_FALSE(logic.GetModelList().enabled);
    EXPECT_TRUE(logic.GetKindList().rows.empty());
    EXPECT_FALSE(logic.GetKindList().enabled);
    EXPECT_EQ(nullptr, logic.GetCurrentPane());
    for (int id : {Logic::kMoveUp, Logic::kDelete, Logic::kFlip, Logic::kAnnotation, Logic::kDistance})
        EXPECT_FALSE(logic.IsEnabled(id)) << id;
    // With no current pane these handlers have nothing to act on. The sum of both counters shows
    // that pane B's set was left alone even though the pane holds one.
    logic.MoveUp();
    logic.Delete();
    logic.Flip();
    logic.ChangeAnnotation("x");
    logic.ChangeDensity("5", "5");
    EXPECT_EQ(0, paneB.landmarksChanged + paneB.primitivesChanged);
}

TEST_F(EditPrimitivesDialogLogicTest, ModelAndKindListsCountCompletePrimitives)
{
    EXPECT_EQ((std::vector<std::string>{"A: alpha", "B: beta"}), Texts(logic.GetModelList()));
    // The number in front counts complete primitives of the kind; the base plane exists once and
    // has no count.
    EXPECT_EQ(
        (std::vector<std::string>{"( 4) Single points", "( 1) Curves", "( 1) Patches",
                                  "( 1) Flexible patches", "( 2) Dimensions", "Transverse/axial plane"}),
        Texts(logic.GetKindList()));
    EXPECT_EQ(&paneA, logic.GetCurrentPane());
    EXPECT_EQ(0, logic.GetPrimitiveList().selection);
    EXPECT_EQ(0, paneA.singlePoint) << "the first row is shown highlighted";

    logic.SelectModel(1);
    EXPECT_EQ(&paneB, logic.GetCurrentPane());
    EXPECT_EQ((std::vector<std::string>{"s1"}), Texts(logic.GetPrimitiveList()));
    // A refresh keeps the chosen pane and kind while the pane is loaded, so that the next edit lands
    // where the user chose; without it, the first pane.
    ChooseKind(L::kDimension);
    logic.UpdateModelList();
    EXPECT_EQ(&paneB, logic.GetCurrentPane());
    // Dimensions stand in row 4, after single points, curves, patches and flexible patches.
    EXPECT_EQ(4, logic.GetKindList().selection);
    // With pane B gone the remembered choice no longer applies, and the refresh falls back to the
    // first pane that is loaded.
    logic.Attach(&paneA, nullptr);
    logic.UpdateModelList();
    EXPECT_EQ(&paneA, logic.GetCurrentPane());
}

TEST_F(EditPrimitivesDialogLogicTest, RowsCarryFlagsCountsAndDensities)
{
    // The flags come in a fixed order whatever the order of the calls: R for auto apply, M for
    // missing, S for missing symmetry. The semilandmark count follows directly, which gives
    // "RM12".
    a.SetCurveSemiLandmarkCount(0, 12);
    a.SetCurveMissing(0, true);
    a.SetCurveAutoApply(0, true);
    // A patch row shows the density in U before the one in V, so 5 and 7 read as 5x7.
    a.SetPatchDensity(0, 5, 7);
    a.SetSinglePointMissingSymmetry(1, true);
    EXPECT_EQ((std::vector<std::string>{"s1", "s2 (S)", "s3", "s4"}),
              Texts(Logic::CList{Logic::FormatPrimitiveRows(a, L::kSinglePoint)}));
    EXPECT_EQ("c1 (RM12)", Logic::FormatPrimitiveRows(a, L::kCurve).at(0).text);
    EXPECT_EQ("p1 (5x7)", Logic::FormatPrimitiveRows(a, L::kPatch).at(0).text);
    // A flexible patch row has no density, and without flags it has no brackets either.
    EXPECT_EQ("f1", Logic::FormatPrimitiveRows(a, L::kFlexiblePatch).at(0).text);
    EXPECT_EQ("Dim 2", Logic::FormatPrimitiveRows(a, L::kDimension).at(1).text);
    EXPECT_EQ("Transverse/axial", Logic::FormatPrimitiveRows(a, L::kBasePlane).at(0).text);
}

TEST_F(EditPrimitivesDialogLogicTest, EachKindEnablesItsControls)
{
    using C = Logic;
    struct Case
    {
        int kind;
        std::set<int> enabled;
    };
    // Single points, curves and patches share these controls. Flexible patches lack the annotation
    // and the swap, so their set is written out in full below.
    const std::set<int> common = {C::kMoveUp,    C::kMoveDown, C::kDelete,          C::kAnnotation,
                                  C::kReference, C::kMissing,  C::kMissingSymmetry, C::kSwap};
    // Both sets start as copies of the common one. A curve adds flip and one density; a patch adds
    // flip, both rotations and both densities.
    std::set<int> curve = common, patch = common;
    curve.insert({C::kFlip, C::kDensityU});
    patch.insert({C::kFlip, C::kRotateLeft, C::kRotateRight, C::kDensityU, C::kDensityV});
    const Case cases[] = {
        {L::kSinglePoint, common},
        {L::kCurve, curve},
        {L::kPatch, patch},
        {L::kFlexiblePatch,
         {C::kMoveUp, C::kMoveDown, C::kDelete, C::kReference, C::kMissing, C::kMissingSymmetry}},
        {L::kDimension,
         {C::kMoveUp, C::kMoveDown, C::kDelete, C::kDistance, C::kUnitCm, C::kUnitM, C::kUnitIn, C::kUnitFt,
          C::kSwap}},
        {L::kBasePlane, {C::kFlip, C::kRotateLeft, C::kRotateRight, C::kSwap}}};
    // All the ids are checked for every kind, so a control that is enabled without being expected
    // fails as well as one that is missing.
    const int all[] = {C::kMoveUp,          C::kMoveDown, C::kDelete,     C::kFlip,      C::kRotateLeft,
                       C::kRotateRight,     C::kDistance, C::kAnnotation, C::kReference, C::kMissing,
                       C::kMissingSymmetry, C::kDensityU, C::kDensityV,   C::kSwap,      C::kUnitCm,
                       C::kUnitM,           C::kUnitIn,   C::kUnitFt};
    for (const Case& c : cases)
    {
        ChooseKind(c.kind);
        for (int id : all)
            EXPECT_EQ(c.enabled.count(id) > 0, logic.IsEnabled(id)) << "kind " << c.kind << " control " << id;
    }
    // The base plane's row highlights it in the current pane; another kind switches it off again.
    ChooseKind(L::kBasePlane);
    EXPECT_EQ(1u, logic.GetPrimitiveList().rows.size());
    EXPECT_TRUE(paneA.basePlane);
    ChooseKind(L::kCurve);
    EXPECT_FALSE(paneA.basePlane);
}

TEST_F(EditPrimitivesDialogLogicTest, TypedDensityIsClampedAndTheRowFollows)
{
    ChooseKind(L::kCurve);
    EXPECT_EQ(std::to_string(a.GetCurve(0).GetSemiLandmarkCount()), logic.GetDensityUText());
    // A count below 3 is raised to 3. The second text is empty because a curve has a single
    // density.
    logic.ChangeDensity("2", "");
    EXPECT_EQ(3, a.GetCurve(0).GetSemiLandmarkCount());
    EXPECT_EQ("c1 (3)", logic.GetPrimitiveList().rows.at(0).text);
    EXPECT_EQ(0, logic.GetPrimitiveList().selection);

    ChooseKind(L::kPatch);
    // The density is changed in the set directly, so the row is selected again to bring the new
    // values into the fields.
    a.SetPatchDensity(0, 5, 7);
    logic.SelectPrimitive(0);
    EXPECT_EQ("5", logic.GetDensityUText());
    EXPECT_EQ("7", logic.GetDensityVText());
    logic.ChangeDensity("5", "9");
    EXPECT_EQ("p1 (5x9)", logic.GetPrimitiveList().rows.at(0).text);
    // Both limits at once: 1 is raised to 3 and 50 is cut to 33.
    logic.ChangeDensity("1", "50");
    EXPECT_EQ(3, a.GetPatch(0).GetDensityU());
    EXPECT_EQ(33, a.GetPatch(0).GetDensityV());
}

TEST_F(EditPrimitivesDialogLogicTest, SwapTakesTwoStepsAndCanBeDisarmed)
{
    // The point indices tell which single point is which, because the labels go by position and
    // look the same after a swap.
    const int first = a.GetSinglePoint(0).GetPointIndex();
    const int fourth = a.GetSinglePoint(3).GetPointIndex();
    logic.SelectPrimitive(0);
    // The first press only arms the swap with s1; the next row chosen completes it, and the button
    // text shows the state in between.
    logic.Swap();
    EXPECT_EQ("Swaping", logic.GetSwapText());
    logic.SelectPrimitive(3);
    EXPECT_EQ(fourth, a.GetSinglePoint(0).GetPointIndex());
    EXPECT_EQ(first, a.GetSinglePoint(3).GetPointIndex());
    EXPECT_EQ("Swap", logic.GetSwapText());
    EXPECT_FALSE(logic.IsSwapping());
    EXPECT_EQ(1, paneA.primitivesChanged);
    // The selection stays on the row clicked last, which now holds the single point that was s1.
    EXPECT_EQ(3, logic.GetPrimitiveList().selection);
    EXPECT_EQ(3, paneA.singlePoint);

    // Pressing twice arms and disarms, so choosing another row afterwards is a plain selection and
    // the view is not told of a change.
    logic.Swap();
    logic.Swap();
    EXPECT_EQ("Swap", logic.GetSwapText());
    logic.SelectPrimitive(1);
    EXPECT_EQ(fourth, a.GetSinglePoint(0).GetPointIndex());
    EXPECT_EQ(1, paneA.primitivesChanged);
}

TEST_F(EditPrimitivesDialogLogicTest, ReorderingStopsAtTheEndsAndTheSelectionFollows)
{
    const int first = a.GetSinglePoint(0).GetPointIndex();
    logic.SelectPrimitive(0);
    // The first row cannot go up: the order stays, and no change is reported because nothing
    // changed.
    logic.MoveUp();
    EXPECT_EQ(first, a.GetSinglePoint(0).GetPointIndex());
    EXPECT_EQ(0, paneA.primitivesChanged);
    logic.MoveDown();
    EXPECT_EQ(first, a.GetSinglePoint(1).GetPointIndex());
    // The selection moves along with the primitive, so pressing the button again would move the
    // same one further.
    EXPECT_EQ(1, logic.GetPrimitiveList().selection);
    EXPECT_EQ(1, paneA.primitivesChanged);
    logic.SelectPrimitive(3);
    logic.MoveDown();
    EXPECT_EQ(1, paneA.primitivesChanged);
}

TEST_F(EditPrimitivesDialogLogicTest, DeleteTellsTheViewAndSelectsTheRowAtTheSamePlace)
{
    // The view's reaction to a change is to refresh the dialog, so the lists are rebuilt in the
    // middle of Delete, as happens with a real view.
    paneA.onLandmarksChanged = [&]() { logic.UpdateModelList(); };
    logic.SelectPrimitive(3);
    logic.Delete();
    EXPECT_EQ(1, paneA.landmarksChanged);
    EXPECT_EQ((std::vector<std::string>{"s1", "s2", "s3"}), Texts(logic.GetPrimitiveList()));
    // Row 3 was the last of four, so the selection falls back to row 2, the new last row.
    EXPECT_EQ(2, logic.GetPrimitiveList().selection);
    EXPECT_EQ("( 3) Single points", logic.GetKindList().rows.at(0).text);

    ChooseKind(L::kDimension);
    logic.SelectPrimitive(0);
    logic.Delete();
    EXPECT_EQ(2, paneA.landmarksChanged);
    EXPECT_EQ(1u, logic.GetPrimitiveList().rows.size());

    ChooseKind(L::kFlexiblePatch);
    // Choosing the kind has already selected its first row, so Delete needs no further selection.
    logic.Delete();
    // The deleted flexible patch keeps its slot and merely becomes incomplete, which is why index
    // 0 can still be read.
    EXPECT_FALSE(a.GetFlexiblePatch(0).IsComplete());
    EXPECT_TRUE(logic.GetPrimitiveList().rows.empty());
}

TEST_F(EditPrimitivesDialogLogicTest, DistanceShowsMeasurementAndNonNumbersReadAsZero)
{
    a.SetDimensionMeasurement(0, 12.5f, 1);
    // Choosing the kind selects the first dimension, fills the distance and unit fields and
    // highlights it in the pane.
    ChooseKind(L::kDimension);
    EXPECT_EQ("12.500000", logic.GetDistanceText());
    EXPECT_EQ(1, logic.GetUnits());
    EXPECT_EQ(std::vector<int>{0}, paneA.dimensions);

    // Showing the unmeasured dimension leaves the data as they were.
    const int revision = a.GetRevision();
    a.ClearModified();
    logic.SelectPrimitive(1);
    EXPECT_EQ("", logic.GetDistanceText());
    EXPECT_EQ(revision, a.GetRevision());
    EXPECT_FALSE(a.IsModified());
    EXPECT_FLOAT_EQ(12.5f, a.GetDimension(0).GetLength());

    // The inch button stands for unit 3, the value the set then stores with the length.
    logic.ChangeDistance("3", Logic::UnitsOfButton(Logic::kUnitIn));
    EXPECT_FLOAT_EQ(3.0f, a.GetDimension(1).GetLength());
    EXPECT_EQ(3, a.GetDimension(1).GetUnits());
    // Text that is no number reads as zero, and a length of zero removes the measurement.
    logic.ChangeDistance("abc", 3);
    EXPECT_FALSE(a.GetDimension(1).HasMeasurement());
}

TEST_F(EditPrimitivesDialogLogicTest, FieldsApplyOnlyWhenTheUserChangesThem)
{
    a.SetSinglePointName(1, "nasion");
    // Setting the name modified the set, so the flag is cleared before the dialog starts moving
    // between rows and kinds.
    a.ClearModified();
    const int revision = a.GetRevision();
    logic.SelectPrimitive(1);
    EXPECT_EQ("nasion", logic.GetAnnotationText());
    ChooseKind(L::kCurve);
    ChooseKind(L::kPatch);
    EXPECT_FALSE(a.IsModified());
    EXPECT_EQ(revision, a.GetRevision());

    ChooseKind(L::kSinglePoint);
    logic.SelectPrimitive(2);
    logic.ChangeAnnotation("bregma");
    EXPECT_EQ("bregma", a.GetSinglePoint(2).GetName());
    // Each of these edits rebuilds the row text, and the selection must remain on s3 so that the
    // second flag lands on the same primitive as the first.
    logic.SetAutoApplyReference(true);
    logic.SetMissing(true);
    EXPECT_EQ("s3 (RM)", logic.GetPrimitiveList().rows.at(2).text);
    EXPECT_EQ(2, logic.GetPrimitiveList().selection);
}

TEST_F(EditPrimitivesDialogLogicTest, FlipAndRotateTellTheViewWithoutRefreshing)
{
    ChooseKind(L::kPatch);
    // The copy of the grid is taken before the edits and later shows whether they were undone
    // exactly.
    const CPatch::CIndexGrid before = a.GetPatch(0).GetPointIndices();
    logic.Flip();
    logic.RotateRight();
    EXPECT_NE(before, a.GetPatch(0).GetPointIndices());
    EXPECT_EQ(2, paneA.primitivesChanged);
    // The two steps are undone in reverse order, since a flip and a rotation do not commute.
    logic.RotateLeft();
    logic.Flip();
    EXPECT_EQ(before, a.GetPatch(0).GetPointIndices());
    ChooseKind(L::kCurve);
    logic.Flip();
    // The curve ran through points 4, 5 and 6, so once flipped it starts at 6.
    EXPECT_EQ(6, a.GetCurve(0).GetPointIndex(0));
}
