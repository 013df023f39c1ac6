/*
 * Carries landmarks from an atlas to a specimen and checks where they land, on sets whose true
 * motion is known. CarryAtlasPoints fits the motion from point pairs and fills a simple point set
 * with two entries per atlas point; CarryUnpairedPrimitives then reads that set, adds the
 * primitives the specimen lacks and reports the new point pairs. Both sets must have selected
 * their correspondence to each other before the second step. SetAtlasFromCorrespondence covers the
 * same ground in one call and leaves a link that divides the points into placed and floating ones,
 * which the later tests then place.
 */
#include "LandmarkTestSupport.h"

#include "toolbox/CSimplePointSet.h"

#include <cmath>
#include <map>
#include <set>

using namespace LandmarkTest;
using Point = Toolbox::CPoint<float>;
using Vec = Toolbox::CVector<float>;
using CAtlasPair = CLandmarkAtlasLink::CAtlasPair;

namespace
{
// The fits run in single precision.
constexpr float kTolerance = 1e-3f;

// Atlas points: five spread in space (0-4) for the fits, then three more (5-7).
const Point kAtlasPoints[8] = {Point(0, 0, 0), Point(2, 0, 0), Point(0, 2, 0), Point(0, 0, 2),
                               Point(2, 2, 2), Point(1, 3, 1), Point(3, 1, 1), Point(1, 1, 3)};

// The specimen is the atlas turned a quarter about z and shifted: (x, y, z) -> (10 - y, x, z).
Point Moved(const Point& p)
{
    // A quarter turn takes (x, y) to (-y, x), and the shift adds 10 to x. Atlas point 1 at (2, 0,
    // 0) thus goes to (10, 2, 0).
    return Point(10 - p.y, p.x, p.z);
}

void ExpectNear(const Point& expected, const Point& actual, const std::string& what)
{
    // The distance is compared and not the single coordinates, so the tolerance bounds the whole
    // error; the message lists the coordinates.
    EXPECT_NEAR(0.0f, expected.Distance(actual), kTolerance)
        << what << ": expected (" << expected.x << ", " << expected.y << ", " << expected.z << "), got ("
        << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// The set holds its flexible patches as ordinary elements and hands them out read-only; the tests shape
// grids that no stream can hold (larger than 15) through this.
CFlexiblePatch& MutableFlexiblePatch(CLandmarkData& set, int i)
{
    // Changes made through this reference bypass the set's own methods, so it is meant for shaping
    // a patch before the set is put to use.
    return const_cast<CFlexiblePatch&>(set.GetFlexiblePatch(i));
}

CLandmarkData AtlasWithPoints(int count)
{
    CLandmarkData atlas;
    atlas.SetModelName("folder/atlas.ply");
    // Points are added in table order, so point i of the set is entry i of the table, and the
    // tests use the two indices interchangeably.
    for (int i = 0; i < count; ++i)
        atlas.FindOrAddPoint(MakePoint(kAtlasPoints[i].x, kAtlasPoints[i].y, kAtlasPoints[i].z), -1.0f);
    return atlas;
}

// The specimen with the first count atlas points moved.
CLandmarkData SpecimenWithPoints(int count)
{
    CLandmarkData specimen;
    specimen.SetModelName("spec.stl");
    for (int i = 0; i < count; ++i)
    {
        // Keeping the atlas order makes point i of the specimen the counterpart of atlas point i,
        // which IdentityPairs relies on.
        const Point p = Moved(kAtlasPoints[i]);
        specimen.FindOrAddPoint(MakePoint(p.x, p.y, p.z), -1.0f);
    }
    return specimen;
}

std::vector<CAtlasPair> IdentityPairs(int count)
{
    std::vector<CAtlasPair> pairs;
    for (int i = 0; i < count; ++i)
        pairs.push_back({i, i});
    return pairs;
}

// Both sets select their correspondence to each other.
void SelectEachOther(CLandmarkData& atlas, CLandmarkData& specimen)
{
    // The correspondences are chosen by model name, so both names must be set before this call.
    atlas.SelectCorrespondence(specimen.GetModelName());
    specimen.SelectCorrespondence(atlas.GetModelName());
}
} // namespace

TEST(CLandmarkDataCarryTest, AtlasPointsAreCarriedByTheFittedMotion)
{
    CLandmarkData atlas = AtlasWithPoints(8);
    const CLandmarkData specimen = SpecimenWithPoints(5);
    CSimplePointSet carried;
    // Five pairs determine the motion. Atlas points 5 to 7 have no counterpart in the specimen, so
    // their places come from the fit alone.
    ASSERT_TRUE(atlas.CarryAtlasPoints(specimen, IdentityPairs(5), 0.5f, carried));
    // Atlas point i takes entries 2i and 2i + 1, its position and the tip of its normal handle, so
    // eight points give 16 entries.
    ASSERT_EQ(16, carried.GetCount());
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        // Normals (0, 0, 1) stay upright under a turn about z.
        ExpectNear(Moved(kAtlasPoints[i]), *carried.GetPoint(2 * i), "position");
        // The handle lies along the normal at the scale passed in, here 0.5.
        ExpectNear(Moved(kAtlasPoints[i]) + Vec(0, 0, 0.5f), *carried.GetPoint(2 * i + 1), "handle");
    }
}

