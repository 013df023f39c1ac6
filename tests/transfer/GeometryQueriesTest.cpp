/*
 * Checks small geometry helpers against answers worked out by hand or found by brute force. The
 * closest-point function is held against a dense sampling of the same triangle; the other helpers
 * get inputs whose result is easy to derive. Much of the weight lies on degenerate input, such as
 * collapsed triangles, a vertex without triangles and a zero quaternion. Tests share no state, but
 * within a test output variables are reused, so some checks rely on what an earlier call left in
 * them.
 */
#include "transfer/BarycentricWeights.h"
#include "toolbox/ClosestPointOnTriangle.h"
#include "transfer/ColourRamp.h"
#include "transfer/ComparePairs.h"
#include "transfer/Quaternion.h"
#include "transfer/ValueRange.h"
#include "transfer/VertexOneRing.h"

#include "TransferTestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using Toolbox::CPoint;
using Toolbox::CVector;

// The nearest of a dense sampling of the triangle (edges included).
CPoint<float> SampledClosest(const CPoint<float>& q, const CPoint<float>& a, const CPoint<float>& b,
                             const CPoint<float>& c)
{
    // For the 2-unit edge P0P1 of the test below, 400 steps put samples 0.005 apart, which fits
    // the 0.01 tolerance there; a coarser sampling would need a wider one.
    constexpr int kSteps = 400;
    float best = std::numeric_limits<float>::max();
    CPoint<float> bestPoint;
    // Keeping i + j within kSteps keeps s + t at most 1, so no sample leaves the triangle, and the
    // corners are among the samples.
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; i + j <= kSteps; ++j)
        {
            const float s = static_cast<float>(i) / kSteps, t = static_cast<float>(j) / kSteps;
            CPoint<float> p = a;
            p += (b - a) * s + (c - a) * t;
            const float d = (p - q).SquaredLength();
            if (d < best)
            {
                best = d;
                bestPoint = p;
            }
        }
    return bestPoint;
}

