/*
 * Checks the building blocks of the landmark data on small, hand-computed values: reading and
 * blending points, the two-dimensional arrays, patch orientation and evaluation, the setters of
 * curves and patches, and length conversion. Points live in a shared set and primitives refer to
 * them by index, so several tests follow what happens to those indices. Orientation is checked on
 * bare numbers first and then through a patch, where turning the control grid afterwards must
 * match asking for it turned. Each test builds its own objects, so their order does not matter.
 */
#include "LandmarkTestSupport.h"

#include "landmarks/CTwoDimensionalArray.h"
#include "landmarks/ConvertLength.h"
#include "landmarks/EvaluatePatchPoint.h"
#include "landmarks/LerpLandmarkPoint.h"
#include "landmarks/OrientControlGrid.h"
#include "landmarks/OrientPatchGrid.h"

using namespace LandmarkTest;

TEST(CLandmarkPrimitivesTest, PointFlagsFollowTheStreamVersion)
{
    struct Case
    {
        unsigned version;
        bool selected, missing, missingSymmetry;
    };
    // The versions sit on both sides of each format change: one flag is stored from 518, a second
    // from 531 and a third from 532. All three start as true. Below their versions the first two
    // stay true, but missingSymmetry comes out false.
    for (const Case& c : {Case{517, true, true, false}, Case{518, false, true, false},
                          Case{531, false, false, false}, Case{532, false, false, true}})
    {
        SCOPED_TRACE("version " + std::to_string(c.version));
        StreamBytes b;
        // The twelve floats count up from 0, so the last one, normal.z, must read 11. A field read
        // twice or skipped would shift it.
        for (int i = 0; i < 12; ++i)
            b.F32(float(i));
        if (c.version >= 518)
            b.Bool(false);
        if (c.version >= 531)
            b.Bool(false);
        if (c.version >= 532)
            b.Bool(true);
        Toolbox::CMemoryFile file;
        file.Assign(b.Get().data(), b.Size());
        // The version has to be set before Read, which decides by it how many flags to take from
        // the stream.
        file.SetVersion(c.version);
        CLandmarkPoint point; // flags the stream lacks keep the record's own values
        point.selected = point.missing = point.missingSymmetry = true;
        ASSERT_TRUE(point.Read(file));
        EXPECT_EQ(c.selected, point.selected);
        EXPECT_EQ(c.missing, point.missing);
        EXPECT_EQ(c.missingSymmetry, point.missingSymmetry);
        EXPECT_FLOAT_EQ(11.0f, point.normal.z);
        // Being at the end shows that no flag byte was left unread, which would put the next
        // record out of step.
        EXPECT_TRUE(file.IsEOF());
    }
}

TEST(CLandmarkPrimitivesTest, LerpOrsTheMissingFlagsAndNeverSelects)
{
    CLandmarkPoint a = MakePoint(0, 0, 0), b = MakePoint(2, 4, 6);
    a.selected = b.selected = true;
    b.missing = true;
    a.missingSymmetry = true;
    const CLandmarkPoint mid = LerpLandmarkPoint(a, b, 0.5f);
    EXPECT_EQ(Toolbox::CPoint<float>(1, 2, 3), mid.position);
    EXPECT_FALSE(mid.selected);
    EXPECT_TRUE(mid.missing);
    EXPECT_TRUE(mid.missingSymmetry);
    EXPECT_EQ(b.position, LerpLandmarkPoint(a, b, 1.0f).position);
    // At t = 2 the line is followed beyond b: twice (2, 4, 6) gives (4, 8, 12).
    EXPECT_EQ(Toolbox::CPoint<float>(4, 8, 12), LerpLandmarkPoint(a, b, 2.0f).position) << "t is not clamped";
}

