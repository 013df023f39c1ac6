/*
 * Lays out the drawing of a dimension between two landmark points, formats its length label, and
 * finds the label's units and the drawing's opacity. ComputeDimensionLayout settles the plane
 * first, takes the offset direction from it, and then places the lines, arrows and label along
 * that offset and the direction from a to b. DimensionViewAlpha works on a finished layout, from
 * its plane normal and extension line ends.
 */
#include "landmarks/DimensionLayout.h"

#include "landmarks/CLandmarkData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

// The unit vector of v; the zero vector stays zero.
Vector Unit(Vector v)
{
    const float length = v.Length();
    // A NaN length fails the first test and an infinite one the second, so both give the zero
    // vector too.
    return length > 0 && std::isfinite(length) ? v * (1.0f / length) : Vector(0, 0, 0);
}

Point Midpoint(const Point& p, const Point& q)
{
    return p + (q - p) * 0.5f;
}
} // namespace

std::string FormatDimensionLength(float length, int units)
{
    const char* unit = units == CDimension::kUnitsNone     ? ""
                       : units == CDimension::kUnitsMetres ? "m"
                       : units == CDimension::kUnitsInches ? "in"
                       : units == CDimension::kUnitsFeet   ? "ft"
                                                           : "cm";
    // The largest float prints 39 digits before the point, so sign, decimals and unit still fit.
    char text[64];
    std::snprintf(text, sizeof text, "%1.2f%s", static_cast<double>(length), unit);
    return text;
}

CDimensionLayout ComputeDimensionLayout(const CLandmarkPoint& a, const CLandmarkPoint& b, const Point& centre,
                                        float g, float s, float c, int units)
{
    CDimensionLayout layout;
    const Point& A = a.position;
    const Point& B = b.position;
    const Vector D = B - A;
    const float L = D.Length();

    // The points' own normals decide the side when they agree, the data centre when they oppose.
    const Point M = Midpoint(A - a.normal, B - b.normal);
    const Vector n1 = Unit(Toolbox::CrossProduct(A - M, B - M));
    const Vector n2 = Unit(Toolbox::CrossProduct(A - centre, B - centre));
    // Rounding can push the dot product of two unit vectors just past 1, hence the clamp.
    const float cosine = std::clamp(Unit(a.normal).Dot(Unit(b.normal)), -1.0f, 1.0f);
    // Equal normals give w = 1 and leave n1 alone, opposite ones give w = 0 and leave n2,
    // perpendicular ones weigh both by half.
    const float w = (cosine + 1) / 2;
    layout.planeNormal = n1 * w + n2 * (1 - w);
    // The order of the factors picks the side: A = (0, 0, 0), B = (1, 0, 0) and both normals (0,
    // 1, 0) give the plane normal (0, 0, -1) and O = (0, 1, 0), the way the normals point.
    const Vector O = Unit(Toolbox::CrossProduct(D, layout.planeNormal));
    layout.offset = O;

    // Each extension line runs 2 g past the dimension line: L = 10 and g = 0.5 give a start at 1,
    // the dimension line at 10 and the end at 11.
    layout.extensionStart[0] = A + O * (2 * g);
    layout.extensionEnd[0] = A + O * (L + 2 * g);
    layout.extensionStart[1] = B + O * (2 * g);
    layout.extensionEnd[1] = B + O * (L + 2 * g);
    const Point lineA = A + O * L;
    const Point lineB = B + O * L;
    const Vector u = Unit(D);

    layout.text = FormatDimensionLength(L * c, units);
    const float room = 30 * g * s;
    // With g = 0.1 and s = 1, room is 3, so an L above 6 leaves a gap 3 wide in the middle, from
    // which the arrows point outwards.
    if (L > 2 * room)
    {
        const Point middle = Midpoint(lineA, lineB);
        layout.arrowTail[0] = middle - u * (room / 2);
        layout.arrowHead[0] = lineA;
        layout.arrowTail[1] = middle + u * (room / 2);
        layout.arrowHead[1] = lineB;
        layout.labelPosition = middle;
        layout.labelDirection = Midpoint(layout.extensionStart[0], layout.extensionStart[1]) - middle;
        layout.centred = true;
    }
    else
    {
        // On a short line the arrows sit outside it and point inwards, and the label goes to the
        // tail of the arrow at A.
        layout.arrowTail[0] = lineA - u * (room / 2);
        layout.arrowHead[0] = lineA;
        layout.arrowTail[1] = lineB + u * (room / 2);
        layout.arrowHead[1] = lineB;
        layout.labelPosition = layout.arrowTail[0];
        layout.labelDirection = layout.arrowHead[0] - layout.arrowTail[0];
        layout.centred = false;
    }
    return layout;
}

float DimensionViewAlpha(const CDimensionLayout& layout, const Point& eye)
{
    Vector sum(0, 0, 0);
    for (int k = 0; k < 2; ++k)
        sum = sum + (layout.extensionStart[k] - Point(0, 0, 0)) + (layout.extensionEnd[k] - Point(0, 0, 0));
    const Point middle = Point(0, 0, 0) + sum * 0.25f;
    const Vector view = middle - eye;
    if (view.Length() == 0 || layout.planeNormal.Length() == 0)
        return 1.0f;
    // The absolute value makes the drawing equally opaque from both sides of its plane.
    const float c = std::fabs(view.CosAngle(layout.planeNormal));
    return std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 1.0f;
}

int DimensionLabelUnits(const CLandmarkData& data)
{
    for (int i = 0; i < data.GetNumberOfDimensions(); ++i)
    {
        const CDimension& dimension = data.GetDimension(i);
        Toolbox::CPoint<float> a;
        Toolbox::CPoint<float> b;
        if (dimension.HasMeasurement() && data.GetDimensionEndPoints(i, a, b) && a.Distance(b) > 0)
            return dimension.GetUnits();
    }
    return CDimension::kUnitsNone;
}
