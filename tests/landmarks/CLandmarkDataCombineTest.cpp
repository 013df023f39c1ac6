#include "LandmarkTestSupport.h"

#include "landmarks/CLandmarkCombineInput.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CSimplePointSet.h"

using namespace LandmarkTest;
using Point = Toolbox::CPoint<float>;
using Vec = Toolbox::CVector<float>;

namespace
{
constexpr float kTolerance = 1e-5f;

Point APoint(int i)
{
    return Point(float(i), 0, 0);
}
Point BPoint(int i)
{
    return Point(float(i), 10, float(2 * i));
}

// A: points a0..a5, single points on a0 and a1, a curve a2, a3, a4, dimensions (a0, a1) and (a0, a5), the
// base plane's corners 0 and 1 on a0 and a2. B: points b0..b5, single points on b1 and b0, a curve b4, b3,
// b2, one dimension. A's correspondence pairs its single points crosswise and the curves reversed.
void MakePair(CLandmarkData& a, CLandmarkData& b)
{
    a = CLandmarkData();
    b = CLandmarkData();
    a.SetModelName("a.ply");
    b.SetModelName("b.ply");
    for (int i = 0; i < 6; ++i)
    {
        a.FindOrAddPoint(MakePoint(APoint(i).x, APoint(i).y, APoint(i).z), -1.0f);
        b.FindOrAddPoint(MakePoint(BPoint(i).x, BPoint(i).y, BPoint(i).z), -1.0f);
    }
    a.AddSinglePoint(0);
    a.AddSinglePoint(1);
    a.AddCurve(2, 3, 4);
    a.AddDimension(0, 1);
    a.AddDimension(0, 5);
    a.SetBasePlanePoint(0, 0);
    a.SetBasePlanePoint(1, 2);
    b.AddSinglePoint(1);
    b.AddSinglePoint(0);
    b.AddCurve(4, 3, 2);
    b.AddDimension(2, 3);
    a.SelectCorrespondence("b.ply");
    a.GetActiveCorrespondence()->SetSinglePointPair(0, 1);
    a.GetActiveCorrespondence()->SetSinglePointPair(1, 0);
    a.GetActiveCorrespondence()->SetCurvePair(0, 0, true);
}

// Blend a and b at t, unscaled and unaligned.
CLandmarkCombineInput Blend(const CLandmarkData& a, const CLandmarkData& b, float t)
{
    CLandmarkCombineInput input;
    input.setA = &a;
    input.setB = &b;
    input.t = t;
    return input;
}

Point Lerp(const Point& p, const Point& q, float t)
{
    return p + (q - p) * t;
}

void ExpectNear(const Point& expected, const Point& actual, const std::string& what)
{
    EXPECT_NEAR(0.0f, expected.Distance(actual), kTolerance)
        << what << ": expected (" << expected.x << ", " << expected.y << ", " << expected.z << "), got ("
        << actual.x << ", " << actual.y << ", " << actual.z << ")";
}
} // namespace

TEST(CLandmarkDataCombineTest, PairedPrimitivesAreBlended)
{
    CLandmarkData a, b;
    MakePair(a, b);
    for (float t : {0.0f, 0.25f, 1.0f})
    {
        SCOPED_TRACE(t);
        CLandmarkData combined;
        combined.CombineFrom(Blend(a, b, t));
        // Points in the order they were blended: the single points' (a0, b0), (a1, b1), then the
        // curve's ends and middle taken in B's order, A's reversed: (a4, b4), (a3, b3), (a2, b2).
        const std::pair<int, int> blended[5] = {{0, 0}, {1, 1}, {4, 4}, {3, 3}, {2, 2}};
        ASSERT_EQ(5, combined.GetNumberOfPoints());
        for (int k = 0; k < 5; ++k)
            ExpectNear(Lerp(APoint(blended[k].first), BPoint(blended[k].second), t),
                       combined.GetPoint(k).position, "point " + std::to_string(k));
        ASSERT_EQ(2, combined.GetNumberOfSinglePoints());
        EXPECT_EQ(0, combined.GetSinglePoint(0).GetPointIndex());
        EXPECT_EQ(1, combined.GetSinglePoint(1).GetPointIndex());
        ASSERT_EQ(1, combined.GetNumberOfCurves());
        EXPECT_EQ((std::vector<int>{2, 3, 4}), IndicesOf(combined.GetCurve(0)));
        // A has more dimensions: (a0, a1) is kept, (a0, a5) has an unblended point.
        ASSERT_EQ(1, combined.GetNumberOfDimensions());
        EXPECT_EQ((std::vector<int>{0, 1}), IndicesOf(combined.GetDimension(0)));
        // Base-plane corner 1 (a2) was not yet blended when the base plane was taken over.
        EXPECT_EQ(0, combined.GetBasePlane().GetPointIndex(0));
        EXPECT_EQ(-1, combined.GetBasePlane().GetPointIndex(1));
        EXPECT_EQ(0, combined.GetNumberOfCorrespondences());
        EXPECT_LANDMARKS_VALID(combined);
    }
}

