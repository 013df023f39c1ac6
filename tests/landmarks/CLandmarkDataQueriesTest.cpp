/*
 * Checks the questions a landmark set answers without being edited: which point or primitive lies
 * where, what is paired, how large it is and what a ray hits. Each test builds a small set by
 * hand, so no state passes between tests and the expected indices follow from the order of the
 * calls. Points are added with a tolerance of -1, which matches nothing, so a point gets a new
 * index even where another already lies at the same position. Pair queries need
 * SelectCorrespondence first, and staff picking needs SetBasePlaneAxes first.
 */
#include "LandmarkTestSupport.h"

#include "landmarks/CollectPairedPrimitiveLists.h"
#include "landmarks/GetMeshDataScale.h"
#include "landmarks/IntersectRaySphere.h"
#include "landmarks/ReferencePlaneSheet.h"

#include "toolbox/CMesh.h"

using namespace LandmarkTest;

namespace
{
// The origin lies at x = -10, so an expected distance is the x of the hit plus 10: a hit at x =
// -5.5 is 4.5 away.
Toolbox::CRay<float> RayAlongX(float y, float z)
{
    return Toolbox::CRay<float>(Toolbox::CPoint<float>(-10, y, z), Toolbox::CVector<float>(1, 0, 0));
}
} // namespace

TEST(CLandmarkDataQueriesTest, FindPointSkipsMissingPoints)
{
    CLandmarkData set;
    // Point 0 is missing but lies exactly where the searches look, so any answer of 0 would mean
    // that missing points are matched.
    CLandmarkPoint missing = MakePoint(1, 1, 1);
    missing.missing = true;
    set.FindOrAddPoint(missing, -1.0f);
    set.FindOrAddPoint(MakePoint(1, 1, 1.5f), -1.0f);
    set.FindOrAddPoint(MakePoint(1, 1, 1), -1.0f);
    EXPECT_EQ(2, set.FindPoint(Toolbox::CPoint<float>(1, 1, 1), 0.0f));
    // Within 0.6 lie point 1, at distance 0.5, and point 2, at distance 0. The answer is 1, so
    // callers get the first point inside the tolerance and not the nearest.
    EXPECT_EQ(1, set.FindPoint(Toolbox::CPoint<float>(1, 1, 1), 0.6f)) << "the first in list order";
    EXPECT_EQ(-1, set.FindPoint(Toolbox::CPoint<float>(5, 5, 5), 1.0f));
    EXPECT_EQ(-1, set.FindPoint(Toolbox::CPoint<float>(1, 1, 1), -1.0f));
    missing.position = Toolbox::CPoint<float>(7, 7, 7);
    set.FindOrAddPoint(missing, -1.0f);
    // The same missing point was just stored as index 3. Adding it again at tolerance 0 gives
    // index 4, since the search for a point to reuse passes over missing ones.
    EXPECT_EQ(4, set.FindOrAddPoint(missing, 0.0f)) << "a missing point is never reused";
}

