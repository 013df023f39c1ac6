#include "landmarks/DimensionLayout.h"

#include "landmarks/CLandmarkData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

CLandmarkPoint At(float x, float y, float z, const Vector& normal = Vector(0, 0, 1))
{
    CLandmarkPoint p;
    p.position = Point(x, y, z);
    p.normal = normal;
    return p;
}

void ExpectPoint(const Point& expected, const Point& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}
} // namespace

TEST(DimensionLayoutTest, LabelTextByUnitsAndCalibration)
{
    const struct
    {
        float length, calibration;
        int units;
        const char* text;
    } cases[] = {{1.5f, 2, 1, "3.00cm"}, {1.5f, 1, 0, "1.50"}, {2, 1, 2, "2.00m"},
                 {0.25f, 1, 3, "0.25in"}, {3, 1, 4, "3.00ft"}, {0, 1, 1, "0.00cm"}};
    for (const auto& c : cases)
    {
        const CDimensionLayout layout =
            ComputeDimensionLayout(At(0, 0, 0), At(c.length, 0, 0), Point(0, 0, -5), 0.01f, 1, c.calibration, c.units);
        EXPECT_EQ(c.text, layout.text);
    }
}

// A scan's model units are unknown: a length is called centimetres (or inches...) only once a measured
// dimension calibrates the set, and is then given in that dimension's units.
TEST(DimensionLayoutTest, LabelsNameAUnitOnlyWhenAMeasurementCalibratesTheSet)
{
    CLandmarkData set;
    set.FindOrAddPoint(At(0, 0, 0), -1.0f);
    set.FindOrAddPoint(At(0.06f, 0, 0), -1.0f);
    set.FindOrAddPoint(At(0, 0.5f, 0), -1.0f);
    set.AddDimension(0, 1);
    set.AddDimension(0, 2);
    const auto label = [&set](int dimension)
    {
        return ComputeDimensionLayout(set.GetPoint(set.GetDimension(dimension).GetPointA()),
                                      set.GetPoint(set.GetDimension(dimension).GetPointB()), Point(0, 0, -5),
                                      0.01f, 1, set.GetCalibrationFactor(), DimensionLabelUnits(set))
            .text;
    };
    EXPECT_EQ("0.06", label(0));
    // A measurement between coincident points gives no scale and names no unit.
    set.FindOrAddPoint(At(0, 0, 0), -1.0f);
    set.AddDimension(0, 3);
    set.SetDimensionMeasurement(2, 4.0f, CDimension::kUnitsInches);
    EXPECT_EQ("0.06", label(0));
    // The second dimension measured as 2 inches: every label is calibrated and in inches.
    set.SetDimensionMeasurement(1, 2.0f, CDimension::kUnitsInches);
    EXPECT_EQ(CDimension::kUnitsInches, DimensionLabelUnits(set));
    EXPECT_EQ("0.24in", label(0));
    EXPECT_EQ("2.00in", label(1));
}

TEST(DimensionLayoutTest, LongDimensionHasItsLabelInTheMiddleGap)
{
    // Points on the x axis with normals up z, data centre below: the plane is x-z, the drawing stands off
    // along the offset, a unit vector across the line in that plane.
    const float g = 0.01f, s = 1, L = 2;
    const CDimensionLayout layout = ComputeDimensionLayout(At(0, 0, 0), At(L, 0, 0), Point(1, 0, -5), g, s, 1, 1);
    EXPECT_NEAR(1.0f, layout.offset.Length(), 1e-5f);
    EXPECT_NEAR(0.0f, layout.offset.x, 1e-5f);
    const Vector O = layout.offset;
    ExpectPoint(Point(0, 0, 0) + O * (2 * g), layout.extensionStart[0]);
    ExpectPoint(Point(L, 0, 0) + O * (L + 2 * g), layout.extensionEnd[1]);
    // Room a = 0.3: arrows from the gap's edges to the line's ends, label centred at the middle.
    ExpectPoint(Point(1 - 0.15f, 0, 0) + O * L, layout.arrowTail[0]);
    ExpectPoint(Point(0, 0, 0) + O * L, layout.arrowHead[0]);
    ExpectPoint(Point(1 + 0.15f, 0, 0) + O * L, layout.arrowTail[1]);
    ExpectPoint(Point(1, 0, 0) + O * L, layout.labelPosition);
    EXPECT_TRUE(layout.centred);
    ExpectPoint(Point(0, 0, 0) + O * (2 * g - L), Point(0, 0, 0) + layout.labelDirection);
    EXPECT_EQ("2.00cm", layout.text);
}

TEST(DimensionLayoutTest, ShortDimensionHasItsArrowsOutside)
{
    const float g = 0.1f, s = 0.5f; // room a = 1.5 > L / 2
    const CDimensionLayout layout = ComputeDimensionLayout(At(0, 0, 0), At(1, 0, 0), Point(0.5f, 0, -5), g, s, 1, 1);
    const Vector O = layout.offset;
    ExpectPoint(Point(-0.75f, 0, 0) + O, layout.arrowTail[0]);
    ExpectPoint(Point(0, 0, 0) + O, layout.arrowHead[0]);
    ExpectPoint(Point(1.75f, 0, 0) + O, layout.arrowTail[1]);
    ExpectPoint(layout.arrowTail[0], layout.labelPosition);
    ExpectPoint(Point(0.75f, 0, 0), Point(0, 0, 0) + layout.labelDirection);
    EXPECT_FALSE(layout.centred);
}

TEST(DimensionLayoutTest, ZeroLengthAndOpposedNormalsStayFinite)
{
    const CDimensionLayout zero = ComputeDimensionLayout(At(1, 1, 1), At(1, 1, 1), Point(0, 0, 0), 0.1f, 1, 1, 1);
    EXPECT_EQ("0.00cm", zero.text);
    for (const Point& p : {zero.labelPosition, zero.arrowTail[0], zero.extensionEnd[1]})
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));

    // Opposed normals: the data centre alone decides, and the drawing stands away from it.
    const CDimensionLayout opposed = ComputeDimensionLayout(At(0, 0, 0, Vector(0, 0, 1)), At(2, 0, 0, Vector(0, 0, -1)),
                                                            Point(1, 0, -5), 0.01f, 1, 1, 1);
    EXPECT_NEAR(1.0f, std::fabs(opposed.offset.z), 1e-5f);
    // Seen along the plane normal the drawing is opaque; seen edge-on it fades out.
    const Point middle = opposed.extensionStart[0] + (opposed.extensionEnd[1] - opposed.extensionStart[0]) * 0.5f;
    EXPECT_NEAR(1.0f, DimensionViewAlpha(opposed, middle - opposed.planeNormal * 10.0f), 1e-4f);
    EXPECT_NEAR(0.0f, DimensionViewAlpha(opposed, middle + opposed.offset * 10.0f), 1e-4f);
}