TEST(CLandmarkDataCarryTest, AtlasCarriedOntoItselfKeepsItsPoints)
{
    CLandmarkData atlas = AtlasWithPoints(6);
    // Point 5 is outside the five pairs used for the fit, so its record can be changed without
    // affecting the motion.
    CLandmarkPoint flat = atlas.GetPoint(5);
    flat.normal = Vec();
    flat.missingSymmetry = true;
    atlas.SetPointRecord(5, flat);
    CSimplePointSet carried;
    // With the atlas as its own target the fitted motion is the identity, so any shift in the
    // result would come from the carrying itself.
    ASSERT_TRUE(atlas.CarryAtlasPoints(atlas, IdentityPairs(5), 2.0f, carried));
    for (int i = 0; i < 5; ++i)
    {
        ExpectNear(kAtlasPoints[i], *carried.GetPoint(2 * i), "position");
        ExpectNear(kAtlasPoints[i] + Vec(0, 0, 2), *carried.GetPoint(2 * i + 1), "handle scale long");
    }
    // Entries 10 and 11 are the position and the handle of point 5, as 2 * 5 = 10.
    ExpectNear(*carried.GetPoint(10), *carried.GetPoint(11), "a zero normal gives no handle");
    EXPECT_EQ(1, carried.GetFlag(10)) << "missing symmetry travels as the second flag";
    EXPECT_EQ(1, carried.GetFlag(11));
    EXPECT_EQ(0, carried.GetFlag(0));
}

TEST(CLandmarkDataCarryTest, CarryingRefusesWhatCannotBeFitted)
{
    CLandmarkData atlas = AtlasWithPoints(8);
    const CLandmarkData specimen = SpecimenWithPoints(5);
    CSimplePointSet carried;
    // One point put in beforehand shows that a refusal leaves the output as it was, neither
    // cleared nor half filled.
    carried.AddPoint(Point(7, 7, 7), false, 0);
    struct Case
    {
        const char* name;
        const CLandmarkData* target;
        std::vector<CAtlasPair> pairs;
    };
    const CLandmarkData empty;
    // Three pairs are too few for the fit. The next two cases have five pairs, of which the last
    // points just past the end: the atlas has points 0 to 7 and the specimen 0 to 4.
    const Case cases[] = {
        {"ThreePairs", &specimen, IdentityPairs(3)},
        {"AtlasIndexOutside", &specimen, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {8, 4}}},
        {"OwnIndexOutside", &specimen, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}}},
        {"EmptyTarget", &empty, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(atlas.CarryAtlasPoints(*c.target, c.pairs, 1.0f, carried));
        ASSERT_EQ(1, carried.GetCount()) << "unchanged on failure";
    }
}

