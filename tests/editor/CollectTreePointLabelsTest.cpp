// The labelled arrows of a tree shape's landmark points: named s1, s2, ... as the mesh panes name single
// points, nearest to the eye first, pointing at each point from outside the shape, none for missing points.

#include "editor/CollectTreePointLabels.h"

#include "toolbox/CSimplePointSet.h"

#include <gtest/gtest.h>

using Point = Toolbox::CPoint<float>;

TEST(CollectTreePointLabelsTest, ArrowsPointInFromOutsideNearestToTheEyeFirst)
{
    CSimplePointSet points;
    points.AddPoint(Point(2, 0, 0), false, 0);
    points.AddPoint(Point(0, 0, 3), false, 0);
    points.AddPoint(Point(0, 1, 0), true, 0);
    points.AddPoint(Point(0, 0, 0), false, 0);
    std::vector<CLabelledVector> labels(1); // kept: the list is appended to
    CollectTreePointLabels(points, Point(0, 0, 0), Point(0, 0, 10), 0.5f, labels);
    ASSERT_EQ(4u, labels.size());
    struct Expected
    {
        const char* label;
        Point start;
        Toolbox::CVector<float> direction;
    };
    // d = unit(p - centre) * 2.5: starts at p + 5 d, runs along -4 d; a point at the centre takes +z.
    const Expected expected[] = {{"s2", Point(0, 0, 15.5f), {0, 0, -10}},
                                 {"s4", Point(0, 0, 12.5f), {0, 0, -10}},
                                 {"s1", Point(14.5f, 0, 0), {-10, 0, 0}}};
    for (int k = 0; k < 3; ++k)
    {
        const CLabelledVector& v = labels[std::size_t(k + 1)];
        SCOPED_TRACE(expected[k].label);
        EXPECT_EQ(expected[k].label, v.label);
        EXPECT_FLOAT_EQ(expected[k].start.x, v.position.x);
        EXPECT_FLOAT_EQ(expected[k].start.y, v.position.y);
        EXPECT_FLOAT_EQ(expected[k].start.z, v.position.z);
        EXPECT_FLOAT_EQ(expected[k].direction.x, v.direction.x);
        EXPECT_FLOAT_EQ(expected[k].direction.z, v.direction.z);
    }
}