TEST(CLandmarkDataQueriesTest, FindPrimitiveUsingPointSearchesKindsInOrder)
{
    CLandmarkData set = SetWithPoints(6);
    // Point 0 is in this dimension and in curve 1, point 4 in a single point and in curve 1. Such
    // double uses show which kind is searched first: single points, then curves, with dimensions
    // after both.
    set.AddDimension(0, 5);
    set.AddCurve(1, 2, 3);
    set.AddCurve(0, 4, 5);
    set.AddSinglePoint(4);
    set.AddCurve(3, 4, 5);
    set.DeleteCurve(2);
    struct Case
    {
        int point;
        const CPrimitiveSelection* selection;
        bool found;
        int index;
        int kind;
    };
    // A selection limits the search to the curves it lists, here none, so point 2 is not found in
    // curve 0. Dimensions are not limited by it: point 0 is still found in dimension 0.
    CPrimitiveSelection noCurves;
    noCurves.singlePoints = {0};
    CPrimitiveSelection secondCurve;
    // With curve 1 alone selected, point 2 of curve 0 is not found, while point 5 is found in
    // curve 1 before dimension 0 is reached.
    secondCurve.curves = {1};
    const Case cases[] = {
        {4, nullptr, true, 0, CLandmarkData::kKindSinglePoint},
        {0, nullptr, true, 1, CLandmarkData::kKindCurve},
        {0, &noCurves, true, 0, CLandmarkData::kKindDimension},
        {2, &noCurves, false, -7, -7},
        {2, &secondCurve, false, -7, -7},
        {5, &secondCurve, true, 1, CLandmarkData::kKindCurve},
        {3, nullptr, true, 0, CLandmarkData::kKindCurve},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("point " + std::to_string(c.point));
        // -7 is neither a valid index nor a kind, so finding it again after a failed search proves
        // that the outputs were left alone.
        int index = -7, kind = -7;
        EXPECT_EQ(c.found, set.FindPrimitiveUsingPoint(c.point, index, kind, c.selection));
        EXPECT_EQ(c.index, index);
        EXPECT_EQ(c.kind, kind);
        // The reverse question must agree with the search, also for the failed cases, where -7 is
        // passed as index and kind and the answer has to be false.
        EXPECT_EQ(c.found, set.IsPointUsedBy(c.point, c.index, c.kind, c.selection));
    }
    EXPECT_EQ(&set.GetSinglePoint(0), set.GetPrimitiveUsingPoint(4));
    // Valid indices end at 5 here, so 6 tests a point that does not exist: the answer is null.
    EXPECT_EQ(nullptr, set.GetPrimitiveUsingPoint(6));
}

TEST(CLandmarkDataQueriesTest, BoundsCoverPresentPointsAndFollowTheRevision)
{
    CLandmarkData set;
    CLandmarkPoint point = MakePoint(5, 5, 5);
    point.missing = true;
    set.FindOrAddPoint(point, -1.0f);
    // The order is min and max of x, then y, then z. With no present point the bounds fall back to
    // the box from -1 to 1 on each axis, so callers never get an inverted box.
    EXPECT_EQ((std::array<float, 6>{-1, 1, -1, 1, -1, 1}), set.GetBounds());
    set.FindOrAddPoint(MakePoint(1, -2, 3), -1.0f);
    set.FindOrAddPoint(MakePoint(-1, 4, 0), -1.0f);
    EXPECT_EQ((std::array<float, 6>{-1, 1, -2, 4, 0, 3}), set.GetBounds());
    // The bounds have already been asked for, so this edit shows that they are not kept past a
    // change. Once point 0 at (5, 5, 5) is present, all three maxima become 5 and the minima stay.
    point.missing = false;
    set.SetPointRecord(0, point);
    EXPECT_EQ((std::array<float, 6>{-1, 5, -2, 5, 0, 5}), set.GetBounds());
}

TEST(CLandmarkDataQueriesTest, CalibrationFactorSkipsCoincidentPoints)
{
    CLandmarkData set;
    set.FindOrAddPoint(MakePoint(0, 0, 0), -1.0f);
    set.FindOrAddPoint(MakePoint(0, 4, 0), -1.0f);
    set.FindOrAddPoint(MakePoint(0, 0, 0), -1.0f);
    EXPECT_FLOAT_EQ(1.0f, set.GetCalibrationFactor()) << "no measured dimension";
    set.AddDimension(0, 1);
    // The factor is the measured length over the distance in the set: 10 / 4 = 2.5.
    set.SetDimensionMeasurement(0, 10.0f, CDimension::kUnitsCentimetres);
    EXPECT_FLOAT_EQ(2.5f, set.GetCalibrationFactor());
    // Points 0 and 2 coincide, so this dimension would divide 3 by zero. It has to be left out,
    // and the factor stays at 2.5.
    set.AddDimension(0, 2);
    set.SetDimensionMeasurement(1, 3.0f, CDimension::kUnitsCentimetres);
    EXPECT_FLOAT_EQ(2.5f, set.GetCalibrationFactor()) << "a dimension of zero length gives no factor";
    // b starts away from the expected end point, so the comparison below passes only if the call
    // writes it.
    Toolbox::CPoint<float> a, b(9, 9, 9);
    EXPECT_TRUE(set.GetDimensionEndPoints(0, a, b));
    EXPECT_EQ(Toolbox::CPoint<float>(0, 4, 0), b);
    EXPECT_FALSE(set.GetDimensionEndPoints(2, a, b));
}

