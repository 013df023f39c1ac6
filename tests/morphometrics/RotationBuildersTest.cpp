/*
 * Checks the rotation, basis and Motani matrix builders against values worked out by hand, and the
 * pair error built on them. ExpectNear compares whole matrices, while Apply turns a vector to show
 * what a matrix does to it. Inputs that define no matrix are tested too, with the output argument
 * examined afterwards to see what a refused call left in it.
 */
#include "morphometrics/MotaniMatrices.h"
#include "morphometrics/RotationBuilders.h"
#include "toolbox/CRigidTransform.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr float kTolerance = 1e-5f;

// expected is listed row by row: with 3 columns, element 5 is row 1, column 2. Only listed
// elements are compared, so list them all; a tolerance of 0 demands equality.
void ExpectNear(std::initializer_list<float> expected, const MathMatrixBase<float>& actual, float tolerance)
{
    int i = 0;
    for (float value : expected)
    {
        EXPECT_NEAR(value, actual.GetValue(i / actual.GetCols(), i % actual.GetCols()), tolerance)
            << "element " << i;
        ++i;
    }
}

// m (3 x 3 or larger) times v.
std::array<float, 3> Apply(const MathMatrixBase<float>& m, const float v[3])
{
    std::array<float, 3> out{};
    for (int r = 0; r < 3; ++r)
        out[r] = m.GetValue(r, 0) * v[0] + m.GetValue(r, 1) * v[1] + m.GetValue(r, 2) * v[2];
    return out;
}

} // namespace

TEST(RotationBuildersTest, RotationsOfKnownAngles)
{
    MathMatrixBase<float> m(3, 3);
    RotationAboutX(0, m);
    ExpectNear({1, 0, 0, 0, 1, 0, 0, 0, 1}, m, 0);
    // The float nearest to pi / 2 has a cosine that is not quite 0, hence the tolerance. On column
    // vectors this matrix takes +y to -z, the opposite sense to the quaternion case below, which
    // takes +x to +y.
    RotationAboutX(static_cast<float>(M_PI / 2), m);
    ExpectNear({1, 0, 0, 0, 0, 1, 0, -1, 0}, m, kTolerance);

    CRigidTransform t;
    // The scalar part comes first. The translation is nonzero so that it would show if it leaked
    // into the rotation.
    t.SetFromQuaternion({5, 6, 7}, {std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)}); // 90 degrees about z
    MathMatrixBase<float> rotation;
    RotationOfRigidTransform(t, rotation);
    ExpectNear({0, -1, 0, 1, 0, 0, 0, 0, 1}, rotation, kTolerance);
}

TEST(RotationBuildersTest, RotationFromDirectionCarriesTheDirectionOntoPlusX)
{
    const float directions[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {-2, 0.5f, 3}, {0.1f, -4, -1}};
    for (const auto& v : directions)
    {
        SCOPED_TRACE(testing::Message() << v[0] << ", " << v[1] << ", " << v[2]);
        MathMatrixBase<float> m(4, 4);
        ASSERT_TRUE(RotationFromDirection(v, m));
        // The directions are not unit vectors, so the turned x must equal the length, about 3.64
        // for (-2, 0.5, 3), and the tolerance grows with it.
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const std::array<float, 3> turned = Apply(m, v);
        EXPECT_NEAR(length, turned[0], kTolerance * length);
        EXPECT_NEAR(0, turned[1], kTolerance * length);
        EXPECT_NEAR(0, turned[2], kTolerance * length);
        EXPECT_EQ(1.0f, m.GetValue(3, 3));
        EXPECT_EQ(0.0f, m.GetValue(3, 0));
    }
    MathMatrixBase<float> unchanged(4, 4);
    const float zero[3] = {0, 0, 0};
    EXPECT_FALSE(RotationFromDirection(zero, unchanged));
    EXPECT_EQ(0.0f, unchanged.GetValue(0, 0));
}

