#include "editor/ComputeWarningTextBox.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The rectangle the box's lines cover, ink included (glyphs 11 pixels above the baseline, 2 below).
struct CInk
{
    float left, right, bottom, top;
};
CInk InkOf(const CWarningTextBox& box)
{
    return {box.left, box.left + static_cast<float>(box.width),
            box.firstBaseline - 20.0f * (box.rows - 1) - 2.0f, box.firstBaseline + 11.0f};
}
} // namespace

// The warnings start inside the grid box's rectangle, below its top edge, and their rows end above its
// bottom edge; a box reaching past the pane is cut to the pane less its margins and the name's line.
TEST(ComputeWarningTextBoxTest, TheLinesStayInsideTheGridBoxAndThePane)
{
    struct Case
    {
        std::array<float, 4> grid; // min x, max x, min y, max y
        CInk inside;               // where the ink must lie: the box less 4 or the pane less its margins
        int rows;
    };
    const Case cases[] = {
        // The narrow pane B of a bunny, 220 x 340: the box leaves white above and below it.
        {{14, 216, 62, 262}, {18, 212, 66, 258}, 9},
        // A box larger than the pane (zoomed in): the pane less 10 on three sides and the name at the bottom.
        {{-300, 900, -200, 800}, {10, 210, 28, 330}, 15},
        // No picture yet: the whole pane.
        {{kNaN, kNaN, kNaN, kNaN}, {10, 210, 28, 330}, 15},
    };
    for (const Case& c : cases)
    {
        const CWarningTextBox box = ComputeWarningTextBox(c.grid, 220, 340);
        const CInk ink = InkOf(box);
        EXPECT_EQ(c.rows, box.rows) << c.grid[0];
        EXPECT_GE(ink.left, c.inside.left) << c.grid[0];
        EXPECT_LE(ink.right, c.inside.right) << c.grid[0];
        EXPECT_GE(ink.bottom, c.inside.bottom) << c.grid[0];
        EXPECT_LE(ink.top, c.inside.top) << c.grid[0];
        // From the top of its room, not a line lower.
        EXPECT_GT(ink.top, c.inside.top - 20) << c.grid[0];
    }
}

// The note of a failed load drawn from the pane's top keeps its lines: the warnings start a line below them.
TEST(ComputeWarningTextBoxTest, LinesAtThePanesTopComeFirst)
{
    const CWarningTextBox free = ComputeWarningTextBox({-50, 300, -50, 400}, 220, 340);
    const CWarningTextBox below = ComputeWarningTextBox({-50, 300, -50, 400}, 220, 340, 2);
    // The note's second line has its baseline at 340 - 20 - 20, its glyphs 2 pixels below that.
    EXPECT_LE(below.firstBaseline + 11.0f, 340.0f - 40.0f - 2.0f);
    EXPECT_EQ(free.firstBaseline - 40.0f, below.firstBaseline);
    EXPECT_EQ(free.rows - 2, below.rows);
    // A box lower than the note is not moved.
    EXPECT_EQ(ComputeWarningTextBox({10, 200, 60, 200}, 220, 340).firstBaseline,
              ComputeWarningTextBox({10, 200, 60, 200}, 220, 340, 2).firstBaseline);
}

// A grid box too small to read in (a specimen zoomed far out) is widened to 100 pixels and three rows as
// far as the pane allows; a pane smaller than a line gets no rows, never a negative size.
TEST(ComputeWarningTextBoxTest, ATinyBoxIsWidenedWithinThePane)
{
    const CWarningTextBox small = ComputeWarningTextBox({100, 130, 150, 170}, 400, 300);
    EXPECT_EQ(104.0f, small.left);
    EXPECT_EQ(100, small.width);
    EXPECT_EQ(3, small.rows);
    // At the pane's right edge the box grows to the left.
    const CWarningTextBox right = ComputeWarningTextBox({370, 395, 150, 170}, 400, 300);
    EXPECT_EQ(390.0f, right.left + static_cast<float>(right.width));
    EXPECT_EQ(100, right.width);
    // Narrower than the minimum, the pane gives what it has.
    EXPECT_EQ(80, ComputeWarningTextBox({20, 40, 100, 200}, 100, 300).width);
    for (const std::array<int, 2> pane : {std::array{15, 20}, std::array{0, 0}, std::array{-5, -5}})
    {
        const CWarningTextBox none = ComputeWarningTextBox({0, 10, 0, 10}, pane[0], pane[1]);
        EXPECT_EQ(0, none.rows) << pane[0];
        EXPECT_GE(none.width, 0) << pane[0];
    }
}