TEST(CLandmarkDataQueriesTest, PairedAndUnpairedPrimitivesOfTheActiveCorrespondence)
{
    CLandmarkData set = SetWithPoints(6);
    set.SetModelName("a.ply");
    for (int i = 0; i < 4; ++i)
        set.AddSinglePoint(i);
    set.AddCurve(0, 1, 2);
    set.AddCurve(3, 4, 5);
    std::vector<int> orphans;
    // Clearing leaves single point 3 in the list but incomplete, so it must not be offered as
    // unpaired below.
    set.ClearSinglePoint(3, orphans);

    std::set<int> singles, curves, patches, flexible;
    set.GetUnpairedPrimitives(singles, curves, patches, flexible);
    EXPECT_EQ((std::set<int>{0, 1, 2}), singles) << "without a correspondence every complete one";

    // A recognisable entry shows that the call leaves the list alone while no correspondence is
    // active. Once one is active, the same list is replaced and holds just the real pair.
    std::vector<COneWayCurveCorrespondence::CPairing> pairs = {{9, 9}};
    set.GetSinglePointPairs(pairs);
    EXPECT_EQ(1u, pairs.size()) << "left as it was without an active correspondence";

    set.SelectCorrespondence("b.ply");
    set.GetActiveCorrespondence()->SetSinglePointPair(2, 0);
    set.GetActiveCorrespondence()->SetCurvePair(0, 1, true);
    // The sets still hold the earlier answer. Single point 2 is now paired and has to disappear,
    // which works only because the call clears its outputs before filling them.
    set.GetUnpairedPrimitives(singles, curves, patches, flexible);
    EXPECT_EQ((std::set<int>{0, 1}), singles);
    EXPECT_EQ((std::set<int>{1}), curves);
    EXPECT_TRUE(patches.empty());

    CPrimitiveSelection paired;
    // Old content that names no paired patch; it must be gone after the call.
    paired.patches = {4};
    set.GetPairedPrimitives(&paired);
    EXPECT_EQ(std::vector<int>{2}, paired.singlePoints);
    EXPECT_EQ(std::vector<int>{0}, paired.curves);
    EXPECT_TRUE(paired.patches.empty());
    set.GetSinglePointPairs(pairs);
    ASSERT_EQ(1u, pairs.size());
    EXPECT_EQ(0, pairs[0].b);

    CPrimitiveSelection selection;
    selection.singlePoints = {1};
    selection.curves = {0};
    // The pair of single point 2 goes, as only 1 is selected. The pair of curve 0 stays, as 0 is
    // selected.
    set.RestrictPairsToSelection(&selection, true);
    EXPECT_EQ(0, set.GetActiveCorrespondence()->GetNumberOfSinglePointPairs());
    EXPECT_EQ(1, set.GetActiveCorrespondence()->GetNumberOfCurvePairs());
}