TEST(CLandmarkDataCombineTest, NameCarriesBothModelsAndThePosition)
{
    CLandmarkData a, b;
    MakePair(a, b);
    CLandmarkData combined;
    combined.CombineFrom(Blend(a, b, 0.25f));
    EXPECT_EQ("a.plyb.ply0.2500", combined.GetModelName());
}

TEST(CLandmarkDataCombineTest, WithoutAnActiveCorrespondenceTheSetIsEmpty)
{
    CLandmarkData a, b;
    MakePair(a, b);
    a.SelectCorrespondence("");
    CLandmarkData combined = SetWithPoints(3);
    combined.AddGroup();
    combined.CombineFrom(Blend(a, b, 0.5f));
    EXPECT_EQ(0, combined.GetNumberOfPoints());
    EXPECT_EQ(0, combined.GetNumberOfSinglePoints());
    EXPECT_EQ(0, combined.GetNumberOfDimensions()) << "no dimension point was blended";
    EXPECT_EQ("a.plyb.ply0.5000", combined.GetModelName());
    EXPECT_EQ(1, combined.GetNumberOfGroups()) << "groups stay";
}

TEST(CLandmarkDataCombineTest, PointUsedTwiceIsBlendedOnce)
{
    CLandmarkData a, b;
    MakePair(a, b);
    // A's single point 1 now sits on a2, which the curve uses too; both partners in B are b2.
    CLandmarkData shared = a;
    shared.DeleteSinglePoint(1);
    shared.AddSinglePoint(2);
    b.AddSinglePoint(2);
    shared.GetActiveCorrespondence()->SetSinglePointPair(1, 2);
    CLandmarkData combined;
    combined.CombineFrom(Blend(shared, b, 0.0f));
    EXPECT_EQ(4, combined.GetNumberOfPoints());
    EXPECT_EQ(combined.GetSinglePoint(1).GetPointIndex(), combined.GetCurve(0).GetPointIndex(2));
}

TEST(CLandmarkDataCombineTest, PointsAreScaledAndAlignedBeforeBlending)
{
    CLandmarkData a, b;
    MakePair(a, b);
    CSimplePointSet from, to;
    for (const Point& p : {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1)})
    {
        from.AddPoint(p, false, 0);
        to.AddPoint(p + Vec(0, 0, 5), false, 0);
    }
    CHornAlignment shiftUp;
    ASSERT_TRUE(shiftUp.Compute(from, to));
    CLandmarkCombineInput input = Blend(a, b, 0.0f);
    input.scaleA = 2;
    input.centreA = Point(1, 1, 1);
    input.alignmentA = &shiftUp;
    CLandmarkData combined;
    combined.CombineFrom(input);
    // a1 = (1, 0, 0): scaled about (1, 1, 1) to (1, -1, -1), then moved up by 5.
    ExpectNear(Point(1, -1, 4), combined.GetPoint(1).position, "a1");
}

TEST(CLandmarkDataCombineTest, PatchesBlendTheOrientedGridOfA)
{
    CLandmarkData a = SetWithPoints(9), b = SetWithPoints(9);
    a.SetModelName("a.ply");
    b.SetModelName("b.ply");
    const CPatch::CIndexGrid grid = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    a.AddPatch(grid);
    b.AddPatch(grid);
    a.SelectCorrespondence("b.ply");
    a.GetActiveCorrespondence()->SetPatchPair(0, 0, true, 0);
    CLandmarkData combined;
    combined.CombineFrom(Blend(a, b, 0.0f));
    ASSERT_EQ(1, combined.GetNumberOfPatches());
    // Flipped across the anti-diagonal, A's corner 8 meets B's corner 0.
    const int first = combined.GetPatch(0).GetPointIndices()[0];
    EXPECT_FLOAT_EQ(8.0f, combined.GetPoint(first).position.x);
}

TEST(CLandmarkDataCombineTest, SetCanBeCombinedIntoItself)
{
    CLandmarkData a, b;
    MakePair(a, b);
    CLandmarkData expected;
    expected.CombineFrom(Blend(a, b, 0.5f));
    a.CombineFrom(Blend(a, b, 0.5f));
    EXPECT_EQ(expected.GetNumberOfPoints(), a.GetNumberOfPoints());
    EXPECT_EQ(PointXs(expected), PointXs(a));
}
