/*
 * Checks how edits to a landmark set keep its point indices, primitive slots, correspondence
 * pairs, atlas pairs and change flags consistent. Points are stored in one list and primitives
 * refer to them by index, so erasing a point shifts the higher indices and the references must
 * follow. Primitives live in slots that are emptied rather than removed, which keeps the other
 * slot numbers stable. The larger tests run a table of edits, each on a freshly built set, and
 * compare the result with values written out by hand. Several tests clear the flags and note the
 * revision just before the edit, so that what they read afterwards comes from that edit alone.
 */
#include "LandmarkTestSupport.h"

#include <functional>

using namespace LandmarkTest;

namespace
{
// Ten points (x = original index); single points on 1 and 6; curves (2, 5, 7) and (7, 8, 9); a dimension
// (3, 7); the base plane (0, 4, 5, 7); the atlas pairs placed (0 -> own 5) and floating (1 -> own 8); an
// active correspondence pairing single points 0 and 1 and curves 0 and 1 with themselves.
CLandmarkData Sample()
{
    CLandmarkData set = SetWithPoints(10);
    set.SetModelName("a.ply");
    set.AddSinglePoint(1);
    set.AddSinglePoint(6);
    set.AddCurve(2, 5, 7);
    set.AddCurve(7, 8, 9);
    set.AddDimension(3, 7);
    const int corners[4] = {0, 4, 5, 7};
    // Corners 2 and 3 share points 5 and 7 with the curves, so an edit to one of these points has
    // to update several kinds of reference at once.
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(set.SetBasePlanePoint(k, corners[k]));
    set.GetAtlasLink().SetAtlas(SetWithPoints(2), 1.0f);
    set.GetAtlasLink().GetPlacedPairs().push_back({0, 5});
    set.GetAtlasLink().GetFloatingPairs().push_back({1, 8});
    // This must come before the pair setters: it makes a correspondence active, and a new set has
    // none for GetActiveCorrespondence to return.
    set.SelectCorrespondence("b.ply");
    COneWayCurveCorrespondence* c = set.GetActiveCorrespondence();
    c->SetSinglePointPair(0, 0);
    c->SetSinglePointPair(1, 1);
    c->SetCurvePair(0, 0, false);
    c->SetCurvePair(1, 1, false);
    return set;
}

// Takes the set's own side of each atlas pair, in list order, so that a dropped pair shows as a
// shorter list and a renumbered one as a changed index.
std::vector<int> OwnPoints(const std::vector<CLandmarkAtlasLink::CAtlasPair>& pairs)
{
    std::vector<int> own;
    for (const auto& pair : pairs)
        own.push_back(pair.ownPoint);
    return own;
}

// Lists this set's side of the active correspondence's curve pairs. The values are curve slots,
// not point indices, so renumbering points leaves them alone and only dropped pairs change the
// list. The set must have an active correspondence, since the pointer is used directly.
std::vector<int> CurvePairAs(const CLandmarkData& set)
{
    std::vector<int> as;
    const COneWayCurveCorrespondence* c = set.GetActiveCorrespondence();
    for (int i = 0; i < c->GetNumberOfCurvePairs(); ++i)
        as.push_back(c->GetCurvePair(i).a);
    return as;
}

// Does the same for the single point pairs, with the same precondition.
std::vector<int> SinglePairAs(const CLandmarkData& set)
{
    std::vector<int> as;
    const COneWayCurveCorrespondence* c = set.GetActiveCorrespondence();
    for (int i = 0; i < c->GetNumberOfSinglePointPairs(); ++i)
        as.push_back(c->GetSinglePointPair(i).a);
    return as;
}

using V = std::vector<int>;

// One edit on a fresh Sample and the full state expected after it. Apart from xs and the two pair
// lists, the values are point indices after renumbering, with -1 for an unset reference. Example:
// DeletePoint(5) empties curve 0 and also erases point 2, which nothing else uses, so old point 7
// becomes index 5 in curve 1, the dimension and the base plane.
struct PointEditCase
{
    const char* name;
    std::function<void(CLandmarkData&)> edit;
    std::vector<float> xs; // remaining points by their original index
    V singles;
    V curve0;
    V curve1;
    V dimension;
    V basePlane;
    V placed;
    V floating;
    // Slots of the set that are still paired. A pair goes when its primitive is emptied by a
    // delete, but stays when a merge or split only redirects the indices.
    V singlePairs;
    V curvePairs;
};

// Renumbering after point edits, written out by hand.
const PointEditCase kPointEdits[] = {
    {"DeletePoint empties the curve and erases its orphans",
     [](CLandmarkData& s) { s.DeletePoint(5); },
     {0, 1, 3, 4, 6, 7, 8, 9}, V{1, 4}, V{-1, -1, -1}, V{5, 6, 7}, V{2, 5}, V{0, 3, -1, 5}, V{}, V{6},
     V{0, 1}, V{1}},
    {"DeletePoints deletes highest first and renumbers the rest",
     [](CLandmarkData& s) {
         // Deleting 6 first leaves index 2 valid; the other way round, 6 would by then name old
         // point 7. Deleting 2 empties curve 0 and orphans point 5, because a base plane corner or
         // an atlas pair does not keep a point alive. Points 2, 5 and 6 go, so old 7 ends up at
         // index 4.
         std::vector<int> points = {6, 2};
         s.DeletePoints(points);
         EXPECT_TRUE(points.empty());
     },
     {0, 1, 3, 4, 7, 8, 9}, V{1, -1}, V{-1, -1, -1}, V{4, 5, 6}, V{2, 4}, V{0, 3, -1, 4}, V{}, V{5},
     V{0}, V{1}},
    {"DeletePoints of the same point twice deletes it once",
     [](CLandmarkData& s) {
         // After the first deletion index 6 names old point 7, which both curves use. Handling the
         // second entry as well would therefore destroy them, while the expected curves are still
         // complete.
         std::vector<int> points = {6, 6};
         s.DeletePoints(points);
     },
     {0, 1, 2, 3, 4, 5, 7, 8, 9}, V{1, -1}, V{2, 5, 6}, V{6, 7, 8}, V{3, 6}, V{0, 4, 5, 6}, V{5}, V{7},
     V{0}, V{0, 1}},
    {"MergePoints keeps the first entry, not the lowest",
     [](CLandmarkData& s) { s.MergePoints({7, 3}); },
     {0, 1, 2, 4, 5, 6, 7, 8, 9}, V{1, 5}, V{2, 4, 6}, V{6, 7, 8}, V{6, 6}, V{0, 3, 4, 6}, V{4}, V{7},
     V{0, 1}, V{0, 1}},
    {"MergePoints redirects the base plane without doubling a corner",
     [](CLandmarkData& s) { s.MergePoints({4, 5}); },
     {0, 1, 2, 3, 4, 6, 7, 8, 9}, V{1, 5}, V{2, 4, 6}, V{6, 7, 8}, V{3, 6}, V{0, 4, -1, 6}, V{4}, V{7},
     V{0, 1}, V{0, 1}},
    {"MergePoints ignores the survivor listed twice",
     [](CLandmarkData& s) { s.MergePoints({9, 9, 8}); },
     {0, 1, 2, 3, 4, 5, 6, 7, 9}, V{1, 6}, V{2, 5, 7}, V{7, 8, 8}, V{3, 7}, V{0, 4, 5, 7}, V{5}, V{8},
     V{0, 1}, V{0, 1}},
    {"SplitPoints gives every user, base plane included, a copy",
     [](CLandmarkData& s) {
         // Point 7 has four users. Their copies are appended in the order curve 0, curve 1,
         // dimension, base plane, at 10 to 13, and the original is then erased, which shifts them
         // to 9 to 12.
         std::vector<std::string> refusals;
         s.SplitPoints({7}, refusals);
         EXPECT_TRUE(refusals.empty());
     },
     {0, 1, 2, 3, 4, 5, 6, 8, 9, 7, 7, 7, 7}, V{1, 6}, V{2, 5, 9}, V{10, 7, 8}, V{3, 11}, V{0, 4, 5, 12}, V{5},
     V{7}, V{0, 1}, V{0, 1}},
    {"SplitPoints refuses a floating point and splits the others",
     [](CLandmarkData& s) {
         // Own point 8 is in a floating atlas pair, so it is refused under the number it had
         // before the edit. Point 6 is still split: its one user, single point 1, moves to a copy
         // at the end, and the erased original turns 8 into 7.
         std::vector<std::string> refusals;
         s.SplitPoints({8, 6}, refusals);
         EXPECT_EQ(std::vector<std::string>{"You cannot split landmark #8 because it is still floating.  Set it "
                                            "first."},
                   refusals);
     },
     {0, 1, 2, 3, 4, 5, 7, 8, 9, 6}, V{1, 9}, V{2, 5, 6}, V{6, 7, 8}, V{3, 6}, V{0, 4, 5, 6}, V{5}, V{7},
     V{0, 1}, V{0, 1}},
    {"ErasePoints erases each listed point once, highest first, and unsets what named it",
     [](CLandmarkData& s) {
         // Unlike DeletePoint, this only unsets the references to an erased point: curve 0 becomes
         // (-1, -1, 5) and keeps its third point, its slot and its pair. Old point 7 lands at 5
         // because two lower points went, not three.
         std::vector<int> points = {5, 2, 5};
         s.ErasePoints(points);
         // The caller's list comes back sorted in ascending order with the duplicate still in it,
         // whereas DeletePoints hands it back empty.
         EXPECT_EQ((V{2, 5, 5}), points);
     },
     {0, 1, 3, 4, 6, 7, 8, 9}, V{1, 4}, V{-1, -1, 5}, V{5, 6, 7}, V{2, 5}, V{0, 3, -1, 5}, V{}, V{6},
     V{0, 1}, V{0, 1}},
    {"ErasePoints skips indices that name no point",
     [](CLandmarkData& s) {
         // With ten points the valid indices are 0 to 9, so 10 is the first one past the end.
         std::vector<int> points = {-1, 10, 42};
         s.ErasePoints(points);
     },
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, V{1, 6}, V{2, 5, 7}, V{7, 8, 9}, V{3, 7}, V{0, 4, 5, 7}, V{5}, V{8},
     V{0, 1}, V{0, 1}},
    {"DeleteCurve erases its orphans and drops atlas pairs on them",
     [](CLandmarkData& s) { s.DeleteCurve(1); },
     {0, 1, 2, 3, 4, 5, 6, 7}, V{1, 6}, V{2, 5, 7}, V{-1, -1, -1}, V{3, 7}, V{0, 4, 5, 7}, V{5}, V{}, V{0, 1},
     V{0}},
    {"DeleteSinglePoint of an empty slot erases nothing",
     [](CLandmarkData& s) {
         s.DeleteSinglePoint(0);
         // The first call erased point 1 and moved single point 1 from point 6 to 5. The slot is
         // still there but empty, so the repeat has no point to give up and changes no index.
         s.DeleteSinglePoint(0);
     },
     {0, 2, 3, 4, 5, 6, 7, 8, 9}, V{-1, 5}, V{1, 4, 6}, V{6, 7, 8}, V{2, 6}, V{0, 3, 4, 6}, V{4}, V{7}, V{1},
     V{0, 1}},
    {"DeleteDimension keeps points other primitives use",
     [](CLandmarkData& s) { s.DeleteDimension(0); },
     {0, 1, 2, 4, 5, 6, 7, 8, 9}, V{1, 5}, V{2, 4, 6}, V{6, 7, 8}, V{-1, -1}, V{0, 3, 4, 6}, V{4}, V{7},
     V{0, 1}, V{0, 1}},
};
} // namespace

