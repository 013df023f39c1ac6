/*
 * Pins down the arithmetic between points, vectors and rays with small numbers that floats hold
 * exactly, so plain equality is enough.
 */
#include "toolbox/CPoint.h"
#include "toolbox/CRay.h"

#include <gtest/gtest.h>

using Toolbox::CPoint;
using Toolbox::CRay;
using Toolbox::CVector;

TEST(CPointTest, DistanceAndDifference)
{
    const CPoint<float> a(1, 2, 3), b(4, 6, 3);
    EXPECT_EQ(5.0f, a.Distance(b));
    EXPECT_EQ(5.0f, b.Distance(a));
    EXPECT_EQ(0.0f, a.Distance(a));
    // The result leads from the argument to the object: 1 - 4 = -3 and 2 - 6 = -4.
    EXPECT_EQ(CVector<float>(-3, -4, 0), a.Subtract(b));
    EXPECT_EQ(CVector<float>(3, 4, 0), b - a);
}

TEST(CPointTest, PointsMoveByVectors)
{
    const CPoint<float> p(1, 2, 3);
    const CVector<float> v(0.5f, 0, -1);
    EXPECT_EQ(CPoint<float>(1.5f, 2, 2), p + v);
    EXPECT_EQ(CPoint<float>(0.5f, 2, 4), p - v);
    EXPECT_EQ(p, (p + v) - v);
    EXPECT_EQ(CVector<float>(1, 2, 3), CVector<float>(p));
    EXPECT_EQ(p, CPoint<float>(CVector<float>(1, 2, 3)));
}

TEST(CRayTest, PointAtWalksAlongTheUnnormalisedDirection)
{
    const CRay<float> ray(CPoint<float>(1, 1, 1), CVector<float>(0, 2, 0));
    EXPECT_EQ(CPoint<float>(1, 1, 1), ray.PointAt(0.0f));
    // The direction has length 2, so parameter 1 moves two units, from y = 1 to 3; a normalised
    // direction would stop at 2.
    EXPECT_EQ(CPoint<float>(1, 3, 1), ray.PointAt(1.0f));
    EXPECT_EQ(CPoint<float>(1, -3, 1), ray.PointAt(-2.0f));
}
