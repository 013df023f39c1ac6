// Pane slots, layouts and their rectangles, and the sizes that the display flags give.
#include "editor/CPaneLayout.h"
#include "editor/DisplayFlags.h"

#include <gtest/gtest.h>

#include <tuple>

TEST(CPaneLayoutTest, SingleLayoutsPlaceThePanesAndTheSameCommandReturnsToAll)
{
    // mode, main, top left, bottom left
    for (const auto& [mode, main, topLeft, bottomLeft] :
         {std::tuple{CPaneLayout::kOnlyA, 0, 2, 1}, std::tuple{CPaneLayout::kOnlyB, 1, 0, 2},
          std::tuple{CPaneLayout::kOnlyC, 2, 0, 1}})
    {
        SCOPED_TRACE(mode);
        CPaneLayout layout;
        EXPECT_TRUE(layout.ChooseLayout(mode));
        EXPECT_EQ(mode, layout.GetMode());
        EXPECT_EQ(main, layout.GetPane(CPaneLayout::kMain));
        EXPECT_EQ(topLeft, layout.GetPane(CPaneLayout::kTopLeft));
        EXPECT_EQ(bottomLeft, layout.GetPane(CPaneLayout::kBottomLeft));
        // The other two slots still hold panes in a single layout; they are only not shown, so
        // GetPane alone does not tell what is visible.
        EXPECT_FALSE(layout.IsShown(CPaneLayout::kTopLeft));
        // The same layout again: all panes, back in the slots they had (C large, A top, B below).
        EXPECT_EQ(mode != CPaneLayout::kOnlyC, layout.ChooseLayout(mode));
        // The mode changes even where the call above returned false. Leaving the C only layout
        // finds C in the main slot already and all three slots as they should be, so a false
        // result does not mean that the mode stayed the same.
        EXPECT_EQ(CPaneLayout::kAll, layout.GetMode());
        EXPECT_EQ(2, layout.GetPane(CPaneLayout::kMain));
        EXPECT_EQ(0, layout.GetPane(CPaneLayout::kTopLeft));
        EXPECT_EQ(1, layout.GetPane(CPaneLayout::kBottomLeft));
        EXPECT_TRUE(layout.IsShown(CPaneLayout::kBottomLeft));
    }
}

TEST(CPaneLayoutTest, LeavingSingleLayoutsRestoresTheUsersArrangement)
{
    // B made large by its button, then B only, A only, and the View ABC command.
    CPaneLayout layout;
    // B and C trade slots: B is now large, A stays at the top and C goes below. This is the
    // arrangement expected at the end.
    layout.PressButton(1);
    layout.ChooseLayout(CPaneLayout::kOnlyB);
    // Going from one single layout straight to another must not replace the remembered arrangement
    // with the slots of the B only layout.
    layout.ChooseLayout(CPaneLayout::kOnlyA);
    EXPECT_TRUE(layout.ChooseLayout(CPaneLayout::kAll));
    EXPECT_EQ(CPaneLayout::kAll, layout.GetMode());
    EXPECT_EQ(1, layout.GetPane(CPaneLayout::kMain));
    EXPECT_EQ(0, layout.GetPane(CPaneLayout::kTopLeft));
    EXPECT_EQ(2, layout.GetPane(CPaneLayout::kBottomLeft));
    EXPECT_FALSE(layout.ChooseLayout(CPaneLayout::kAll)) << "already all";
}

TEST(CPaneLayoutTest, ButtonSwapsItsPaneIntoTheMainSlotOnce)
{
    CPaneLayout layout;
    EXPECT_TRUE(layout.PressButton(0));
    EXPECT_EQ(0, layout.GetPane(CPaneLayout::kMain));
    // C went to the slot that A left, so each pane still has exactly one slot.
    EXPECT_EQ(2, layout.GetPane(CPaneLayout::kTopLeft));
    EXPECT_FALSE(layout.PressButton(0));
    EXPECT_EQ(0, layout.GetPane(CPaneLayout::kMain));
}

TEST(CPaneLayoutTest, RectanglesOfTheSlots)
{
    CPaneLayout layout;
    // 800 x 616: left column 200, panes end 16 above the bottom, half height 300.
    const auto main = layout.Compute(CPaneLayout::kMain, 800, 616);
    // Rectangles are x, y, width, height. The main slot starts one pixel right of the 200 wide
    // column, which leaves 800 - 201 = 599; the pane starts below the 20 high button and a one
    // pixel gap, at 21, and ends at 21 + 579 = 600.
    EXPECT_EQ((CPaneLayout::CRect{201, 0, 599, 20}), main.button);
    EXPECT_EQ((CPaneLayout::CRect{201, 21, 599, 579}), main.pane);
    const auto top = layout.Compute(CPaneLayout::kTopLeft, 800, 616);
    EXPECT_EQ((CPaneLayout::CRect{0, 0, 199, 20}), top.button);
    EXPECT_EQ((CPaneLayout::CRect{0, 21, 199, 278}), top.pane);
    const auto bottom = layout.Compute(CPaneLayout::kBottomLeft, 800, 616);
    // The lower half starts at 300 plus the one pixel gap, and its pane at 301 + 21 = 322, ending
    // at 322 + 278 = 600 like the main pane.
    EXPECT_EQ((CPaneLayout::CRect{0, 301, 199, 20}), bottom.button);
    EXPECT_EQ((CPaneLayout::CRect{0, 322, 199, 278}), bottom.pane);
    layout.ChooseLayout(CPaneLayout::kOnlyC);
    // Without the left column the pane starts at 1 and takes the remaining 799 pixels; its top and
    // height stay as before.
    EXPECT_EQ((CPaneLayout::CRect{1, 21, 799, 579}), layout.Compute(CPaneLayout::kMain, 800, 616).pane);
}

TEST(DisplayFlagsTest, GlyphFactorsAndLabelScales)
{
    // No bit set gives the same factor as 0x8000000, so flags without a size bit still draw at
    // factor 1.
    for (const auto& [bit, factor] :
         {std::pair{0x1000000u, 1.75f}, std::pair{0x2000000u, 1.5f}, std::pair{0x4000000u, 1.25f},
          std::pair{0x8000000u, 1.0f}, std::pair{0x10000000u, 0.75f}, std::pair{0u, 1.0f}})
        EXPECT_FLOAT_EQ(factor, DisplayFlags::GetGlyphFactor(bit)) << bit;
    for (const auto& [bit, scale] : {std::pair{0x80000u, 1.25f}, std::pair{0x200000u, 0.75f},
                                     std::pair{0x800000u, 0.25f}, std::pair{0u, 1.0f}})
        EXPECT_FLOAT_EQ(scale, DisplayFlags::GetLabelScale(bit)) << bit;
    // (2 + 4 + 6) / 400 times Normal's 1.25.
    EXPECT_FLOAT_EQ(12.0f / 400.0f * 1.25f,
                    DisplayFlags::GetGlyphSize({-1, 1, 0, 4, 0, 6}, DisplayFlags::kViewDefault));
}
