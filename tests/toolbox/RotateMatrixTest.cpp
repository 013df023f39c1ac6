#include "toolbox/RotateMatrix.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/RotatePointAboutAxis.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{

constexpr double kTolerance = 1e-6;

void ExpectNear(const CMatrix4x4::Vector4& expected, const CMatrix4x4::Vector4& actual)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], actual[i], kTolerance) << "component " << i;
}

} // namespace

TEST(RotateMatrixTest, TurnsByMinusTheAngleAndMultipliesOnTheRight)
{
    const double quarter = std::numbers::pi / 2;
    const struct
    {
        const char* name;
        void (*rotate)(double, CMatrix4x4&);
        CMatrix4x4::Vector4 in;
        CMatrix4x4::Vector4 out;
    } cases[] = {
        // A right-hand quarter turn backwards: y goes to -z about x, z to -x about y, x to -y about z.
        {"X", RotateMatrixX, {0, 1, 0, 1}, {0, 0, -1, 1}},
        {"Y", RotateMatrixY, {0, 0, 1, 1}, {-1, 0, 0, 1}},
        {"Z", RotateMatrixZ, {1, 0, 0, 1}, {0, -1, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMatrix4x4 rotation;
        c.rotate(quarter, rotation);
        CMatrix4x4::Vector4 v = c.in;
        rotation.Transform(v);
        ExpectNear(c.out, v);

        // M := M * R: the rotation acts before a translation already in M.
        CMatrix4x4 translated;
        translated.At(0, 3) = 5.0;
        c.rotate(quarter, translated);
        v = c.in;
        translated.Transform(v);
        ExpectNear({c.out[0] + 5.0, c.out[1], c.out[2], 1.0}, v);
    }
}

TEST(RotatePointAboutAxisTest, TurnsAboutTheAxisByMinusTheAngle)
{
    const float third = static_cast<float>(2 * std::numbers::pi / 3);
    const float quarter = static_cast<float>(std::numbers::pi / 2);
    const struct
    {
        const char* name;
        Toolbox::CVector<float> axis;
        float angle;
        Toolbox::CVector<float> in;
        Toolbox::CVector<float> out;
    } cases[] = {
        {"AboutZ", {0, 0, 5}, quarter, {1, 0, 0}, {0, -1, 0}},
        {"AboutY", {0, 2, 0}, quarter, {1, 0, 0}, {0, 0, 1}},
        {"AboutMinusX", {-1, 0, 0}, quarter, {0, 1, 0}, {0, 0, 1}},
        // A third of a turn backwards about the diagonal carries x to z, z to y, y to x.
        {"AboutDiagonal", {1, 1, 1}, third, {1, 0, 0}, {0, 0, 1}},
        {"AboutDiagonalKeepsLength", {1, 1, 1}, third, {0, 2, 0}, {2, 0, 0}},
        {"PointOnTheAxisStays", {1, 2, 3}, 1.0f, {2, 4, 6}, {2, 4, 6}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Toolbox::CVector<float> point = c.in;
        RotatePointAboutAxis(c.axis, c.angle, point);
        EXPECT_NEAR(c.out.x, point.x, 1e-5);
        EXPECT_NEAR(c.out.y, point.y, 1e-5);
        EXPECT_NEAR(c.out.z, point.z, 1e-5);
    }
}
