/*
 * Checks the chain from paired points to a stretch: a pair list is summed into a self and a cross
 * outer product matrix, the plane is computed from these two, and its angle and stretch factor are
 * read afterwards. The uniaxial stretch matrix is tested separately through its entries and its
 * determinant. Compute can refuse its input, so its result is checked before the values are relied
 * on.
 */
#include "morphometrics/CMatrix3x3.h"
#include "morphometrics/CPointPairList.h"
#include "morphometrics/CStretchPlane.h"
#include "morphometrics/UniaxialStretch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Expands along the first row; a result of 1 means that the matrix keeps volume.
double Determinant(const CMatrix3x3& m)
{
    return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
           m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
           m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

} // namespace

TEST(CStretchPlaneTest, OuterProductSumsOfOnePair)
{
    // With a = (1, 0, 0) and b = (0, 1, 0), the self sum aa' + bb' is diag(1, 1, 0), and the cross
    // sum ab' + ba' has ones only at (0, 1) and (1, 0).
    CPointPairList pairs;
    pairs.Add(CPointPair(CVector3d(1, 0, 0), CVector3d(0, 1, 0)));
    CMatrix3x3 self;
    CMatrix3x3 cross;
    pairs.SumOfSelfOuterProducts(self);
    pairs.SumOfCrossOuterProducts(cross);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(r == c && r < 2 ? 1.0 : 0.0, self.At(r, c)) << "(" << r << ", " << c << ")";
            EXPECT_EQ((r == 0 && c == 1) || (r == 1 && c == 0) ? 1.0 : 0.0, cross.At(r, c));
        }
    }
    // Translate subtracts its vector: the second point (0, 1, 0) moves to x = 0 - 1 = -1 and y = 1
    // - 1 = 0.
    pairs.Translate(CVector3d(1, 1, 1));
    EXPECT_EQ(-1.0, pairs.Get(0).Get(1).x);
    EXPECT_EQ(0.0, pairs.Get(0).Get(1).y);
}

TEST(CStretchPlaneTest, UniaxialStretchKeepsVolume)
{
    CMatrix3x3 m;
    // A factor s gives s^(2/3) along the axis and s^(-1/3) across it. For 8 these are 4 and 0.5,
    // whose ratio is 8 and whose product 4 * 0.5 * 0.5 is 1.
    UniaxialStretch(m, CVector3d(0, 0, 1), 8);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(r != c ? 0.0 : (r == 2 ? 4.0 : 0.5), m.At(r, c), 1e-15);
    // Scales (1, -1, 1) to unit length, so the oblique axis adds no scaling of its own.
    const double d = 1 / std::sqrt(3.0);
    for (double s : {1.0, 0.3, 2.5})
    {
        UniaxialStretch(m, CVector3d(d, -d, d), s);
        EXPECT_NEAR(1.0, Determinant(m), 1e-12) << s;
    }
    UniaxialStretch(m, CVector3d(d, -d, d), 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(r == c ? 1.0 : 0.0, m.At(r, c), 1e-15);
}

TEST(CStretchPlaneTest, NoShearGivesTheQuarterAngleAndNoStretch)
{
    // Pairs mirror-symmetric about the plane x = 0 and spread unevenly: the plane finds no shear.
    CPointPairList pairs;
    pairs.Add(CPointPair(CVector3d(1, 2, 0.5), CVector3d(-1, 2, 0.5)));
    pairs.Add(CPointPair(CVector3d(3, -1, 1), CVector3d(-3, -1, 1)));
    pairs.Add(CPointPair(CVector3d(0.5, 0.2, -2), CVector3d(-0.5, 0.2, -2)));
    CMatrix3x3 self;
    CMatrix3x3 cross;
    CStretchPlane plane;
    // Each sum fills its own matrix and hands it on as the argument, so the order in which the two
    // arguments are evaluated does not matter.
    ASSERT_TRUE(plane.Compute(pairs.SumOfSelfOuterProducts(self), pairs.SumOfCrossOuterProducts(cross)));
    EXPECT_NEAR(0, plane.GetTheta(), 1e-9);
    EXPECT_NEAR(M_PI / 4, plane.BestAngle(), 1e-9);
    EXPECT_NEAR(1, plane.StretchFactor(plane.BestAngle()), 1e-9);
}

TEST(CStretchPlaneTest, RefusesSumsThatDetermineNoPlane)
{
    CMatrix3x3 self;
    CMatrix3x3 cross;
    CStretchPlane plane;
    // Singular self sum: every point on the x axis.
    CPointPairList line;
    line.Add(CPointPair(CVector3d(1, 0, 0), CVector3d(-2, 0, 0)));
    EXPECT_FALSE(plane.Compute(line.SumOfSelfOuterProducts(self), line.SumOfCrossOuterProducts(cross)));
    // A multiple of the identity.
    CPointPairList isotropic;
    // A point on each axis and its opposite add 1 + 1 to that diagonal entry, so the self sum is 2
    // times the identity and prefers no direction.
    isotropic.Add(CPointPair(CVector3d(1, 0, 0), CVector3d(-1, 0, 0)));
    isotropic.Add(CPointPair(CVector3d(0, 1, 0), CVector3d(0, -1, 0)));
    isotropic.Add(CPointPair(CVector3d(0, 0, 1), CVector3d(0, 0, -1)));
    EXPECT_FALSE(
        plane.Compute(isotropic.SumOfSelfOuterProducts(self), isotropic.SumOfCrossOuterProducts(cross)));
    // After refusals alone, theta reads exactly zero.
    EXPECT_EQ(0.0, plane.GetTheta());
}
