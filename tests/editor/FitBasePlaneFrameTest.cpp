// The base-plane tool's default corners inside the grid box: a frame turned 45 degrees, whose corners stick
// out of the specimen's box, is shrunk just enough; one already inside, or with its origin outside, stays.
#include "editor/FitBasePlaneFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// The default corners of a frame, as the base plane places them.
std::array<Toolbox::CPoint<float>, 4> Corners(const CBasePlaneFrame& f)
{
    auto at = [&](float u, float v) { return f.origin + f.axisU * u + f.axisV * v; };
    return {at(f.box[1], f.box[3]), at(f.box[1], f.box[2]), at(f.box[0], f.box[3]), at(f.box[0], f.box[2])};
}

bool Inside(const Toolbox::CPoint<float>& p, const std::array<float, 6>& b)
{
    const float e = 1e-5f;
    return p.x >= b[0] - e && p.x <= b[1] + e && p.y >= b[2] - e && p.y <= b[3] + e && p.z >= b[4] - e &&
           p.z <= b[5] + e;
}
} // namespace

TEST(FitBasePlaneFrameTest, DefaultCornersAreShrunkIntoTheGridBoxNoMoreThanNeeded)
{
    // A specimen lying diagonally in the x-y plane: its principal box reaches past the axis-aligned box.
    const float h = std::sqrt(0.5f);
    CBasePlaneFrame turned;
    turned.origin = Toolbox::CPoint<float>(0, 0, 0);
    turned.axisU = Toolbox::CVector<float>(h, h, 0);
    turned.axisV = Toolbox::CVector<float>(-h, h, 0);
    turned.box = {-2, 2, -0.5f, 0.5f, -0.2f, 0.2f};
    const std::array<float, 6> bounds = {-1.5f, 1.5f, -1.5f, 1.5f, -0.2f, 0.2f};
    const CBasePlaneFrame fitted = FitBasePlaneFrame(turned, bounds);
    int onEdge = 0;
    for (const auto& corner : Corners(fitted))
    {
        EXPECT_TRUE(Inside(corner, bounds)) << corner.x << " " << corner.y;
        onEdge += std::fabs(std::max(std::fabs(corner.x), std::fabs(corner.y)) - 1.5f) < 1e-4f ? 1 : 0;
    }
    EXPECT_GT(onEdge, 0) << "shrunk no more than needed";
    EXPECT_FLOAT_EQ(fitted.box[0] / turned.box[0], fitted.box[3] / turned.box[3]) << "about the origin, evenly";
    EXPECT_EQ(turned.box[4], fitted.box[4]);

    // Inside already, or with the origin outside the bounds: unchanged.
    CBasePlaneFrame small = turned;
    small.box = {-1, 1, -0.5f, 0.5f, -0.2f, 0.2f};
    EXPECT_EQ(small.box, FitBasePlaneFrame(small, bounds).box);
    CBasePlaneFrame away = turned;
    away.origin = Toolbox::CPoint<float>(5, 0, 0);
    EXPECT_EQ(away.box, FitBasePlaneFrame(away, bounds).box);
}
