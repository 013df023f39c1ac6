#include "toolbox/CMeshSearchNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Toolbox::CPoint;
using Toolbox::CRay;
using Toolbox::CVector;

namespace
{

// A box centred at (1, 2, 3) whose axis 1 is turned 45 degrees about z: half-lengths 2, 1 and 0.5, with
// the extents along axis 1 off-centre (-2 .. 3).
CMeshSearchNode MakeTurnedBox()
{
    const float s = std::sqrt(0.5f);
    CMeshSearchNode node;
    node.centre = CPoint<float>(1, 2, 3);
    node.axes = {CVector<float>(s, s, 0), CVector<float>(-s, s, 0), CVector<float>(0, 0, 1)};
    node.extents = {-2, 3, -1, 1, -0.5f, 0.5f};
    return node;
}

// The box's point at coordinates (c1, c2, c3) along its axes.
CPoint<float> BoxPoint(const CMeshSearchNode& node, float c1, float c2, float c3)
{
    return node.centre + node.axes[0] * c1 + node.axes[1] * c2 + node.axes[2] * c3;
}

struct BoxCase
{
    const char* name;
    float c1, c2, c3; // coordinates along the box axes of the point (or of the line's origin)
    int lineAxis;     // the line runs along this box axis (or -1: along (1, 1, 1) of the box frame)
    bool inside;      // the point lies in the box / the line crosses it
};

const BoxCase kBoxCases[] = {
    {"Centre", 0, 0, 0, 2, true},
    {"OffCentreExtent", 2.9f, 0, 0, 2, true},
    {"NearCorner", -1.99f, 0.99f, 0.49f, 0, true},
    {"BeyondMaximumAxis1", 3.1f, 0, 0, 2, false},
    {"BeyondMinimumAxis1", -2.1f, 0, 0, 2, false},
    {"BeyondAxis2", 0, 1.1f, 0, 2, false},
    {"BeyondAxis3", 0, 0, -0.6f, 0, false},
    {"FarAlongLineAxis", 0, 0, 50, 2, false},
};

} // namespace

TEST(CMeshSearchNodeTest, PointsInTurnedBox)
{
    const CMeshSearchNode node = MakeTurnedBox();
    for (const BoxCase& c : kBoxCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.inside, node.ContainsPoint(BoxPoint(node, c.c1, c.c2, c.c3)));
    }
}

TEST(CMeshSearchNodeTest, LinesThroughTurnedBoxCountBothSidesOfOrigin)
{
    const CMeshSearchNode node = MakeTurnedBox();
    for (const BoxCase& c : kBoxCases)
    {
        SCOPED_TRACE(c.name);
        const CPoint<float> origin = BoxPoint(node, c.c1, c.c2, c.c3);
        // A point far along the line axis lies outside, but the line through it still crosses.
        const bool crosses = c.inside || std::string(c.name) == "FarAlongLineAxis";
        const CVector<float>& axis = node.axes[c.lineAxis];
        EXPECT_EQ(crosses, node.CrossesLine(CRay<float>(origin, axis)));
        EXPECT_EQ(crosses, node.CrossesLine(CRay<float>(origin, -axis * 3.0f)));
    }
}

TEST(CMeshSearchNodeTest, ObliqueLinesAndFaceParallelLines)
{
    const CMeshSearchNode box = MakeTurnedBox();
    // A diagonal through the box, and the same diagonal shifted clear of it along axis 2.
    const CVector<float> diagonal = box.axes[0] + box.axes[1] + box.axes[2];
    EXPECT_TRUE(box.CrossesLine(CRay<float>(BoxPoint(box, 0, 0, 0), diagonal)));
    EXPECT_FALSE(box.CrossesLine(CRay<float>(BoxPoint(box, 0, 5, 0), diagonal)));

    // An axis-aligned box with exact bounds: lines parallel to two faces that run along a face or an edge
    // cross (bounds included), and those just outside do not.
    CMeshSearchNode aligned;
    aligned.extents = {-1, 1, -2, 2, -4, 4};
    const CVector<float> alongX(1, 0, 0);
    EXPECT_TRUE(aligned.CrossesLine(CRay<float>({0, 2, 0}, alongX)));
    EXPECT_TRUE(aligned.CrossesLine(CRay<float>({0, 2, 4}, alongX)));
    EXPECT_FALSE(aligned.CrossesLine(CRay<float>({0, 2.125f, 0}, alongX)));
    EXPECT_FALSE(aligned.CrossesLine(CRay<float>({0, 0, -4.125f}, alongX)));
}

TEST(CMeshSearchNodeTest, ZeroSizeBoxHoldsOnlyItsCentre)
{
    const CMeshSearchNode point; // centre at the origin, world axes, zero extents
    EXPECT_TRUE(point.ContainsPoint(CPoint<float>(0, 0, 0)));
    EXPECT_FALSE(point.ContainsPoint(CPoint<float>(0, 0, 0.001f)));
    EXPECT_TRUE(point.CrossesLine(CRay<float>({1, 1, 1}, {1, 1, 1})));
    EXPECT_FALSE(point.CrossesLine(CRay<float>({1, 1, 1}, {1, 1, 0})));
}
