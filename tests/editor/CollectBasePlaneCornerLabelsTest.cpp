#include "editor/CollectBasePlaneCornerLabels.h"

#include <gtest/gtest.h>

using Point = Toolbox::CPoint<float>;

// A transverse base plane laid in the order the base-plane tool takes it: its first axis runs from
// corner 1 to corner 2. Each number stands beside its own corner, outside the plane, and its arrow ends
// one unit off that corner.
TEST(CollectBasePlaneCornerLabelsTest, EachCornerCarriesItsNumberOutsideThePlane)
{
    const CBasePlane::CCorners corners = {Point(0, 0, 0), Point(4, 0, 0), Point(0, 2, 0), Point(4, 2, 0)};
    std::vector<CLabelledVector> labels(1); // an earlier label stays
    CollectBasePlaneCornerLabels(corners, 0.5f, labels);
    ASSERT_EQ(5u, labels.size());
    const Point centre(2, 1, 0);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const CLabelledVector& label = labels[static_cast<std::size_t>(k) + 1];
        EXPECT_EQ(std::to_string(k + 1), label.label);
        EXPECT_NEAR(0.5f, (label.position + label.direction).Distance(corners[k]), 1e-5f);
        EXPECT_NEAR(1.5f, label.position.Distance(corners[k]), 1e-5f);
        EXPECT_GT(label.position.Distance(centre), corners[k].Distance(centre)) << "outside the plane";
        for (int other = 0; other < 4; ++other)
            if (other != k)
            {
                EXPECT_LT(label.position.Distance(corners[k]), label.position.Distance(corners[other]));
            }
    }
    // A plane without extent has no corner to tell apart: no numbers.
    std::vector<CLabelledVector> none;
    CollectBasePlaneCornerLabels(CBasePlane::CCorners{}, 0.5f, none);
    EXPECT_TRUE(none.empty());
}