TEST(CLandmarkDataQueriesTest, SelectCorrespondenceFindsByFileTitleOrCreates)
{
    CLandmarkData set = SetWithPoints(3);
    set.SetModelName("/data/Skull_01.ply");
    set.AddSinglePoint(0);
    set.AddSinglePoint(1);
    std::vector<int> orphans;
    // Leaves single point 1 as the only complete one, so the identity pairs made further down
    // number one and not two.
    set.ClearSinglePoint(0, orphans);
    set.SelectCorrespondence("other.stl");
    EXPECT_EQ(0, set.GetActiveCorrespondenceIndex());
    set.SelectCorrespondence("");
    EXPECT_EQ(-1, set.GetActiveCorrespondenceIndex());
    EXPECT_EQ(1, set.GetNumberOfCorrespondences());
    // Titles are compared without folder, extension or letter case, and a backslash counts as a
    // folder separator on every platform. So this name matches other.stl and no second
    // correspondence is made.
    set.SelectCorrespondence("C:\\scans\\OTHER.ply");
    EXPECT_EQ(0, set.GetActiveCorrespondenceIndex()) << "same file title";
    // The title is that of the set's own model, so a new correspondence of the set with itself is
    // made, at index 1, and filled with identity pairs.
    set.SelectCorrespondence("SKULL_01.PLY");
    ASSERT_EQ(1, set.GetActiveCorrespondenceIndex());
    const COneWayCurveCorrespondence* self = set.GetActiveCorrespondence();
    EXPECT_EQ("/data/Skull_01.ply", self->GetNameA());
    EXPECT_EQ(1, self->GetNumberOfSinglePointPairs()) << "identity pairs of complete primitives";
    EXPECT_EQ(0, self->FindSinglePointPair(1, 1));
    EXPECT_FALSE(self->IsInvalid());
    EXPECT_EQ(1, set.FindCorrespondence("skull_01.stl"));
}

TEST(CLandmarkDataQueriesTest, UnsetFlexiblePointsLeaveOutPointsOfSetCells)
{
    CLandmarkData set;
    CPatch::CIndexGrid nine;
    for (int k = 0; k < 9; ++k)
        nine[static_cast<std::size_t>(k)] =
            set.FindOrAddPoint(MakePoint(float(k / 3), float(k % 3), 0), -1.0f);
    set.AddFlexiblePatch(nine);
    // Cells (1, 1) and (1, 2) lie between the control cells of the first patch, so their points
    // were made by AddFlexiblePatch and start unset.
    const int inner = set.GetFlexiblePatch(0).GetPointIndex(1, 1);
    const int other = set.GetFlexiblePatch(0).GetPointIndex(1, 2);
    CPatch::CIndexGrid second = nine;
    second[0] = inner; // set in the second patch, unset in the first
    set.AddFlexiblePatch(second);
    set.CollectUnsetFlexiblePoints();
    // Collecting brings only the list of unset points up to date. The structure no longer counts
    // as changed, but relaxation is still due, so the state stays stale.
    EXPECT_TRUE(set.IsFlexibleStateStale());
    EXPECT_FALSE(set.IsStructureChanged());
    // One set cell in any patch is enough to keep a shared point out of the unset list, and so
    // from being moved by relaxation.
    EXPECT_FALSE(set.GetUnsetFlexiblePoints().count(inner));
    EXPECT_TRUE(set.GetUnsetFlexiblePoints().count(other));
    EXPECT_FALSE(set.GetUnsetFlexiblePoints().count(nine[4])) << "a control point is set";

    bool cellSet = false, control = false;
    EXPECT_TRUE(set.GetFlexiblePatchPointFlags(nine[4], cellSet, control));
    EXPECT_TRUE(cellSet);
    EXPECT_TRUE(control);
    // Both flags are reset before each query, so a true value cannot be left over from the query
    // before.
    cellSet = control = false;
    EXPECT_TRUE(set.GetFlexiblePatchPointFlags(inner, cellSet, control));
    EXPECT_TRUE(cellSet) << "set in one of the patches";
    EXPECT_TRUE(control);
    cellSet = control = false;
    EXPECT_TRUE(set.GetFlexiblePatchPointFlags(other, cellSet, control));
    EXPECT_FALSE(cellSet);
    EXPECT_FALSE(control);
    EXPECT_FALSE(set.GetFlexiblePatchPointFlags(9999, cellSet, control));

    // The result tells whether a flag was cleared, so it is false both for a control cell, which
    // must stay set, and for a cell that was not set.
    EXPECT_FALSE(set.ClearFlexiblePatchCellFlag(nine[4])) << "control cells keep their flag";
    EXPECT_FALSE(set.ClearFlexiblePatchCellFlag(other)) << "already unset";
}