// Compares every kind of reference after every edit, not just the ones the edit aims at, so a list
// that was left out of the renumbering shows up in whichever row shifts it.
TEST(CLandmarkDataEditingTest, PointEditsRenumberEveryReference)
{
    for (const PointEditCase& c : kPointEdits)
    {
        SCOPED_TRACE(c.name);
        CLandmarkData set = Sample();
        c.edit(set);
        EXPECT_LANDMARKS_VALID(set);
        EXPECT_EQ(c.xs, PointXs(set));
        // Slots survive a deletion, so both can be read by their old numbers in each row; an
        // emptied one answers -1.
        EXPECT_EQ(c.singles, (V{set.GetSinglePoint(0).GetPointIndex(), set.GetSinglePoint(1).GetPointIndex()}));
        EXPECT_EQ(c.curve0, IndicesOf(set.GetCurve(0)));
        EXPECT_EQ(c.curve1, IndicesOf(set.GetCurve(1)));
        EXPECT_EQ(c.dimension, IndicesOf(set.GetDimension(0)));
        EXPECT_EQ(c.basePlane, IndicesOf(set.GetBasePlane()));
        EXPECT_EQ(c.placed, OwnPoints(set.GetAtlasLink().GetPlacedPairs()));
        EXPECT_EQ(c.floating, OwnPoints(set.GetAtlasLink().GetFloatingPairs()));
        EXPECT_EQ(c.singlePairs, SinglePairAs(set));
        EXPECT_EQ(c.curvePairs, CurvePairAs(set));
    }
}