TEST(CLandmarkPrimitivesTest, TwoDimensionalArraysRefuseSizesTheyCannotHold)
{
    // Allocate takes columns before rows, while At and the row operator take the row first. Mixing
    // them up goes unnoticed on square grids.
    CTwoDimensionalArray<int> grid;
    EXPECT_TRUE(grid.Allocate(0, 0));
    EXPECT_TRUE(grid.IsEmpty());
    ASSERT_TRUE(grid.Allocate(15, 15));
    EXPECT_EQ(0, grid.At(14, 14)) << "zeroed";
    // Rows lie one after another in a single block: 14 rows of 15 columns make 210 elements.
    EXPECT_EQ(&grid.At(0, 0) + 210, grid[14]) << "row 14 starts at element 210";
    ASSERT_TRUE(grid.Allocate(3, 40000)) << "more rows than a 16-bit index holds";
    grid.At(39999, 2) = 7;
    EXPECT_EQ(7, grid[39999][2]);

    // A refused size also drops the earlier contents, so the 40000 rows are gone afterwards.
    EXPECT_FALSE(grid.Allocate(-1, 3));
    EXPECT_TRUE(grid.IsEmpty());
    EXPECT_EQ(0, grid.GetRows());
    // The product is 2^32, which would wrap to 0 in 32 bits and look like an empty grid.
    EXPECT_FALSE(grid.Allocate(1 << 16, 1 << 16)) << "more elements than an int counts";

    CTwoDimensionalArrayNoInit<int> small;
    small.Allocate(3, 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            small.At(r, c) = 10 * r + c;
    CTwoDimensionalArrayNoInit<int> large;
    large.Allocate(15, 15);
    // Assignment takes over the size of the source as well, so the 15 by 15 grid becomes 3 by 5.
    // Row 4, column 2 holds 10 * 4 + 2 = 42.
    large = small;
    EXPECT_EQ(3, large.GetColumns());
    EXPECT_EQ(5, large.GetRows());
    EXPECT_EQ(42, large.At(4, 2));
    // Assigning a grid to itself must not release the elements before they are copied.
    large = large;
    EXPECT_EQ(42, large.At(4, 2));
}

TEST(CLandmarkPrimitivesTest, PatchGridOrientation)
{
    const std::array<int, 9> grid = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The flip mirrors the grid across the diagonal through 2, 4 and 6, so corners 0 and 8 change
    // places. Done twice it restores the grid.
    EXPECT_EQ((std::array<int, 9>{8, 5, 2, 7, 4, 1, 6, 3, 0}), OrientPatchGrid(grid, true, 0));
    // One turn is a quarter rotation: the first column read upwards, 6 3 0, becomes the first row.
    // Four turns restore the grid, so five equal one.
    EXPECT_EQ((std::array<int, 9>{6, 3, 0, 7, 4, 1, 8, 5, 2}), OrientPatchGrid(grid, false, 1));
    EXPECT_EQ(OrientPatchGrid(grid, false, 1), OrientPatchGrid(grid, false, 5));
    EXPECT_EQ(grid, OrientPatchGrid(grid, false, 4));
    EXPECT_EQ(grid, OrientPatchGrid(grid, false, -1)) << "a negative number turns nothing";
    EXPECT_EQ(grid, OrientPatchGrid(OrientPatchGrid(grid, true, 0), true, 0));

    CPatch patch;
    patch.SetDensity(4, 6);
    int u = 0, v = 0;
    // A flip and a quarter turn each exchange the u and v densities, so only an odd sum of the two
    // does: flip alone gives 6 for u, flip plus one turn gives 4 again.
    patch.GetOrientedDensity(true, 0, u, v);
    EXPECT_EQ(6, u);
    patch.GetOrientedDensity(true, 1, u, v);
    EXPECT_EQ(4, u);
    patch.GetOrientedDensity(false, -1, u, v);
    EXPECT_EQ(4, u) << "a negative sum exchanges nothing";
}

TEST(CLandmarkPrimitivesTest, PatchThroughItsNinePointsAndOrientedGrid)
{
    CLandmarkData set;
    CPatch::CIndexGrid nine;
    for (int k = 0; k < 9; ++k)
    {
        // The positions all differ, so landmark k becomes point k of the set, which the checks
        // below rely on. The heights are uneven on purpose: landmark 4 lies at (1, 1, 3), as 28 %
        // 5 is 3.
        CLandmarkPoint point = MakePoint(float(k / 3), float(k % 3), float((k * 7) % 5));
        point.normal = Toolbox::CVector<float>(0, 0, float(k));
        nine[static_cast<std::size_t>(k)] = set.FindOrAddPoint(point, -1.0f);
    }
    set.AddPatch(nine);
    CPatchControlGrid grid;
    ASSERT_TRUE(set.GetPatchControlGrid(0, grid, false, 0));
    for (int k = 0; k < 9; ++k)
    {
        SCOPED_TRACE("landmark " + std::to_string(k));
        // The integer division picks the row and the remainder the column, each then scaled to 0,
        // 0.5 or 1. Landmark 5 is evaluated at (0.5, 1).
        const Toolbox::CRay<float> at = EvaluatePatchPoint((k / 3) / 2.0f, (k % 3) / 2.0f, grid);
        EXPECT_NEAR(set.GetPoint(k).position.z, at.origin.z, 1e-5f);
        EXPECT_NEAR(-float(k), at.direction.z, 1e-5f) << "directions are the negated normals";
    }
    CPatchControlGrid turned;
    // Orienting while fetching and orienting a fetched grid must agree exactly, hence the
    // comparison without a tolerance.
    ASSERT_TRUE(set.GetPatchControlGrid(0, turned, true, 1));
    OrientControlGrid(grid, true, 1);
    EXPECT_EQ(grid, turned);
    CPatch::CIndexGrid indices;
    ASSERT_TRUE(set.GetPatchPointIndices(0, indices, true, 0));
    EXPECT_EQ(8, indices[0]);
    // The set has only patch 0, so the next index is refused.
    EXPECT_FALSE(set.GetPatchPointIndices(1, indices, false, 0));
}

TEST(CLandmarkPrimitivesTest, SettersClampAndCompareBeforeClamping)
{
    CPatch patch;
    patch.ClearChanged();
    patch.SetDensity(2, 40);
    EXPECT_EQ(3, patch.GetDensityU());
    EXPECT_EQ(33, patch.GetDensityV());
    EXPECT_TRUE(patch.IsChanged());
    patch.ClearChanged();
    // The stored densities are 3 and 33 by now. The request for 2 and 40 differs from them and
    // marks the patch changed, although clamping gives the same result again.
    patch.SetDensity(2, 40);
    EXPECT_TRUE(patch.IsChanged()) << "compared with the stored densities before clamping";
    patch.ClearChanged();
    patch.SetDensity(3, 33);
    EXPECT_FALSE(patch.IsChanged());

    CCurve curve;
    EXPECT_EQ(10, curve.GetSemiLandmarkCount());
    curve.SetSemiLandmarkCount(2);
    EXPECT_EQ(3, curve.GetSemiLandmarkCount());
    curve.SetSemiLandmarkCount(50);
    EXPECT_EQ(41, curve.GetSemiLandmarkCount());
}

TEST(CLandmarkPrimitivesTest, ElementOperationsOnIndices)
{
    CCurve curve(4, 5, 6);
    // Erasing a point closes the gap in the point list, so 6 drops to 5. A reference to the erased
    // index itself is not altered, and now names the point that followed it.
    curve.OnPointErased(5);
    EXPECT_EQ((std::vector<int>{4, 5, 5}), IndicesOf(curve));
    curve.ReplacePointIndex(5, 9);
    EXPECT_EQ((std::vector<int>{4, 9, 9}), IndicesOf(curve));
    // An empty slot, -1, is not an index and must not be lowered along with 2 and 3. It also keeps
    // the curve incomplete.
    curve.SetPointIndices(-1, 2, 3);
    curve.OnPointErased(0);
    EXPECT_EQ((std::vector<int>{-1, 1, 2}), IndicesOf(curve));
    EXPECT_FALSE(curve.IsComplete());

    CFlexiblePatch flexible;
    EXPECT_FALSE(flexible.IsComplete());
    ASSERT_TRUE(flexible.SetSize(0, 0));
    EXPECT_TRUE(flexible.IsComplete()) << "an empty grid";
    ASSERT_TRUE(flexible.SetSize(15, 15));
    // With 15 cells a side the control cells are at 0, 7 and 14 in both directions, nine in all.
    for (int row = 0; row < 15; ++row)
        for (int column = 0; column < 15; ++column)
            EXPECT_EQ((row % 7 == 0) && (column % 7 == 0), flexible.IsControlCell(column, row));

    ASSERT_TRUE(flexible.SetSize(5, 5));
    // Point 8 is put in two cells, of which only the first is marked set. The second is the grid's
    // centre, so the two flags tell which cell was found.
    flexible.SetPointIndex(2, 1, 8);
    flexible.SetPointIndex(2, 2, 8);
    flexible.SetCellSet(2, 1, true);
    bool set = false, control = true;
    ASSERT_TRUE(flexible.FindPointCell(8, set, control));
    EXPECT_TRUE(set) << "the first cell row by row";
    EXPECT_FALSE(control);
    flexible.SetPointIndex(0, 4, 9);
    ASSERT_TRUE(flexible.FindPointCell(9, set, control));
    EXPECT_FALSE(set);
    EXPECT_TRUE(control);
    EXPECT_FALSE(flexible.FindPointCell(7, set, control));
}

TEST(CLandmarkPrimitivesTest, ConvertLengthBetweenUnits)
{
    // The factors are 2.54 centimetres to the inch, 12 inches to the foot and 0.3048 metres to the
    // foot. A length without a unit passes through unchanged.
    EXPECT_FLOAT_EQ(5.08f, ConvertLength(2, CDimension::kUnitsInches, CDimension::kUnitsCentimetres));
    EXPECT_FLOAT_EQ(24.0f, ConvertLength(2, CDimension::kUnitsFeet, CDimension::kUnitsInches));
    EXPECT_FLOAT_EQ(0.3048f, ConvertLength(1, CDimension::kUnitsFeet, CDimension::kUnitsMetres));
    EXPECT_FLOAT_EQ(250.0f, ConvertLength(2.5f, CDimension::kUnitsMetres, CDimension::kUnitsCentimetres));
    EXPECT_FLOAT_EQ(7.0f, ConvertLength(7, CDimension::kUnitsNone, CDimension::kUnitsMetres));
}
