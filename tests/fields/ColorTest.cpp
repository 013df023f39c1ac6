/*
 * Checks how a colour is made from three numbers and a kind, how colours add and scale, and how a
 * sparse grid of them is written, read back and interpolated. The conversions are table driven;
 * the grid test uses two nodes along x, so the expected values can be worked out by hand.
 */
#include "fields/Color.h"
#include "fields/SparseGridHash.h"
#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

TEST(ColorTest, KindsConvertAndClamp)
{
    struct Case
    {
        double a, b, c;
        int kind;
        double r, g, bl;
    };
    // In the (300, 0.75, 0.5) row the spread is (1 - |2 * 0.75 - 1|) * 0.5 = 0.25 around lightness
    // 0.75, so red and blue get 0.875 and green 0.625. Kind 7 matches no conversion and gives
    // black.
    const Case cases[] = {
        {1.5, -2, 0.25, Color::kRgb, 1, 0, 0.25},
        {0, 0.5, 1, Color::kHls, 1, 0, 0},         // pure red
        {120, 0.5, 1, Color::kHls, 0, 1, 0},       // green
        {240, 0.5, 1, Color::kHls, 0, 0, 1},       // blue
        {-240, 0.5, 1, Color::kHls, 0, 1, 0},      // wraps to 120
        {480, 0.5, 1, Color::kHls, 0, 1, 0},       // wraps to 120
        {200, 0.3, 0, Color::kHls, 0.3, 0.3, 0.3}, // grey without saturation
        {0, 1, 0.5, Color::kHsl, 1, 0, 0},         // kind 1 swaps lightness and saturation
        {300, 0.75, 0.5, Color::kHls, 0.875, 0.625, 0.875},
        {1, 1, 1, 7, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const Color color(c.a, c.b, c.c, c.kind);
        EXPECT_NEAR(color.r, c.r, 1e-12) << c.a << " " << c.kind;
        EXPECT_NEAR(color.g, c.g, 1e-12) << c.a << " " << c.kind;
        EXPECT_NEAR(color.b, c.bl, 1e-12) << c.a << " " << c.kind;
    }
    Color sum = Color(1, 0, 0, Color::kRgb) * 0.5 + 0.5 * Color(0, 0, 1, Color::kRgb);
    sum /= 0.5;
    // Exact comparison works because 0.5 and 1 are represented exactly in binary.
    EXPECT_EQ(sum, Color(1, 0, 1, Color::kRgb));
}

TEST(ColorTest, ColourGridStreamsAsFloatsAndInterpolates)
{
    CPTSparseGrid<Color> grid;
    grid.Allocate(2, 1, 1);
    const float lower[3] = {0, 0, 0}, upper[3] = {1, 0, 0};
    grid.SetCorners(lower, upper);
    grid.GetRef(0, 0, 0) = Color(0.1, 0.2, 0.3, Color::kRgb);
    grid.GetRef(1, 0, 0) = Color(1, 1, 1, Color::kRgb);

    Toolbox::CMemoryFile file;
    ASSERT_TRUE(grid.Write(file));
    // The position after writing is the number of bytes the reader is given.
    const long bytes = file.Tell();
    CPTSparseGrid<Color> back;
    Toolbox::CMemoryFile in;
    in.Assign(file.GetBuffer(), static_cast<std::size_t>(bytes));
    ASSERT_TRUE(back.Read(in));
    // A channel passes through float, so 0.2 returns as the nearest float widened to double, which
    // differs from the double 0.2. Ones survive unchanged and can be compared whole.
    EXPECT_EQ(back.Get(0, 0, 0).g, static_cast<double>(0.2f));
    EXPECT_EQ(back.Get(1, 0, 0), Color(1, 1, 1, Color::kRgb));
    EXPECT_TRUE(back.IsSet(1, 0, 0));

    // Halfway between the nodes each channel is the mean: (0.1 + 1) / 2 = 0.55 and (0.3 + 1) / 2 =
    // 0.65.
    const Color mid = grid.Interpolate(0.5f, 0, 0);
    EXPECT_NEAR(mid.r, 0.55, 1e-6);
    EXPECT_NEAR(mid.b, 0.65, 1e-6);
}