TEST(CLandmarkDataEditingTest, DeletingSetsTheBookkeeping)
{
    CLandmarkData set = Sample();
    set.ClearModified();
    // Together with ClearModified this leaves the modified and structure flags down, so that the
    // checks below see only what the next call raises.
    set.CollectUnsetFlexiblePoints();
    const int revision = set.GetRevision();
    std::vector<int> orphans;
    // The count is the first index past the end. ClearCurve finds nothing to clear and collects no
    // orphans, yet still raises the revision and both flags.
    set.ClearCurve(set.GetNumberOfCurves(), orphans);
    EXPECT_TRUE(orphans.empty());
    EXPECT_EQ(revision + 1, set.GetRevision()) << "an index out of range still counts as an edit";
    EXPECT_TRUE(set.IsModified());
    EXPECT_TRUE(set.IsStructureChanged());

    set.ClearModified();
    set.CollectUnsetFlexiblePoints();
    std::vector<int> none;
    set.ClearPoint(10, none);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(set.IsModified()) << "ClearPoint ignores an index out of range";

    // Lands at index 10, after the sample's ten points, and no primitive refers to it.
    const int unused = set.FindOrAddPoint(MakePoint(50, 0, 0), -1.0f);
    set.ClearPoint(unused, none);
    EXPECT_EQ(V{unused}, none) << "a point no primitive uses is collected alone";
    EXPECT_EQ(11, set.GetNumberOfPoints()) << "ClearPoint erases nothing";
}

// An Add fills the lowest empty slot before it extends the list, so slot numbers held elsewhere
// stay valid. Single points are first checked for one already on the same point; curves and
// dimensions are not.
TEST(CLandmarkDataEditingTest, AddReusesTheFirstEmptySlot)
{
    CLandmarkData set = SetWithPoints(5);
    set.AddSinglePoint(0);
    set.AddSinglePoint(1);
    set.AddSinglePoint(2);
    std::vector<int> orphans;
    // Empties slot 1 but leaves point 1 in the set, so the point indices used below do not shift
    // yet.
    set.ClearSinglePoint(1, orphans);
    const int revision = set.GetRevision();
    // The match on point 2 wins over the free slot 1, and because nothing was added the revision
    // stays put.
    EXPECT_EQ(2, set.AddSinglePoint(2)) << "the single point already on point 2";
    EXPECT_EQ(revision, set.GetRevision());
    EXPECT_EQ(1, set.AddSinglePoint(4));
    EXPECT_EQ(3, set.GetNumberOfSinglePoints());

    set.AddCurve(0, 1, 2);
    set.AddCurve(2, 3, 4);
    // This also erases point 1, which no other primitive uses any more, so curve 1 changes from
    // (2, 3, 4) to (1, 2, 3).
    set.DeleteCurve(0);
    // These are now exactly the points of curve 1, yet the curve goes into empty slot 0 instead of
    // being matched with slot 1.
    EXPECT_EQ(0, set.AddCurve(1, 2, 3));
    EXPECT_EQ(0, set.AddDimension(0, 1));
    EXPECT_EQ(1, set.AddDimension(0, 1));
    EXPECT_LANDMARKS_VALID(set);
}

