/*
 * Turns four corner points into a sheet ready to draw: unit axes from the corners, side lengths
 * averaged over opposite sides, then the extents, circle and staffs scaled from those. The result
 * is built in a local and copied out at the end, which is how a failure leaves the caller's sheet
 * untouched.
 */
#include "landmarks/ReferencePlaneSheet.h"

#include <algorithm>
#include <cmath>

namespace
{
using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

// The unit vector of v; false for a zero or not finite one.
bool MakeUnit(Vector& v)
{
    const float length = v.Length();
    // The negated comparison also catches a NaN length, which a plain length <= 0 would let
    // through.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    v = v * (1.0f / length);
    return true;
}
} // namespace

bool ComputeReferencePlaneSheet(const CBasePlane::CCorners& p, int orientation, float offset,
                                CReferencePlaneSheet& sheet)
{
    if (orientation < 0 || orientation > 2)
        return false;
    // e1 equals the diagonal p0 to p3 minus the diagonal p1 to p2, so it is perpendicular to e2,
    // their cross product. For the unit square (0,0,0), (1,0,0), (0,1,0), (1,1,0), e1 points along
    // +x, e2 along +z and e3 along -y.
    Vector e1 = (p[1] - p[0]) + (p[3] - p[2]);
    Vector e2 = Toolbox::CrossProduct(p[3] - p[0], p[2] - p[1]);
    if (!MakeUnit(e1) || !MakeUnit(e2))
        return false;
    Vector e3 = Toolbox::CrossProduct(e1, e2);
    if (!MakeUnit(e3))
        return false;
    const float s01 = ((p[1] - p[0]).Length() + (p[3] - p[2]).Length()) / 2;
    const float s02 = ((p[2] - p[0]).Length() + (p[3] - p[1]).Length()) / 2;
    // Flat corners have no extent along e2, so the two orientations with e2 as their v axis take
    // the mean side length there.
    const float sm = (s01 + s02) / 2;

    CReferencePlaneSheet out;
    const Vector sum = (p[0] - Point()) + (p[1] - Point()) + (p[2] - Point()) + (p[3] - Point());
    out.centre = Point() + sum * 0.25f;
    float lu = 0, lv = 0;
    switch (orientation)
    {
    case 0:
        out.u = e1, out.v = e3, out.normal = e2, lu = s01, lv = s02;
        break;
    case 1:
        out.u = e3, out.v = e2, out.normal = e1, lu = s02, lv = sm;
        break;
    default:
        out.u = e1, out.v = e2, out.normal = e3, lu = s01, lv = sm;
        break;
    }
    out.width = 8 * lu;
    out.height = 8 * lv;
    const float extent = std::max(out.width, out.height);
    out.fadeRadius = extent / 2;
    out.circleRadius = 0.2f * extent;
    out.shift = out.normal * (out.circleRadius * offset);
    // The circle points read the centre, axes, radius and shift of out, so all of these must be
    // set by now.
    out.circleStart = ReferencePlaneCirclePoint(out, 0);
    out.circleMiddle = ReferencePlaneCirclePoint(out, 50);
    const float r = out.circleRadius;
    // The circle points already carry the shift of r * offset, and the staff ends take it out
    // again. With r = 10 and offset = 0.5 the foot stands 5 above the centre, and the ends lie at
    // 5 + 5 = 10 and 5 - 15 = -10.
    out.staffs[0] = {out.circleStart + out.normal * (r * (1 - offset)), out.circleStart - out.normal * (r * (1 + offset))};
    out.staffs[1] = {out.circleMiddle + out.normal * (r * (1 - offset)),
                     out.circleMiddle - out.normal * (r * (1 + offset))};
    sheet = out;
    return true;
}

Toolbox::CPoint<float> ReferencePlaneCirclePoint(const CReferencePlaneSheet& sheet, int j)
{
    // Point 50 comes to about 3.17, nearly opposite point 0, and point 99 to 6.28, just short of a
    // full turn.
    const float t = static_cast<float>(j) / 99.0f * 6.28f;
    return sheet.centre + sheet.u * (sheet.circleRadius * std::cos(t)) + sheet.v * (sheet.circleRadius * std::sin(t)) +
           sheet.shift;
}
