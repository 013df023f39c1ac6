/*
 * Checks the brief and the full wording that compare the window size saved with an orientation to
 * the present one, running a table of size pairs through one call each.
 */
#include "toolbox/DescribeOrientationSize.h"

#include <gtest/gtest.h>

TEST(DescribeOrientationSizeTest, SaysASizeThatDiffersAndAStretch)
{
    struct Case
    {
        int savedWidth, savedHeight, width, height;
        std::string brief, full;
    };
    // From 400 x 300 to 800 x 600 both sides double, so no stretch is expected; from 533 to 800
    // with the height kept at 552 the proportions change.
    const Case cases[] = {
        {533, 552, 533, 552, "", ""},
        {0, 0, 533, 552, "", ""}, // a file without a window size
        {400, 300, 800, 600, "Saved view of 400 x 300 shown at 800 x 600.",
         "The orientation y.ori was saved in a window of 400 x 300 pixels; it is shown at this window's "
         "size, "
         "800 x 600."},
        {533, 552, 800, 552, "Saved view of 533 x 552 shown at 800 x 552, stretched.",
         "The orientation y.ori was saved in a window of 533 x 552 pixels; it is shown at this window's "
         "size, "
         "800 x 552. The proportions differ, so the picture is stretched: make the window 533 x 552 to see "
         "the "
         "view as saved."},
    };
    for (const Case& c : cases)
    {
        const COrientationSizeWords words =
            DescribeOrientationSize("y.ori", c.savedWidth, c.savedHeight, c.width, c.height);
        EXPECT_EQ(c.brief, words.brief);
        EXPECT_EQ(c.full, words.full);
    }
}