TEST(CLandmarkDataCarryTest, OnlyUnpairedPrimitivesAreCarried)
{
    CLandmarkData atlas = AtlasWithPoints(8);
    CLandmarkData specimen = SpecimenWithPoints(5);
    // Atlas single points 0, 1, 2 on atlas points 5, 6, 7; 0 and 2 are paired.
    for (int i = 0; i < 3; ++i)
    {
        atlas.AddSinglePoint(5 + i);
        specimen.AddSinglePoint(i);
    }
    SelectEachOther(atlas, specimen);
    // The pairs are recorded on the atlas side, and they leave single point 1, on atlas point 6,
    // as the one still to be carried.
    atlas.GetActiveCorrespondence()->SetSinglePointPair(0, 0);
    atlas.GetActiveCorrespondence()->SetSinglePointPair(2, 2);
    CSimplePointSet carried;
    ASSERT_TRUE(atlas.CarryAtlasPoints(specimen, IdentityPairs(5), 1.0f, carried));
    std::vector<CAtlasPair> pairs;
    // The specimen had single points 0 to 2 on its points 0 to 4, so the carried one becomes
    // single point 3 on the new point 5.
    atlas.CarryUnpairedPrimitives(specimen, carried, pairs);
    ASSERT_EQ(4, specimen.GetNumberOfSinglePoints());
    EXPECT_TRUE(specimen.GetSinglePoint(3).IsSelected());
    ASSERT_EQ(1u, pairs.size());
    EXPECT_EQ(6, pairs[0].atlasPoint);
    EXPECT_EQ(5, pairs[0].ownPoint);
    EXPECT_EQ(5, specimen.GetSinglePoint(3).GetPointIndex());
    ExpectNear(Moved(kAtlasPoints[6]), specimen.GetPoint(5).position, "carried position");
    EXPECT_TRUE(specimen.GetPoint(pairs[0].ownPoint).selected);
    int b = -1;
    // The new pair is entered in both correspondences, 1 to 3 seen from the atlas and 3 to 1 seen
    // from the specimen.
    ASSERT_TRUE(atlas.GetActiveCorrespondence()->FindB(1, b));
    EXPECT_EQ(3, b);
    ASSERT_TRUE(specimen.GetActiveCorrespondence()->FindB(3, b));
    EXPECT_EQ(1, b);
}

TEST(CLandmarkDataCarryTest, SharedAtlasPointsBecomeOneNewPoint)
{
    CLandmarkData atlas = AtlasWithPoints(8);
    CLandmarkData specimen = SpecimenWithPoints(5);
    // The two curves name six points but four different ones, as they share 5 and 7 in opposite
    // order. A carry that made a point for every mention would break the curves apart.
    atlas.AddCurve(5, 6, 7);
    atlas.AddCurve(7, 3, 5);
    SelectEachOther(atlas, specimen);
    CSimplePointSet carried;
    ASSERT_TRUE(atlas.CarryAtlasPoints(specimen, IdentityPairs(5), 1.0f, carried));
    std::vector<CAtlasPair> pairs;
    atlas.CarryUnpairedPrimitives(specimen, carried, pairs);
    ASSERT_EQ(2, specimen.GetNumberOfCurves());
    EXPECT_EQ(specimen.GetCurve(0).GetPointIndex(0), specimen.GetCurve(1).GetPointIndex(2))
        << "atlas point 5";
    EXPECT_EQ(specimen.GetCurve(0).GetPointIndex(2), specimen.GetCurve(1).GetPointIndex(0))
        << "atlas point 7";
    // Pairs sorted by atlas point, each once: 3, 5, 6, 7.
    ASSERT_EQ(4u, pairs.size());
    // Atlas point 3 is listed too, although it already served as a pair for the fit.
    const int atlasPoints[4] = {3, 5, 6, 7};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(atlasPoints[k], pairs[k].atlasPoint);
    EXPECT_TRUE(specimen.GetCurve(0).IsSelected());
    // The start value is the opposite of the expected one: a carried curve runs in the atlas's
    // direction and is paired without reversal.
    bool reversed = true;
    int b = -1;
    ASSERT_TRUE(atlas.GetActiveCorrespondence()->FindCurveB(1, b, reversed));
    EXPECT_EQ(1, b);
    EXPECT_FALSE(reversed);
}

TEST(CLandmarkDataCarryTest, MissingCarriedEntriesGiveMissingPoints)
{
    CLandmarkData atlas = AtlasWithPoints(8);
    CLandmarkData specimen = SpecimenWithPoints(5);
    atlas.AddSinglePoint(6);
    SelectEachOther(atlas, specimen);
    CSimplePointSet carried;
    ASSERT_TRUE(atlas.CarryAtlasPoints(specimen, IdentityPairs(5), 1.0f, carried));
    // Entry 13 is 2 * 6 + 1. A missing handle is enough to make the whole point missing, although
    // its position in entry 12 was carried.
    carried.SetMissing(13, true); // the handle of atlas point 6
    carried.SetFlag(12, 1);
    std::vector<CAtlasPair> pairs;
    atlas.CarryUnpairedPrimitives(specimen, carried, pairs);
    ASSERT_EQ(1u, pairs.size());
    const CLandmarkPoint& point = specimen.GetPoint(pairs[0].ownPoint);
    EXPECT_TRUE(point.missing);
    EXPECT_TRUE(point.missingSymmetry);
    // A missing point gets the default position and not the carried one, so no half-valid place is
    // left in the specimen.
    EXPECT_EQ(Point(), point.position);
}