TEST(CLandmarkDataQueriesTest, PickPointAnswersTheNearestHitAlongTheRay)
{
    CLandmarkData set;
    set.FindOrAddPoint(MakePoint(0, 0, 0), -1.0f);
    set.FindOrAddPoint(MakePoint(-5, 0, 0), -1.0f);
    set.FindOrAddPoint(MakePoint(-5, 3, 0), -1.0f);
    float distance = 0;
    Toolbox::CPoint<float> hit;
    int point = -1;
    // The ray passes through points 0 and 1. Point 1 is hit at x = -5 - 0.5 = -5.5, ahead of point
    // 0 at x = -0.5, so the nearer hit wins although point 0 comes first in the list.
    ASSERT_TRUE(set.PickPoint(RayAlongX(0, 0), 0.5f, distance, hit, point));
    EXPECT_EQ(1, point);
    EXPECT_FLOAT_EQ(4.5f, distance);
    EXPECT_FLOAT_EQ(-5.5f, hit.x);
    // At y = 1 the ray passes the closest centres at distance 1, outside the radius of 0.5.
    EXPECT_FALSE(set.PickPoint(RayAlongX(1, 0), 0.5f, distance, hit, point));
    EXPECT_TRUE(set.PickPoint(RayAlongX(3, 0), 0.0f, distance, hit, point)) << "radius 0 through the point";
    EXPECT_EQ(2, point);
}

TEST(CLandmarkDataQueriesTest, IntersectRaySphereFromInsideAndBehind)
{
    float t = -1;
    Toolbox::CPoint<float> hit;
    const Toolbox::CRay<float> ray(Toolbox::CPoint<float>(0, 0, 0), Toolbox::CVector<float>(1, 0, 0));
    // The ray starts at the centre, so it meets the sphere at t = -2 and t = 2. The first lies
    // behind the origin, so the second is the answer.
    ASSERT_TRUE(IntersectRaySphere(Toolbox::CPoint<float>(0, 0, 0), 2.0f, ray, t, hit));
    EXPECT_FLOAT_EQ(2.0f, t) << "the exit point from inside";
    // This sphere spans x from -7 to -3, wholly behind the ray, so it is a miss even though the
    // ray's line crosses it.
    EXPECT_FALSE(IntersectRaySphere(Toolbox::CPoint<float>(-5, 0, 0), 2.0f, ray, t, hit));
    EXPECT_FLOAT_EQ(2.0f, t) << "outputs unchanged on a miss";
}

TEST(CLandmarkDataQueriesTest, BasePlaneStaffsArePickedWhereTheyAreDrawn)
{
    CLandmarkData set;
    float distance = 0, position = 0;
    Toolbox::CPoint<float> hit;
    // Points straight down at the middle of the plane, where the midlines between opposite sides
    // cross.
    const Toolbox::CRay<float> down(Toolbox::CPoint<float>(1, 0.5f, 10), Toolbox::CVector<float>(0, 0, -1));
    EXPECT_FALSE(set.PickBasePlaneAxis(down, 0.1f, distance, hit, position)) << "no staffs before drawing";

    // Corners (row, column): (0,0) at the origin, (0,1) at x = 2, (1,0) at y = 1, (1,1) at (2, 1).
    const CBasePlane::CCorners corners = {Toolbox::CPoint<float>(0, 0, 0), Toolbox::CPoint<float>(2, 0, 0),
                                          Toolbox::CPoint<float>(0, 1, 0), Toolbox::CPoint<float>(2, 1, 0)};
    set.SetBasePlaneCorners(corners);
    EXPECT_FALSE(set.PickBasePlaneAxis(down, 0.1f, distance, hit, position))
        << "the midlines in the plane are not what the user sees";

    // The axial sheet's staffs stand across the plane at circle points 0 and 50; a ray across a staff a
    // quarter of the way down picks the offset 1 - 2 x 0.25, wherever the sheet stands.
    CReferencePlaneSheet sheet;
    ASSERT_TRUE(ComputeReferencePlaneSheet(corners, 0, 0.3f, sheet));
    set.SetBasePlaneAxes(sheet.staffs);
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        const CBasePlane::CSegment& staff = sheet.staffs[static_cast<std::size_t>(k)];
        const Toolbox::CPoint<float> quarter = staff.start + (staff.end - staff.start) * 0.25f;
        // Starts 10 units before the staff. The expected distance is the full 10, so the hit lies
        // on the staff's line itself and the 0.1 is only how far the ray may pass from it.
        const Toolbox::CRay<float> across(quarter - sheet.v * 10.0f, sheet.v);
        ASSERT_TRUE(set.PickBasePlaneAxis(across, 0.1f, distance, hit, position));
        EXPECT_NEAR(10.0f, distance, 1e-4f);
        EXPECT_NEAR(0.0f, hit.Distance(quarter), 1e-4f);
        EXPECT_NEAR(0.5f, position, 1e-5f);
    }
    // Through the centre of the sheet the ray runs between the two staffs and must pick neither.
    const Toolbox::CRay<float> beside(sheet.centre - sheet.v * 10.0f, sheet.v);
    EXPECT_FALSE(set.PickBasePlaneAxis(beside, 0.01f, distance, hit, position));

    int corner = -1;
    const Toolbox::CRay<float> toCorner(Toolbox::CPoint<float>(2, 1, 10), Toolbox::CVector<float>(0, 0, -1));
    ASSERT_TRUE(set.PickBasePlaneCorner(toCorner, 0.2f, distance, hit, corner));
    // Corners are numbered row x 2 + column, so (1, 1) at (2, 1) is 3. Unlike a staff, a corner is
    // hit on the sphere around it: 10 - 0.2 = 9.8.
    EXPECT_EQ(3, corner);
    EXPECT_FLOAT_EQ(9.8f, distance);
}