TEST(RotationBuildersTest, BasisFromDirection)
{
    MathMatrixBase<float> m(3, 3);
    // The 9 is a marker: it survives the refused call for the x axis, although element (0, 0) has
    // become 1.
    m.SetValue(0, 1, 9);
    EXPECT_FALSE(BasisFromDirection(1, 0, 0, m));
    ExpectNear({1, 9, 0, 0, 0, 0, 0, 0, 0}, m, 0);

    ASSERT_TRUE(BasisFromDirection(0, 0, 1, m));
    // The direction is the first column, so the transposed form has it as first row and carries it
    // onto +x.
    ExpectNear({0, -1, 0, 0, 0, -1, 1, 0, 0}, m, 0);
    ASSERT_TRUE(BasisFromDirectionTransposed(0, 0, 1, m));
    const float d[3] = {0, 0, 1};
    const std::array<float, 3> onto = Apply(m, d);
    EXPECT_EQ((std::array<float, 3>{1, 0, 0}), onto);
}

TEST(RotationBuildersTest, MotaniMatrices)
{
    MathMatrixBase<float> e;
    MathMatrixBase<float> m;
    // A = B = 100: no scaling, so M is the identity and E a rotation.
    ASSERT_TRUE(BuildMotaniMatrices(0.7f, 0.3f, 0.2f, 100, 100, e, m));
    ExpectNear({1, 0, 0, 0, 1, 0, 0, 0, 1}, m, kTolerance);
    // Transpose works in place, so it is done on a copy; E^T E = identity shows that the columns
    // of E are orthonormal.
    MathMatrixBase<float> et(e);
    et.Transpose();
    ExpectNear({1, 0, 0, 0, 1, 0, 0, 0, 1}, et.Multiply(e), kTolerance);

    // M stretches the direction d by A / 100.
    ASSERT_TRUE(BuildMotaniMatrices(0.7f, 0.3f, 0.2f, 150, 100, e, m));
    // d has unit length and depends on the first two angles only; the third, 0.2, does not enter.
    const float d[3] = {std::cos(0.7f) * std::cos(0.3f), std::sin(0.7f) * std::cos(0.3f), std::sin(0.3f)};
    const std::array<float, 3> stretched = Apply(m, d);
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(1.5f * d[r], stretched[r], kTolerance);

    // I = J = 0 puts d on the x axis: nothing is built.
    MathMatrixBase<float> untouched(1, 1);
    EXPECT_FALSE(BuildMotaniMatrices(0, 0, 0, 100, 100, untouched, untouched));
    EXPECT_EQ(1, untouched.GetRows());
}

TEST(RotationBuildersTest, MotaniPairError)
{
    const MathMatrixBase<float> centre(3, 1);
    MathMatrixBase<float> m(1, 1);
    CSimplePointSet points;
    EXPECT_EQ(0.0f, MotaniPairError(0.7f, 0.3f, 0, 100, 100, points, m, centre));
    EXPECT_EQ(1, m.GetRows()) << "no pair scored: M unchanged";

    // Distances 10 and 1 from the centre add 1; an odd last point is ignored.
    points.AddPoint({10, 0, 0}, false, 0);
    points.AddPoint({0, 1, 0}, false, 0);
    points.AddPoint({0, 0, 3}, false, 0);
    points.AddPoint({3, 0, 0}, false, 0);
    points.AddPoint({50, 50, 50}, false, 0);
    // The second pair, at distance 3 twice, adds 0. The first adds 1, as the difference of the
    // base 10 logarithms of 10 and 1 would, not 9 as the plain difference would.
    EXPECT_NEAR(1.0f, MotaniPairError(0.7f, 0.3f, 0, 100, 100, points, m, centre), kTolerance);
    EXPECT_EQ(3, m.GetRows());
    // A missing first point skips its pair.
    points.SetMissing(0, true);
    EXPECT_NEAR(0.0f, MotaniPairError(0.7f, 0.3f, 0, 100, 100, points, m, centre), kTolerance);
    // Angles that give no matrices score 1e8, not the 0 of an empty set; a float holds 1e8
    // exactly, so equality can be tested.
    EXPECT_EQ(100000000.0f, MotaniPairError(0, 0, 0, 100, 100, points, m, centre));
}