TEST(CLandmarkDataCarryTest, CarriedFlexiblePatchTakesTheAtlasGridSize)
{
    struct Case
    {
        const char* name;
        int columns, rows;
    };
    // The two larger sizes and the small one show that the grid is sized from the atlas patch and
    // not from a fixed default.
    for (const Case& c : {Case{"Default", 15, 15}, Case{"Larger", 17, 19}, Case{"Smaller", 5, 3}})
    {
        SCOPED_TRACE(c.name);
        CLandmarkData atlas = AtlasWithPoints(8);
        CLandmarkData specimen = SpecimenWithPoints(5);
        CFlexiblePatch& source = MutableFlexiblePatch(atlas, atlas.AddEmptyFlexiblePatch());
        // SetSize takes the columns first, while SetPointIndex takes the row first; with 17 by 19
        // a mix-up would be noticed.
        source.SetSize(c.columns, c.rows);
        for (int r = 0; r < c.rows; ++r)
        {
            // The formula reaches all eight atlas points even in the smallest grid: with 5
            // columns, row 0 gives 0 to 4, row 1 gives 3 to 7 and row 2 gives 6, 7, 0, 1, 2.
            for (int col = 0; col < c.columns; ++col)
                source.SetPointIndex(r, col, (r * 3 + col) % 8);
        }
        // One cell is marked as set in the atlas so that the check below can show that the mark is
        // not carried.
        source.SetCellSet(0, 0, true);
        SelectEachOther(atlas, specimen);
        CSimplePointSet carried;
        ASSERT_TRUE(atlas.CarryAtlasPoints(specimen, IdentityPairs(5), 1.0f, carried));
        std::vector<CAtlasPair> pairs;
        atlas.CarryUnpairedPrimitives(specimen, carried, pairs);
        ASSERT_EQ(1, specimen.GetNumberOfFlexiblePatches());
        const CFlexiblePatch& patch = specimen.GetFlexiblePatch(0);
        ASSERT_EQ(c.columns, patch.GetColumns());
        ASSERT_EQ(c.rows, patch.GetRows());
        EXPECT_TRUE(patch.IsComplete());
        EXPECT_TRUE(patch.IsSelected());
        for (int r = 0; r < c.rows; ++r)
        {
            for (int col = 0; col < c.columns; ++col)
            {
                EXPECT_FALSE(patch.IsCellSet(r, col));
                const int atlasPoint = (r * 3 + col) % 8;
                ExpectNear(Moved(kAtlasPoints[atlasPoint]),
                           specimen.GetPoint(patch.GetPointIndex(r, col)).position, "cell");
            }
        }
        EXPECT_EQ(8u, pairs.size()) << "every atlas point once";
        int b = -1;
        EXPECT_TRUE(specimen.GetActiveCorrespondence()->FindFlexiblePatchB(0, b));
        EXPECT_LANDMARKS_VALID(specimen);
    }
}

namespace
{
// An atlas with five single points on points 0-4 and a curve on 5, 6, 7; a specimen with the five single
// points moved, an extra selected single point, and both paired with each other single point by single
// point.
void MakeAtlasAndSpecimen(CLandmarkData& atlas, CLandmarkData& specimen)
{
    // Both assignments replace whole sets, names included, so everything else is added after them.
    atlas = AtlasWithPoints(8);
    specimen = SpecimenWithPoints(5);
    for (int i = 0; i < 5; ++i)
    {
        atlas.AddSinglePoint(i);
        specimen.AddSinglePoint(i);
    }
    atlas.AddCurve(5, 6, 7);
    // The extra point lies far from the others and becomes point 5 of the specimen. Its single
    // point has no partner in the atlas, and both are selected, which is the state a carried
    // landmark has.
    CLandmarkPoint extra = MakePoint(50, 50, 50);
    extra.selected = true;
    specimen.SelectSinglePoint(specimen.AddSinglePoint(specimen.FindOrAddPoint(extra, -1.0f)));
    SelectEachOther(atlas, specimen);
    for (int i = 0; i < 5; ++i)
    {
        // The pairs are entered on both sides, and the curve is left out so that it remains to be
        // carried.
        atlas.GetActiveCorrespondence()->SetSinglePointPair(i, i);
        specimen.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    }
}
} // namespace