TEST(GeometryQueriesTest, ClosestPointOnTriangleInEverySevenRegions)
{
    const CPoint<float> p0(0, 0, 0), p1(2, 0, 0), p2(0.5f, 1.5f, 0);
    struct Case
    {
        const char* region;
        CPoint<float> query;
    };
    // Here s runs from P0 to P1 and t from P0 to P2. For "inside", t = 0.4 / 1.5 = 0.27 and s =
    // (0.6 - 0.5 * 0.27) / 2 = 0.23, so s + t is about 0.5. The last query lands on P1 again, from
    // farther off.
    const Case cases[] = {{"inside", {0.6f, 0.4f, 1}},     {"edge s=0", {-1, 0.7f, 0.5f}},
                          {"edge t=0", {1, -1, -0.3f}},    {"edge s+t=1", {1.5f, 1.2f, 0.2f}},
                          {"corner P0", {-1, -1, 0.4f}},   {"corner P1", {3, -0.5f, 0}},
                          {"corner P2", {0.4f, 2.5f, -1}}, {"beyond P1 far", {10, 0.1f, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.region);
        const CPoint<float> exact = ClosestPointOnTriangle(c.query, p0, p1, p2);
        const CPoint<float> sampled = SampledClosest(c.query, p0, p1, p2);
        EXPECT_NEAR(0, (exact - sampled).Length(), 0.01f);
        // One-sided: the exact point may beat the best sample but must not be farther away than
        // it, apart from rounding.
        EXPECT_LE((exact - c.query).Length(), (sampled - c.query).Length() + 1e-5f);
    }
    const CPoint<float> foot = ClosestPointOnTriangle({0.6f, 0.4f, 1}, p0, p1, p2);
    EXPECT_FLOAT_EQ(0.6f, foot.x);
    EXPECT_FLOAT_EQ(0.4f, foot.y);
    EXPECT_EQ(p1, ClosestPointOnTriangle({3, -0.5f, 0}, p0, p1, p2));
    // Degenerate triangles give a finite point on them.
    const CPoint<float> line = ClosestPointOnTriangle({1, 1, 0}, p0, p1, {1, 0, 0});
    // The three corners lie on the x axis between 0 and 2, so the foot of (1, 1, 0) is (1, 0, 0).
    EXPECT_NEAR(1.0f, line.x, 1e-6f);
    EXPECT_NEAR(0.0f, line.y, 1e-6f);
    const CPoint<float> dot = ClosestPointOnTriangle({1, 1, 0}, p0, p0, p0);
    EXPECT_EQ(p0, dot);
}

TEST(GeometryQueriesTest, VertexOneRingFindsTheNearestTriangle)
{
    const CMesh grid = MakeGridMesh(3, 1.0f);
    // The query's foot (1.2, 1.7, 0) must come back unmoved, so it has to lie inside one of the
    // six triangles around vertex 4.
    const VertexOneRing ring(grid, 4, CPoint<float>(1.2f, 1.7f, 0.5f));
    EXPECT_EQ(6, ring.GetTriangleCount());
    CPoint<float> point;
    int triangle = -1;
    ring.FindClosestPoint(point, triangle);
    EXPECT_FLOAT_EQ(1.2f, point.x);
    EXPECT_FLOAT_EQ(1.7f, point.y);
    EXPECT_FLOAT_EQ(0.0f, point.z);
    const TRI& tri = grid.GetTriangle(triangle);
    float w[3];
    BarycentricWeights(point, grid.GetVertex(tri.GetVertex(0)), grid.GetVertex(tri.GetVertex(1)),
                       grid.GetVertex(tri.GetVertex(2)), w[0], w[1], w[2]);
    // The sign of the third weight is enough, since a point off the triangle shows up there; see
    // the BarycentricWeights test.
    EXPECT_GE(w[2], -1e-5f) << "the found triangle holds the point";

    const CMesh lonely = MakeMesh({{0, 0, 0}, {1, 0, 0}}, {});
    const VertexOneRing empty(lonely, 0, CPoint<float>(1, 1, 1));
    // With no triangles around the vertex the index keeps the caller's value, while point, still
    // (1.2, 1.7, 0) from the search above, is overwritten.
    int untouched = 77;
    empty.FindClosestPoint(point, untouched);
    EXPECT_EQ(CPoint<float>(0, 0, 0), point);
    EXPECT_EQ(77, untouched);
}

TEST(GeometryQueriesTest, BarycentricWeights)
{
    const CPoint<float> a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    float wa, wb, wc;
    BarycentricWeights({0.25f, 0.25f, 0}, a, b, c, wa, wb, wc);
    EXPECT_FLOAT_EQ(0.5f, wa);
    EXPECT_FLOAT_EQ(0.25f, wb);
    EXPECT_FLOAT_EQ(0.25f, wc);
    // Signed weights here would be -3, 2 and 2, with the minus at A. The function instead keeps
    // the first two non-negative and puts the minus on the third.
    BarycentricWeights({2, 2, 0}, a, b, c, wa, wb, wc);
    EXPECT_GE(wa, 0);
    EXPECT_GE(wb, 0);
    EXPECT_LT(wc, 0) << "only wC shows a point off the triangle";
    // Zero area: weight 1 at the corner nearest P, never NaN.
    BarycentricWeights({2.1f, 0, 0}, a, {1, 0, 0}, {2, 0, 0}, wa, wb, wc);
    // The corners sit at x = 0, 1 and 2, so P at 2.1 is nearest to C.
    EXPECT_EQ(0, wa);
    EXPECT_EQ(0, wb);
    EXPECT_EQ(1, wc);
    BarycentricWeights({5, 5, 5}, a, a, a, wa, wb, wc);
    // With three equal corners the tie goes to A.
    EXPECT_EQ(1, wa);
    EXPECT_EQ(0, wb + wc);
}

TEST(GeometryQueriesTest, ColourRampValueRangeAndPairOrder)
{
    using Colour = std::array<std::uint8_t, 3>;
    EXPECT_EQ((Colour{0, 0, 255}), ColourRamp(0, 0, 4));
    EXPECT_EQ((Colour{0, 255, 0}), ColourRamp(2, 0, 4));
    EXPECT_EQ((Colour{255, 0, 0}), ColourRamp(4, 0, 4));
    // 0.5 is an eighth of the range: green has reached half of 255, 127.5 cut to 127, while blue
    // is still full.
    EXPECT_EQ((Colour{0, 127, 255}), ColourRamp(0.5f, 0, 4));
    EXPECT_EQ((Colour{255, 0, 0}), ColourRamp(9, 0, 4)) << "clamped";
    EXPECT_EQ((Colour{0, 0, 255}), ColourRamp(3, 3, 3)) << "min = max: min's colour";

    float low = 7, high = 7;
    EXPECT_FALSE(ValueRange({}, low, high));
    EXPECT_EQ(7, low);
    EXPECT_TRUE(ValueRange({3, -2, 8, 1}, low, high));
    EXPECT_EQ(-2, low);
    EXPECT_EQ(8, high);

    // Sorting by item number would put 2 and 0 in front; the expected 1 and 2 show that the value
    // decides.
    std::vector<ItemValuePair> pairs = {{0, 2}, {1, 5}, {2, -1}};
    std::sort(pairs.begin(), pairs.end(), ComparePairsDescending);
    EXPECT_EQ(1, pairs[0].item);
    std::sort(pairs.begin(), pairs.end(), ComparePairsAscending);
    EXPECT_EQ(2, pairs[0].item);
}

TEST(GeometryQueriesTest, Quaternion)
{
    Quaternion q;
    // Set normalises, and four zeros, which have no direction, become the identity.
    q.Set(0, 0, 0, 0);
    EXPECT_EQ(1, q.w);
    EXPECT_EQ(0, q.x + q.y + q.z);
    q.Set(2, 0, 0, 0);
    EXPECT_EQ(1, q.w);
    q.FromAxisAngle({0, 0, 3}, 0);
    EXPECT_FLOAT_EQ(1, q.w);
    q.FromAxisAngle({0, 0, 0}, 1.0f);
    EXPECT_FLOAT_EQ(1, q.w);

    CVector<float> axis;
    float angle = -1;
    Quaternion().ToAxisAngle(axis, angle);
    EXPECT_EQ(0, angle);
    EXPECT_EQ(CVector<float>(0, 0, 0), axis);

    const float quarter = static_cast<float>(M_PI / 2);
    // The axis has length 2 but comes back with length 1, and the positive quarter turn about z
    // takes x to y.
    q.FromAxisAngle({0, 0, 2}, quarter);
    q.ToAxisAngle(axis, angle);
    EXPECT_NEAR(quarter, angle, 1e-5f);
    EXPECT_NEAR(1, axis.z, 1e-5f);
    const CVector<float> turned = q.Rotate({1, 0, 0});
    EXPECT_NEAR(0, turned.x, 1e-6f);
    EXPECT_NEAR(1, turned.y, 1e-6f);

    const Quaternion scaled = q.Scale(3);
    EXPECT_FLOAT_EQ(q.w, scaled.w) << "scaling normalises again";
    const Quaternion divided = q.Divide(0.5f);
    EXPECT_FLOAT_EQ(q.z, divided.z);
    Quaternion sum = q;
    sum.Add(1, 0, 0, 0);
    EXPECT_FLOAT_EQ(q.w + 1, sum.w) << "adding does not normalise";
    // x and y are zero for a turn about z, so the squares of w and z alone must add up to 1.
    EXPECT_NEAR(1, sum.Normalised().w * sum.Normalised().w + sum.Normalised().z * sum.Normalised().z, 1e-6f);
    Quaternion zero = Quaternion();
    // The default quaternion is the identity, so adding -1 to w leaves four zeros.
    zero.Add(-1, 0, 0, 0);
    EXPECT_EQ(1, zero.Normalised().w) << "a zero quaternion normalises to the identity";
}

} // namespace
