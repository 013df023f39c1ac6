/*
 * Checks that a bounding box stores its six values as a minimum and maximum per axis, and that its
 * size scale follows from the side lengths.
 */
#include "toolbox/CBoundingBox.h"

#include <gtest/gtest.h>

using Toolbox::CBoundingBox;

TEST(CBoundingBoxTest, ValuesAreStoredMinMaxPerAxis)
{
    const CBoundingBox box(-1, 2, -3, 4, -5, 6);
    const float* values = box.GetData();
    const float expected[6] = {-1, 2, -3, 4, -5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], values[i]) << "value " << i;
    EXPECT_EQ(2.0f, box.GetMaxX());
    EXPECT_EQ(-3.0f, box.GetMinY());
    EXPECT_EQ(-5.0f, box.GetMinZ());
    EXPECT_EQ(CBoundingBox(0, 0, 0, 0, 0, 0), CBoundingBox());
}

TEST(CBoundingBoxTest, SizeScaleIsSumOfSidesOver400)
{
    // The sides are 4, 2 and 6, so 12 / 400 = 0.03.
    EXPECT_FLOAT_EQ(0.03f, CBoundingBox(0, 4, 0, 2, 0, 6).GetBoxSizeScale());
    EXPECT_FLOAT_EQ(6.0f / 400.0f, CBoundingBox(-1, 1, -1, 1, -1, 1).GetBoxSizeScale());
    EXPECT_EQ(0.0f, CBoundingBox().GetBoxSizeScale());
    CBoundingBox box;
    // Sides 2, 0 and 4 again sum to 6; a flat axis adds nothing.
    box.SetX(1, 3);
    box.SetY(0, 0);
    box.SetZ(-2, 2);
    EXPECT_FLOAT_EQ(6.0f / 400.0f, box.GetBoxSizeScale());
}
