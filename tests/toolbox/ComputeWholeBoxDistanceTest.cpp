// How far back a view must stand to show a turned box whole: at the distance found every corner lies in
// the picture, a little nearer one does not, and a narrower picture needs more distance.
#include "toolbox/ComputeWholeBoxDistance.h"

#include "common/TurnedFraming.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace
{
// Whether every corner lies in the picture with the eye at distance.
bool Whole(const Matrix& m, const Extent& e, double scaleX, double scaleY, double distance)
{
    for (int corner = 0; corner < 8; ++corner)
    {
        const double p[3] = {e[corner & 1], e[2 + ((corner >> 1) & 1)], e[4 + ((corner >> 2) & 1)]};
        double eye[3] = {m[12], m[13], m[14]};
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 3; ++k)
                eye[row] += m[4 * k + row] * p[k];
        const double depth = distance - eye[2];
        if (depth <= 0.0 || std::fabs(scaleX * eye[0]) > depth * (1 + 1e-6) ||
            std::fabs(scaleY * eye[1]) > depth * (1 + 1e-6))
            return false;
    }
    return true;
}
} // namespace

TEST(ComputeWholeBoxDistanceTest, TheLeastDistanceThatShowsTheTurnedBoxWhole)
{
    // The unit cube face on: its near face's corners (0.5, 0.5, 0.5) set the distance 0.5 + 0.5 f.
    const Extent cube = {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f};
    const Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_NEAR(0.5 + 0.5 * ScaleY(),
                ComputeWholeBoxDistance(identity.data(), cube.data(), ScaleY(), ScaleY()), 1e-6);

    const Extent scan = {-0.09f, 0.06f, 0.03f, 0.19f, -0.06f, 0.06f}; // the bunny's box
    const Extent plate = {10, 30, -5, 15, 2, 2.2f};
    const std::array<double, 3> turns[] = {
        {0, 0, 0}, {30, -50, 10}, {-75, 120, 45}, {90, 0, 0}, {200, 33, -17}};
    for (const Extent& extent : {cube, scan, plate})
        for (const double aspect : {0.5, 247.0 / 339.0, 1.0, 992.0 / 701.0})
            for (const auto& turn : turns)
            {
                SCOPED_TRACE(testing::Message()
                             << "aspect " << aspect << ", turn " << turn[0] << " " << turn[1] << " "
                             << turn[2] << ", extent from " << extent[0]);
                const Matrix m = TurnedFraming(extent, turn[0], turn[1], turn[2]);
                const double scaleX = ScaleY() / aspect;
                const double distance = ComputeWholeBoxDistance(m.data(), extent.data(), scaleX, ScaleY());
                EXPECT_TRUE(Whole(m, extent, scaleX, ScaleY(), distance));
                EXPECT_FALSE(Whole(m, extent, scaleX, ScaleY(), 0.99 * distance)) << "the least distance";
                EXPECT_LE(distance, ComputeWholeBoxDistance(m.data(), extent.data(), 1.5 * scaleX, ScaleY()))
                    << "a narrower picture needs at least as much";
            }
}
