#include "toolbox/DescribeOrientationSize.h"

#include <gtest/gtest.h>

TEST(DescribeOrientationSizeTest, SaysASizeThatDiffersAndAStretch)
{
    EXPECT_EQ("", DescribeOrientationSize("y.ori", 533, 552, 533, 552));
    EXPECT_EQ("", DescribeOrientationSize("y.ori", 0, 0, 533, 552)) << "a file without a window size";
    EXPECT_EQ("The orientation y.ori was saved in a window of 400 x 300 pixels; it is shown at this window's "
              "size, 800 x 600.",
              DescribeOrientationSize("y.ori", 400, 300, 800, 600))
        << "the same proportions: no stretch";
    EXPECT_EQ(
        "The orientation y.ori was saved in a window of 533 x 552 pixels; it is shown at this window's "
        "size, 800 x 552. The proportions differ, so the picture is stretched: make the window 533 x 552 "
        "to see the view as saved.",
        DescribeOrientationSize("y.ori", 533, 552, 800, 552));
}