TEST(CLandmarkDataCarryTest, SpecimenTakesOverTheAtlas)
{
    CLandmarkData atlas, specimen;
    MakeAtlasAndSpecimen(atlas, specimen);
    // This one call fits the motion from the paired single points, removes the selected leftover,
    // carries the curve and links the atlas.
    specimen.SetAtlasFromCorrespondence(atlas, 0.5f);

    const CLandmarkAtlasLink& link = specimen.GetAtlasLink();
    EXPECT_TRUE(link.HasAtlas());
    EXPECT_FLOAT_EQ(0.5f, link.GetScale());
    ASSERT_NE(nullptr, link.GetAtlasData());
    EXPECT_EQ(8, link.GetAtlasData()->GetNumberOfPoints());
    // The five paired single points give the placed pairs, with equal indices since both sets
    // number them alike.
    EXPECT_EQ(IdentityPairs(5), link.GetPlacedPairs());
    // The selected extra single point went; the curve came on three new points 5, 6, 7.
    EXPECT_FALSE(specimen.GetSinglePoint(5).IsComplete());
    // Five points remain once the extra one is gone, and the curve adds three, so the new points
    // take over index 5 as well.
    EXPECT_EQ(8, specimen.GetNumberOfPoints());
    const std::vector<CAtlasPair> floating = {{5, 5}, {6, 6}, {7, 7}};
    EXPECT_EQ(floating, link.GetFloatingPairs());
    ASSERT_EQ(1, specimen.GetNumberOfCurves());
    for (int k = 0; k < 3; ++k)
    {
        const CLandmarkPoint& point = specimen.GetPoint(specimen.GetCurve(0).GetPointIndex(k));
        ExpectNear(Moved(kAtlasPoints[5 + k]), point.position, "carried curve point");
        // The normal keeps the length of the handle, 0.5, and is not brought to unit length.
        EXPECT_NEAR(0.5f, point.normal.z, kTolerance) << "the handle is the normal";
    }
    int b = -1;
    bool reversed = true;
    EXPECT_TRUE(atlas.GetActiveCorrespondence()->FindCurveB(0, b, reversed));
    EXPECT_TRUE(specimen.GetActiveCorrespondence()->FindCurveB(0, b, reversed));
    EXPECT_TRUE(specimen.IsPointFloating(6));
    EXPECT_LANDMARKS_VALID(specimen);
}

TEST(CLandmarkDataCarryTest, PlacingFloatingPointsReprojectsTheRest)
{
    CLandmarkData atlas, specimen;
    MakeAtlasAndSpecimen(atlas, specimen);
    specimen.SetAtlasFromCorrespondence(atlas, 0.5f);
    // Disturb the floating points, then place point 5 where it was carried to.
    for (int p : {6, 7})
    {
        // SetPointRecord writes the record without placing the point, so 6 and 7 stay floating at
        // a wrong position.
        CLandmarkPoint wrong = specimen.GetPoint(p);
        wrong.position = Point(-40, 0, 0);
        specimen.SetPointRecord(p, wrong);
    }
    // Setting a point with re-projection moves it from the floating to the placed pairs. The fit
    // then uses six pairs and puts the remaining floating points back where the atlas says.
    specimen.SetPoint(5, specimen.GetPoint(5), true);
    EXPECT_TRUE(specimen.GetAtlasLink().HasAtlas());
    const std::vector<CAtlasPair> floating = {{6, 6}, {7, 7}};
    EXPECT_EQ(floating, specimen.GetAtlasLink().GetFloatingPairs());
    EXPECT_EQ(6u, specimen.GetAtlasLink().GetPlacedPairs().size());
    for (int p : {6, 7})
    {
        ExpectNear(Moved(kAtlasPoints[p]), specimen.GetPoint(p).position, "re-projected");
        EXPECT_TRUE(specimen.GetPoint(p).selected);
    }
    // Without re-projection a disturbed point stays where it is.
    CLandmarkPoint wrong = specimen.GetPoint(7);
    wrong.position = Point(-40, 0, 0);
    specimen.SetPointRecord(7, wrong);
    // Placing point 6 leaves 7 as the last floating point, and with false it is not moved.
    specimen.PlaceFloatingPoint(6, false);
    EXPECT_EQ(Point(-40, 0, 0), specimen.GetPoint(7).position);
    // A point that is not floating still re-projects the floating ones when asked to.
    specimen.PlaceFloatingPoint(0, true);
    ExpectNear(Moved(kAtlasPoints[7]), specimen.GetPoint(7).position, "re-projected");
}