TEST(CLandmarkDataEditingTest, AddFlexiblePatchFillsTheGridFromNinePoints)
{
    CLandmarkData set;
    CPatch::CIndexGrid nine;
    // Point k is placed at x = k / 3 and y = k % 3 in whole numbers, so its position tells which
    // grid cell it must end up in.
    for (int k = 0; k < 9; ++k)
        nine[static_cast<std::size_t>(k)] = set.FindOrAddPoint(MakePoint(float(k / 3), float(k % 3), 0), -1.0f);
    // The bad index has to be found before any point is created, or the count checked next would
    // have grown.
    EXPECT_EQ(-1, set.AddFlexiblePatch({0, 1, 2, 3, 4, 5, 6, 7, 99})) << "an index naming no point";
    EXPECT_EQ(9, set.GetNumberOfPoints());

    ASSERT_EQ(0, set.AddFlexiblePatch(nine));
    EXPECT_LANDMARKS_VALID(set);
    const CFlexiblePatch& patch = set.GetFlexiblePatch(0);
    ASSERT_EQ(15, patch.GetRows());
    EXPECT_TRUE(patch.IsComplete());
    // The grid has 15 x 15 = 225 cells. Nine reuse the given points and the other 216 get new
    // ones.
    EXPECT_EQ(9 + 216, set.GetNumberOfPoints());
    int setCells = 0;
    for (int row = 0; row < 15; ++row)
    {
        for (int column = 0; column < 15; ++column)
        {
            // Each cell has a point, but only the nine given ones count as set; the filled-in
            // cells stay unset.
            setCells += patch.IsCellSet(row, column) ? 1 : 0;
            const CLandmarkPoint& point = set.GetPoint(patch.GetPointIndex(row, column));
            EXPECT_NEAR(0.0f, point.position.z, 1e-6f);
            // Cell (row, column) lies at x = 2 column / 14 and y = 2 row / 14 on this flat patch.
            EXPECT_NEAR(2.0f * column / 14, point.position.x, 1e-5f);
            EXPECT_NEAR(2.0f * row / 14, point.position.y, 1e-5f);
        }
    }
    EXPECT_EQ(9, setCells);
    // The given points lie 7 cells apart, at rows and columns 0, 7 and 14. Index 4 has row 1 and
    // column 1, hence (7, 7).
    EXPECT_EQ(nine[4], patch.GetPointIndex(7, 7));
    EXPECT_EQ(nine[3], patch.GetPointIndex(0, 7)) << "index k goes to row (k mod 3), column (k div 3)";
}