TEST(CLandmarkDataQueriesTest, MeshDataScaleFromTheMeshOrElseTheLandmarks)
{
    CLandmarkData landmarks;
    landmarks.FindOrAddPoint(MakePoint(0, 0, 0), -1.0f);
    landmarks.FindOrAddPoint(MakePoint(40, 80, 120), -1.0f);
    CMesh mesh;
    // The scale is the sum of the three extents over 400: (40 + 80 + 120) / 400 = 0.6. An empty
    // set has the default box of side 2, which gives 6 / 400.
    EXPECT_FLOAT_EQ(0.6f, GetMeshDataScale(mesh, landmarks)) << "a mesh without vertices";
    EXPECT_FLOAT_EQ(6.0f / 400, GetMeshDataScale(mesh, CLandmarkData())) << "the bounds of an empty set";

    ASSERT_TRUE(mesh.Allocate(2, 0));
    mesh.GetVertex(1) = Toolbox::CPoint<float>(4, 0, 0);
    mesh.ComputeBounds();
    // 4 / 400 = 0.01 from the mesh's x extent alone; the landmarks, which would give 0.6, no
    // longer count once the mesh has vertices.
    EXPECT_FLOAT_EQ(0.01f, GetMeshDataScale(mesh, landmarks));
}

TEST(CLandmarkDataQueriesTest, CollectPairedPrimitiveListsKeepsThePairedOnes)
{
    CLandmarkData set = SetWithPoints(3);
    CPrimitiveSelection selection;
    selection.curves = {5, 2, 9};
    selection.singlePoints = {1};
    CollectPairedPrimitiveLists(set, &selection);
    EXPECT_TRUE(selection.curves.empty()) << "nothing is paired without an active correspondence";

    set.SelectCorrespondence("b.ply");
    for (int curve : {2, 3, 5})
        set.GetActiveCorrespondence()->SetCurvePair(curve, 0, false);
    // The call above emptied the list in place, so it is filled again. Of 5, 2 and 9, the unpaired
    // 9 is dropped and the rest come back in ascending order; curve 3 is paired but was not asked
    // for, so it is not added.
    selection.curves = {5, 2, 9};
    CollectPairedPrimitiveLists(set, &selection);
    EXPECT_EQ((std::vector<int>{2, 5}), selection.curves);
    // A null selection must be accepted; the test only needs the call to return.
    CollectPairedPrimitiveLists(set, nullptr);
}
