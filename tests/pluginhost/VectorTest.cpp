/*
 * Checks the plug-in array type with plain mesh points and with points that own a name. Assign and
 * Resize both discard what the array held, and an array left without elements has null data and
 * count 0. Copying an array must copy its elements one by one, so that each name gets storage of
 * its own instead of sharing the source's.
 */
#include "pluginapi/MESHPOINT.h"
#include "pluginapi/POINT.h"
#include "pluginapi/Vector.h"

#include <gtest/gtest.h>

namespace
{

using TessorelPlugin::MESHPOINT;
using TessorelPlugin::POINT;
using TessorelPlugin::Vector;

// Derives y and z from x, so x = 2 gives (2, 3, 4) and a mixed-up coordinate shows. A null name
// gives a point whose name has no storage.
POINT MakePoint(float x, const char* name, std::uint8_t missing)
{
    POINT point;
    point.missing = missing;
    point.missingSymmetry = 1;
    point.x = x;
    point.y = x + 1.0f;
    point.z = x + 2.0f;
    point.nx = 1.0f;
    point.name = name;
    return point;
}

TEST(VectorTest, AssignWithoutSourceOrWithNonPositiveCountLeavesItEmpty)
{
    const MESHPOINT kPoints[2] = {{1, 2, 3, 0, 0, 1, 1, 0, 0}, {4, 5, 6, 0, 1, 0, 0, 1, 0}};
    struct SCase
    {
        const char* name;
        const MESHPOINT* source;
        std::int32_t n;
    };
    const SCase kCases[] = {
        {"NullSource", nullptr, 5}, {"ZeroCount", kPoints, 0}, {"NegativeCount", kPoints, -3}};
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Vector<MESHPOINT> points;
        // Filled first, so the second Assign has to drop two existing points and not merely leave
        // a new array empty.
        points.Assign(kPoints, 2);
        points.Assign(c.source, c.n);
        EXPECT_EQ(nullptr, points.data);
        EXPECT_EQ(0, points.count);
    }

    Vector<MESHPOINT> points;
    points.Assign(kPoints, 2);
    ASSERT_EQ(2, points.count);
    EXPECT_EQ(6.0f, points.data[1].z);
    EXPECT_EQ(1.0f, points.data[1].g);
}

TEST(VectorTest, ResizeReplacesTheContentsByDefaultElements)
{
    Vector<POINT> points;
    POINT source[1] = {MakePoint(1.0f, "1", 1)};
    points.Assign(source, 1);
    // The old element has missing 1, x 1 and a name, so index 0 would reveal contents carried over
    // by the resize.
    points.Resize(3);
    ASSERT_EQ(3, points.count);
    for (std::int32_t i = 0; i < points.count; ++i)
    {
        EXPECT_EQ(0, points.data[i].missing);
        EXPECT_EQ(0.0f, points.data[i].x);
        EXPECT_EQ(0, points.data[i].name.count);
    }
    points.Resize(0);
    EXPECT_EQ(nullptr, points.data);
}

TEST(VectorTest, CopyAssignmentOfPointsCopiesEveryField)
{
    Vector<POINT> source;
    POINT points[3] = {MakePoint(1.0f, "1", 0), MakePoint(2.0f, "2", 1), MakePoint(3.0f, nullptr, 0)};
    source.Assign(points, 3);

    Vector<POINT> target;
    POINT old[1] = {MakePoint(9.0f, "old", 1)};
    target.Assign(old, 1);
    target = source;
    ASSERT_EQ(3, target.count);
    EXPECT_NE(source.data, target.data);
    for (std::int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(source.data[i].missing, target.data[i].missing);
        EXPECT_EQ(1, target.data[i].missingSymmetry);
        EXPECT_EQ(source.data[i].x, target.data[i].x);
        EXPECT_EQ(source.data[i].z, target.data[i].z);
        EXPECT_EQ(1.0f, target.data[i].nx);
        EXPECT_STREQ(source.data[i].name.GetText(), target.data[i].name.GetText());
        // The third point's name has no storage, so both pointers are null there and comparing
        // them would fail.
        if (source.data[i].name.data != nullptr)
        {
            EXPECT_NE(source.data[i].name.data, target.data[i].name.data);
        }
    }

    // Self-assignment must keep the elements and their names, though source and target share the
    // same storage.
    Vector<POINT>& self = target;
    target = self;
    ASSERT_EQ(3, target.count);
    EXPECT_STREQ("2", target.data[1].name.GetText());
}

TEST(VectorTest, PointCopyTakesAnEmptyName)
{
    POINT target = MakePoint(1.0f, "old name", 0);
    // The old name has to be dropped even though the new one brings no characters to replace it.
    target = MakePoint(2.0f, nullptr, 1);
    EXPECT_EQ(0, target.name.count);
    EXPECT_EQ(2.0f, target.x);
    EXPECT_EQ(1, target.missing);
}

} // namespace