// A move exchanges a slot with its neighbour. Both slots then hold another primitive, so the pairs
// of both are dropped, while pairs of other kinds stay. A refused move must leave everything as it
// was.
TEST(CLandmarkDataEditingTest, MovesAndSwapsExchangeSlotsAndDropTheirPairs)
{
    struct Case
    {
        const char* name;
        std::function<bool(CLandmarkData&)> edit;
        // The expected return value, and also the expected structure flag: only an exchange that
        // took place may raise it.
        bool done;
        V curve0;
        V singles;
        V singlePairs;
        V curvePairs;
    };
    const Case cases[] = {
        {"curve up", [](CLandmarkData& s) { return s.MoveCurve(1, true); }, true, V{7, 8, 9}, V{1, 6}, V{0, 1}, V{}},
        {"curve down", [](CLandmarkData& s) { return s.MoveCurve(0, false); }, true, V{7, 8, 9}, V{1, 6}, V{0, 1},
         V{}},
        {"first curve up", [](CLandmarkData& s) { return s.MoveCurve(0, true); }, false, V{2, 5, 7}, V{1, 6},
         V{0, 1}, V{0, 1}},
        {"last curve down", [](CLandmarkData& s) { return s.MoveCurve(1, false); }, false, V{2, 5, 7}, V{1, 6},
         V{0, 1}, V{0, 1}},
        {"curve beyond the list down", [](CLandmarkData& s) { return s.MoveCurve(5, false); }, false, V{2, 5, 7},
         V{1, 6}, V{0, 1}, V{0, 1}},
        {"curve below the list down", [](CLandmarkData& s) { return s.MoveCurve(-1, false); }, false, V{2, 5, 7},
         V{1, 6}, V{0, 1}, V{0, 1}},
        {"curve beyond the list up", [](CLandmarkData& s) { return s.MoveCurve(3, true); }, false, V{2, 5, 7},
         V{1, 6}, V{0, 1}, V{0, 1}},
        {"single point up", [](CLandmarkData& s) { return s.MoveSinglePoint(1, true); }, true, V{2, 5, 7}, V{6, 1},
         V{}, V{0, 1}},
        {"only dimension down", [](CLandmarkData& s) { return s.MoveDimension(0, false); }, false, V{2, 5, 7},
         V{1, 6}, V{0, 1}, V{0, 1}},
        {"swap curves", [](CLandmarkData& s) { return s.SwapCurves(1, 0); }, true, V{7, 8, 9}, V{1, 6}, V{0, 1}, V{}},
        {"swap a curve with itself", [](CLandmarkData& s) { return s.SwapCurves(1, 1); }, false, V{2, 5, 7},
         V{1, 6}, V{0, 1}, V{0, 1}},
        {"swap with the count", [](CLandmarkData& s) { return s.SwapSinglePoints(0, 2); }, false, V{2, 5, 7},
         V{1, 6}, V{0, 1}, V{0, 1}},
        {"swap single points", [](CLandmarkData& s) { return s.SwapSinglePoints(0, 1); }, true, V{2, 5, 7},
         V{6, 1}, V{}, V{0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLandmarkData set = Sample();
        // Only curve 0 is named, so the name shows whether the whole primitive was exchanged or
        // merely its point indices.
        set.SetCurveName(0, "first");
        set.ClearModified();
        set.CollectUnsetFlexiblePoints();
        const int revision = set.GetRevision();
        EXPECT_EQ(c.done, c.edit(set));
        EXPECT_LANDMARKS_VALID(set);
        EXPECT_EQ(c.curve0, IndicesOf(set.GetCurve(0)));
        EXPECT_EQ(c.singles, (V{set.GetSinglePoint(0).GetPointIndex(), set.GetSinglePoint(1).GetPointIndex()}));
        EXPECT_EQ(c.singlePairs, SinglePairAs(set));
        EXPECT_EQ(c.curvePairs, CurvePairAs(set));
        EXPECT_EQ(c.done, set.IsStructureChanged());
        EXPECT_EQ(revision, set.GetRevision()) << "moves and swaps keep the revision";
        // If (2, 5, 7) has left slot 0, the curve now there is the unnamed one.
        EXPECT_EQ(std::string(c.curve0 == V{2, 5, 7} ? "first" : ""), set.GetCurve(0).GetName()) << "the name moves along";
    }
}

TEST(CLandmarkDataEditingTest, MovingAFlexiblePatchDropsItsPairs)
{
    CLandmarkData set = SetWithPoints(9);
    set.AddEmptyFlexiblePatch();
    // The second call returns 0 again because the first patch has no points and its slot counts as
    // free. The real patch added next goes into slot 0 for the same reason.
    EXPECT_EQ(0, set.AddEmptyFlexiblePatch()) << "an empty patch is an empty slot";
    EXPECT_EQ(0, set.AddFlexiblePatch({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(1, set.AddFlexiblePatch({8, 7, 6, 5, 4, 3, 2, 1, 0}));
    set.SelectCorrespondence("b.ply");
    set.GetActiveCorrespondence()->SetFlexiblePatchPair(0, 3);
    set.GetActiveCorrespondence()->SetFlexiblePatchPair(1, 4);
    // Patch 1 is the last one, so it cannot move down, and a refused move keeps both pairs.
    EXPECT_FALSE(set.MoveFlexiblePatch(1, false));
    EXPECT_EQ(2, set.GetActiveCorrespondence()->GetNumberOfFlexiblePatchPairs());
    // Moving up exchanges patches 0 and 1, which invalidates the pairs of both slots.
    EXPECT_TRUE(set.MoveFlexiblePatch(1, true));
    EXPECT_EQ(0, set.GetActiveCorrespondence()->GetNumberOfFlexiblePatchPairs());
}

// Orientation edits keep the points and only permute the indices. Unlike moves they raise the
// revision, and a patch or curve loses its own pair because the stored orientation no longer fits.
TEST(CLandmarkDataEditingTest, FlipsAndRotationsReorderIndicesAndMarkTheSetModified)
{
    struct Case
    {
        const char* name;
        std::function<void(CLandmarkData&)> edit;
        V patch;
        V curve;
        V basePlane;
        bool pairsDropped;
    };
    // Read as rows of three, the flip mirrors this grid across the anti-diagonal, so 2, 4 and 6
    // keep their places. Rotating with true gives 6, 3, 0 as the first row, which is the first
    // column read upwards; false is the inverse turn.
    const V grid = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const Case cases[] = {
        {"flip patch", [](CLandmarkData& s) { s.FlipPatch(0); }, V{8, 5, 2, 7, 4, 1, 6, 3, 0}, V{2, 5, 7},
         V{4, 7, -1, 9}, true},
        {"rotate patch one way", [](CLandmarkData& s) { s.RotatePatch(0, true); }, V{6, 3, 0, 7, 4, 1, 8, 5, 2},
         V{2, 5, 7}, V{4, 7, -1, 9}, true},
        {"rotate patch the other way", [](CLandmarkData& s) { s.RotatePatch(0, false); },
         V{2, 5, 8, 1, 4, 7, 0, 3, 6}, V{2, 5, 7}, V{4, 7, -1, 9}, true},
        {"flip curve", [](CLandmarkData& s) { s.FlipCurve(0); }, grid, V{7, 5, 2}, V{4, 7, -1, 9}, true},
        {"flip base plane", [](CLandmarkData& s) { s.FlipBasePlane(); }, grid, V{2, 5, 7}, V{7, 4, 9, -1}, false},
        {"rotate base plane one way", [](CLandmarkData& s) { s.RotateBasePlane(true); }, grid, V{2, 5, 7},
         V{7, 9, 4, -1}, false},
        {"rotate base plane the other way", [](CLandmarkData& s) { s.RotateBasePlane(false); }, grid, V{2, 5, 7},
         V{-1, 4, 9, 7}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLandmarkData set = SetWithPoints(10);
        set.AddPatch({0, 1, 2, 3, 4, 5, 6, 7, 8});
        set.AddCurve(2, 5, 7);
        set.SetBasePlanePoint(0, 4);
        set.SetBasePlanePoint(1, 7);
        // Corner 2 stays unset, so the corners are (4, 7, -1, 9) and the -1 has to travel like a
        // point. The flip swaps corners 0 with 1 and 2 with 3, giving (7, 4, 9, -1).
        set.SetBasePlanePoint(3, 9);
        set.SelectCorrespondence("b.ply");
        set.GetActiveCorrespondence()->SetPatchPair(0, 0, false, 0);
        set.GetActiveCorrespondence()->SetCurvePair(0, 0, false);
        set.ClearModified();
        const int revision = set.GetRevision();
        c.edit(set);
        EXPECT_LANDMARKS_VALID(set);
        EXPECT_EQ(c.patch, IndicesOf(set.GetPatch(0)));
        EXPECT_EQ(c.curve, IndicesOf(set.GetCurve(0)));
        EXPECT_EQ(c.basePlane, IndicesOf(set.GetBasePlane()));
        EXPECT_EQ(revision + 1, set.GetRevision());
        EXPECT_TRUE(set.IsModified()) << "an orientation change must be saved";
        const COneWayCurveCorrespondence* pairs = set.GetActiveCorrespondence();
        // One patch pair and one curve pair were set. Only the pair of the edited primitive goes,
        // so the sum falls to 1, and base plane edits leave it at 2.
        EXPECT_EQ(c.pairsDropped ? 1 : 2, pairs->GetNumberOfPatchPairs() + pairs->GetNumberOfCurvePairs());
    }
}

TEST(CLandmarkDataEditingTest, OrientationOfAnIndexOutOfRangeDoesNothing)
{
    CLandmarkData set = SetWithPoints(3);
    set.AddCurve(0, 1, 2);
    set.ClearModified();
    const int revision = set.GetRevision();
    // The set has one curve and no patches, so 1 and 0 are the first invalid indices here. These
    // calls raise no revision, whereas ClearCurve does so even for an invalid index.
    set.FlipCurve(1);
    set.FlipPatch(0);
    set.RotatePatch(-1, true);
    EXPECT_EQ(revision, set.GetRevision());
    EXPECT_FALSE(set.IsModified());
}

TEST(CLandmarkDataEditingTest, BasePlanePointsStayDistinctAndValid)
{
    CLandmarkData set = SetWithPoints(3);
    EXPECT_TRUE(set.SetBasePlanePoint(0, 2));
    EXPECT_FALSE(set.SetBasePlanePoint(1, 2)) << "a point is a corner once";
    EXPECT_FALSE(set.SetBasePlanePoint(1, 3)) << "no such point";
    EXPECT_FALSE(set.SetBasePlanePoint(4, 0)) << "no such corner";
    // The corner already holds point 2. The check for duplicates must skip the corner being set,
    // or this repeat would be refused.
    EXPECT_TRUE(set.SetBasePlanePoint(0, 2));
    // Here -1 is a valid value that unsets the corner, unlike other indices that name no point.
    EXPECT_TRUE(set.SetBasePlanePoint(0, -1));
    EXPECT_EQ((V{-1, -1, -1, -1}), IndicesOf(set.GetBasePlane()));
}

TEST(CLandmarkDataEditingTest, GettersOutOfRangeAnswerASharedEmptyPrimitive)
{
    const CLandmarkData set = Sample();
    // Comparing addresses shows that indices on either side of the range answer with the same
    // object, so callers may read the result without checking the index first.
    EXPECT_EQ(&set.GetSinglePoint(-1), &set.GetSinglePoint(set.GetNumberOfSinglePoints()));
    EXPECT_FALSE(set.GetSinglePoint(-1).IsComplete());
    EXPECT_EQ(&set.GetCurve(-1), &set.GetCurve(2));
    EXPECT_FALSE(set.GetCurve(2).IsComplete());
    // The empty curve still reports a count of 10 semi-landmarks, so completeness has to be asked
    // through IsComplete and not read from this count.
    EXPECT_EQ(10, set.GetCurve(2).GetSemiLandmarkCount());
    EXPECT_FALSE(set.GetPatch(0).IsComplete());
    EXPECT_EQ(&set.GetFlexiblePatch(-5), &set.GetFlexiblePatch(0));
    EXPECT_FALSE(set.GetFlexiblePatch(0).IsComplete());
    EXPECT_EQ(&set.GetDimension(1), &set.GetDimension(-1));
    EXPECT_FALSE(set.GetDimension(1).IsComplete());
    EXPECT_EQ(nullptr, set.GetCorrespondence(-1));
    EXPECT_EQ(nullptr, set.GetCorrespondence(1));
    Toolbox::CRay<float> a, b, c;
    EXPECT_FALSE(set.GetCurvePoints(-1, a, b, c));
}

TEST(CLandmarkDataEditingTest, DeleteSelectedKeepsPointsOfRemainingPrimitives)
{
    CLandmarkData set = SetWithPoints(6);
    set.AddCurve(0, 1, 2);
    set.AddSinglePoint(3);
    set.AddSinglePoint(4);
    // The point record is changed in a copy and takes effect only once SetPointRecord writes it
    // back.
    CLandmarkPoint selected = set.GetPoint(1);
    selected.selected = true;
    set.SetPointRecord(1, selected);
    selected = set.GetPoint(4);
    selected.selected = true;
    set.SetPointRecord(4, selected);
    // Slot 1 sits on point 4. Point 1 is selected too, but the curve that uses it is not.
    set.SelectSinglePoint(1);
    set.DeleteSelected();
    EXPECT_LANDMARKS_VALID(set);
    EXPECT_TRUE(set.GetCurve(0).IsComplete()) << "the curve was not selected";
    EXPECT_FALSE(set.GetSinglePoint(1).IsComplete());
    // Only point 4 goes. Point 5 is used by no primitive but was not selected, so it stays as
    // well.
    EXPECT_EQ((std::vector<float>{0, 1, 2, 3, 5}), PointXs(set));
    EXPECT_FALSE(set.GetPoint(1).selected) << "a point a remaining primitive uses loses its selection";
}

TEST(CLandmarkDataEditingTest, MissingFlagsAreRefusedWhileAnotherPrimitiveNeedsThePoint)
{
    CLandmarkData set = SetWithPoints(4);
    set.AddCurve(0, 1, 2);
    set.AddSinglePoint(0);
    const int revision = set.GetRevision();
    // The call succeeds although point 0 is held back. Points 1 and 2 each raise the revision by
    // one, which gives the + 2 below.
    EXPECT_TRUE(set.SetCurveMissing(0, true));
    EXPECT_FALSE(set.GetPoint(0).missing) << "the single point on 0 is complete and present";
    EXPECT_TRUE(set.GetPoint(1).missing);
    EXPECT_TRUE(set.GetPoint(2).missing);
    EXPECT_EQ(revision + 2, set.GetRevision());
    EXPECT_TRUE(set.CurveHasMissingPoint(0));
    EXPECT_FALSE(set.IsSinglePointMissing(0));
    EXPECT_TRUE(set.IsSinglePointMissing(5)) << "out of range counts as incomplete";

    // This works now because curve 0, the other user of point 0, already counts as missing and no
    // longer holds the point back.
    EXPECT_TRUE(set.SetSinglePointMissing(0, true));
    EXPECT_TRUE(set.SetPointMissing(0, true, 0, CLandmarkData::kKindCurve)) << "already set";
    EXPECT_FALSE(set.SetPointMissing(7, true, 0, CLandmarkData::kKindCurve));
    EXPECT_FALSE(set.SetCurveMissing(3, true));
    // Point 3 belongs to no primitive, so nothing stands in the way, and the curve on points 0 to
    // 2 is unaffected.
    EXPECT_TRUE(set.SetPointMissingSymmetry(3, true, -1, 0));
    EXPECT_TRUE(set.GetPoint(3).missingSymmetry);
    EXPECT_FALSE(set.CurveHasMissingSymmetry(0));
}

TEST(CLandmarkDataEditingTest, MeasurementsAreKeptInOneUnit)
{
    CLandmarkData set = SetWithPoints(4);
    set.AddDimension(0, 1);
    set.AddDimension(2, 3);
    set.SetDimensionMeasurement(1, 2.0f, CDimension::kUnitsInches);
    // Setting one measurement converts the others to its unit: the 2 inches of dimension 1 become
    // 2 x 2.54 = 5.08 centimetres.
    set.SetDimensionMeasurement(0, 10.0f, CDimension::kUnitsCentimetres);
    EXPECT_FLOAT_EQ(10.0f, set.GetDimension(0).GetLength());
    EXPECT_FLOAT_EQ(5.08f, set.GetDimension(1).GetLength());
    EXPECT_EQ(CDimension::kUnitsCentimetres, set.GetDimension(1).GetUnits());
    EXPECT_EQ(CDimension::kUnitsCentimetres, set.GetDimensionUnits());
    set.SetDimensionMeasurement(0, 0.0f, CDimension::kUnitsNone);
    EXPECT_EQ(CDimension::kUnitsCentimetres, set.GetDimension(1).GetUnits()) << "clearing one keeps the others";
    // There are only dimensions 0 and 1, so this neither adds a dimension nor switches the set to
    // feet.
    set.SetDimensionMeasurement(2, 1.0f, CDimension::kUnitsFeet);
    EXPECT_EQ(2, set.GetNumberOfDimensions());
}

TEST(CLandmarkDataEditingTest, GroupsAreNumberedNamedAndAssigned)
{
    CLandmarkData set = SetWithPoints(3);
    set.AddSinglePoint(0);
    set.AddSinglePoint(1);
    set.AddCurve(0, 1, 2);
    EXPECT_EQ(1, set.AddGroup());
    EXPECT_EQ(2, set.AddGroup());
    EXPECT_EQ(3, set.AddGroup());
    EXPECT_EQ(4, set.AddGroup());
    // The lower-case name still counts as taken, so the group added below must not be called
    // "Group 1".
    set.SetGroupName(1, "group 1");
    set.DeleteGroup(3);
    EXPECT_EQ(3, set.AddGroup()) << "the smallest free id";
    EXPECT_EQ("Group 3", set.GetGroupName(3)) << "names match ignoring case";
    EXPECT_EQ("Group 4", set.GetGroupName(4));
    EXPECT_EQ("", set.GetGroupName(99));

    set.ClearModified();
    // Names here count from 1, unlike the s0 of the CheckSpecimen report, so s1 is slot 0 and c0
    // names nothing. There is no s3 and no patch, and x2 has an unknown letter; such names are
    // skipped without stopping the rest.
    set.AssignGroup({"s1", "x2", "c0", "s3", "p1"}, 3);
    EXPECT_EQ(3, set.GetSinglePoint(0).GetGroupId());
    EXPECT_EQ(-1, set.GetSinglePoint(1).GetGroupId());
    EXPECT_EQ(-1, set.GetCurve(0).GetGroupId());
    EXPECT_TRUE(set.IsModified());
    EXPECT_EQ(std::vector<std::string>{"s1"}, set.GetGroupMembers(3));
    EXPECT_EQ((std::vector<std::string>{"s2", "c1"}), set.GetUngroupedPrimitives());
    // Members must be released with the group. The smallest free id is handed out again, so a
    // stale 3 would put them into a later group.
    set.DeleteGroup(3);
    EXPECT_EQ(-1, set.GetSinglePoint(0).GetGroupId());
    EXPECT_EQ("", set.GetGroupName(3));
}

TEST(CLandmarkDataEditingTest, BookkeepingFlagsFollowTheirEdits)
{
    CLandmarkData set;
    EXPECT_EQ(0, set.GetRevision());
    EXPECT_TRUE(set.IsModified());
    EXPECT_TRUE(set.IsStructureChanged());
    EXPECT_EQ(-1, set.GetActiveCorrespondenceIndex());

    set = SetWithPoints(3);
    set.AddCurve(0, 1, 2);
    set.SelectCorrespondence("b.ply");
    set.ClearModified();
    EXPECT_FALSE(set.IsModified());
    EXPECT_FALSE(set.GetCurve(0).IsChanged());
    // The edit goes through the pointer and never passes the set, so IsModified has to ask the
    // correspondence as well.
    set.GetActiveCorrespondence()->SetCurvePair(0, 0, false);
    EXPECT_TRUE(set.IsModified()) << "the active correspondence's own flag counts";

    set.ClearModified();
    const int revision = set.GetRevision();
    // Renaming counts neither as an edit nor as a change to be saved, and a name for a curve that
    // does not exist is ignored.
    set.SetCurveName(0, "name");
    set.SetCurveName(5, "name");
    EXPECT_EQ(revision, set.GetRevision());
    EXPECT_FALSE(set.IsModified());
    // The count is limited to 41, so 100 is cut down rather than refused, and the call still
    // counts as an edit.
    set.SetCurveSemiLandmarkCount(0, 100);
    EXPECT_EQ(41, set.GetCurve(0).GetSemiLandmarkCount());
    EXPECT_EQ(revision + 1, set.GetRevision());
    EXPECT_TRUE(set.IsModified());
    set.SetPatchDensity(0, 1, 50);
    EXPECT_EQ(revision + 1, set.GetRevision()) << "no patch 0";

    // With 0.0f an identical position is still found, so the existing index comes back and no
    // point is added.
    const int found = set.FindOrAddPoint(set.GetPoint(2), 0.0f);
    EXPECT_EQ(2, found);
    EXPECT_EQ(revision + 1, set.GetRevision()) << "finding a point changes no revision";
}

TEST(CLandmarkDataEditingTest, SetPointRecordResyncsSelectionAndMarksUsers)
{
    CLandmarkData set = SetWithPoints(3);
    set.AddCurve(0, 1, 2);
    CLandmarkPoint point = set.GetPoint(1);
    point.selected = true;
    set.SetPointRecord(1, point);
    // The curve is selected before the flags are cleared, so the changed and projection flags read
    // below can only come from the second SetPointRecord.
    set.SelectCurve(0);
    set.ClearModified();
    point.selected = false;
    // Deselecting one of its points also deselects the curve. Its users are marked as changed and
    // in need of projection, although the position is the same.
    set.SetPointRecord(1, point);
    EXPECT_FALSE(set.GetCurve(0).IsSelected());
    EXPECT_TRUE(set.GetCurve(0).IsChanged());
    EXPECT_TRUE(set.GetCurve(0).NeedsProjection());
    EXPECT_TRUE(set.IsModified());
    // Index 3 is one past the last point, and writing there must leave the set valid.
    set.SetPointRecord(3, point);
    EXPECT_LANDMARKS_VALID(set);
}

TEST(CLandmarkDataEditingTest, ClearAndAssignFromKeepWhatTheyShould)
{
    CLandmarkData set = FullSet();
    // Clear drops points, correspondences and the model name but keeps groups and the atlas.
    // Without points the bounds fall back to -1 to 1 on each axis.
    set.Clear();
    EXPECT_EQ(0, set.GetNumberOfPoints());
    EXPECT_EQ(0, set.GetNumberOfCorrespondences());
    EXPECT_EQ(-1, set.GetActiveCorrespondenceIndex());
    EXPECT_EQ(1, set.GetNumberOfGroups());
    EXPECT_TRUE(set.GetAtlasLink().HasAtlas());
    EXPECT_EQ("", set.GetModelName());
    EXPECT_EQ((std::array<float, 6>{-1, 1, -1, 1, -1, 1}), set.GetBounds());

    CLandmarkData target = SetWithPoints(1);
    target.SetModelName("mine.ply");
    target.SelectCorrespondence("x.ply");
    const int revision = target.GetRevision();
    const CLandmarkData source = FullSet();
    // Takes over the primitives and points but keeps the target's own model name. The target ends
    // up with no correspondences and no atlas, even though the source has one.
    target.AssignFrom(source);
    EXPECT_EQ("mine.ply", target.GetModelName());
    EXPECT_EQ(source.GetNumberOfPoints(), target.GetNumberOfPoints());
    EXPECT_EQ(source.GetNumberOfCurves(), target.GetNumberOfCurves());
    EXPECT_EQ(0, target.GetNumberOfCorrespondences());
    EXPECT_FALSE(target.GetAtlasLink().HasAtlas());
    // The target continues its own revision count instead of taking the source's, so whatever is
    // cached by revision sees the change.
    EXPECT_EQ(revision + 1, target.GetRevision());
    EXPECT_LANDMARKS_VALID(target);
}

// Covers copy construction and assignment separately. Each source is destroyed before the copy's
// atlas is read, so a copy that merely shared the pointer would be left with a dangling one.
TEST(CLandmarkDataEditingTest, CopiesOwnTheirAtlas)
{
    auto first = std::make_unique<CLandmarkData>(FullSet());
    auto second = std::make_unique<CLandmarkData>(*first);
    ASSERT_NE(first->GetAtlas(), second->GetAtlas());
    CLandmarkData third;
    third = *second;
    first.reset();
    EXPECT_EQ(3, second->GetAtlas()->GetNumberOfPoints());
    second.reset();
    EXPECT_EQ(3, third.GetAtlas()->GetNumberOfPoints());
    EXPECT_LANDMARKS_VALID(third);
}