TEST(CLandmarkDataCarryTest, LinkIsDroppedAfterTheLastFloatingPoint)
{
    CLandmarkData atlas, specimen;
    MakeAtlasAndSpecimen(atlas, specimen);
    specimen.SetAtlasFromCorrespondence(atlas, 0.5f);
    // The last placement empties the floating list, but the atlas is still there, so code that
    // runs right after it can read the link.
    for (int p : {5, 6, 7})
        specimen.PlaceFloatingPoint(p, false);
    EXPECT_TRUE(specimen.GetAtlasLink().GetFloatingPairs().empty());
    EXPECT_TRUE(specimen.GetAtlasLink().HasAtlas()) << "kept until the next call";
    // Point 5 is no longer floating. The call finds nothing left to re-project and drops the link,
    // placed pairs included.
    specimen.PlaceFloatingPoint(5, true);
    EXPECT_FALSE(specimen.GetAtlasLink().HasAtlas());
    EXPECT_TRUE(specimen.GetAtlasLink().GetPlacedPairs().empty());
}

// Unset cells of an atlas flexible patch often lie on one place: carried, each atlas point still gets a
// point of its own (a cell point shared by many cells would make the patch's relaxation run away), while
// cells of one atlas point share it.
TEST(CLandmarkDataCarryTest, CarriedFlexibleCellsAtOnePlaceKeepTheirOwnPoints)
{
    CLandmarkData atlas = AtlasWithPoints(5);
    // The tolerance of -1 keeps the three points apart although they have the same coordinates.
    for (int k = 0; k < 3; ++k)
        atlas.FindOrAddPoint(MakePoint(1, 1, 1), -1.0f); // atlas points 5, 6, 7 on one place
    CLandmarkData specimen = SpecimenWithPoints(5);
    CFlexiblePatch& source = MutableFlexiblePatch(atlas, atlas.AddEmptyFlexiblePatch());
    source.SetSize(3, 3);
    // The grid is written row by row with atlas point indices. Points 5 and 6 appear twice and 7
    // once, so the cells test both sharing and keeping apart.
    const int cells[9] = {0, 5, 1, 6, 7, 6, 2, 5, 3};
    // Cell k lies in row k / 3 and column k % 3; k = 5 is row 1, column 2.
    for (int k = 0; k < 9; ++k)
        source.SetPointIndex(k / 3, k % 3, cells[k]);
    SelectEachOther(atlas, specimen);
    CSimplePointSet carried;
    ASSERT_TRUE(atlas.CarryAtlasPoints(specimen, IdentityPairs(5), 1.0f, carried));
    std::vector<CAtlasPair> pairs;
    atlas.CarryUnpairedPrimitives(specimen, carried, pairs);
    ASSERT_EQ(1, specimen.GetNumberOfFlexiblePatches());
    const CFlexiblePatch& patch = specimen.GetFlexiblePatch(0);
    std::map<int, int> pointOfAtlas;
    for (int k = 0; k < 9; ++k)
    {
        const int point = patch.GetPointIndex(k / 3, k % 3);
        // emplace keeps the entry of the first cell seen for an atlas point, so later cells of
        // that point are compared with it.
        const auto [entry, added] = pointOfAtlas.emplace(cells[k], point);
        EXPECT_EQ(entry->second, point) << "cells of atlas point " << cells[k] << " share its point";
    }
    std::set<int> distinct;
    for (const auto& [atlasPoint, point] : pointOfAtlas)
        distinct.insert(point);
    // Seven different atlas points occur in the grid, and seven different specimen points must
    // come out; merging by position would leave five.
    EXPECT_EQ(pointOfAtlas.size(), distinct.size()) << "each atlas point its own point";
    EXPECT_LANDMARKS_VALID(specimen);
}
