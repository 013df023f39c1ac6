#include "toolbox/FindOverlappingLabels.h"

#include <gtest/gtest.h>

// Nine labels of a patch seen from afar fall on one spot: the first stays, the rest are left out; a label
// beside them, and labels that only touch, stay; a label without a box takes no room.
TEST(FindOverlappingLabelsTest, TheEarlierOfTwoOverlappingLabelsWins)
{
    std::vector<std::optional<CScreenRect>> boxes;
    for (int k = 0; k < 9; ++k)
        boxes.push_back(CScreenRect{100.0f + k, 100.0f + k % 3, 130.0f + k, 112.0f + k % 3});
    boxes.push_back(CScreenRect{200, 100, 230, 112}); // apart
    boxes.push_back(CScreenRect{230, 100, 260, 112}); // touches the one before
    boxes.push_back(std::nullopt);                    // no box
    boxes.push_back(CScreenRect{205, 105, 215, 120}); // over the one apart
    boxes.push_back(CScreenRect{0, 0, 10, 10});       // alone
    const std::vector<bool> expected = {false, true, true,  true,  true,  true, true,
                                        true,  true, false, false, false, true, false};
    EXPECT_EQ(expected, FindOverlappingLabels(boxes));
    EXPECT_TRUE(FindOverlappingLabels({}).empty());
}
