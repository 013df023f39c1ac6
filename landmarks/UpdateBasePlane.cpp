/*
 * Rebuilds the base plane from the frame's box and lets landmark points replace single corners
 * before the directions are derived. The corners go both into the set and into the caller's
 * geometry, so the two agree after each call.
 */
#include "landmarks/UpdateBasePlane.h"

#include "landmarks/CLandmarkData.h"

namespace
{
using Vec = Toolbox::CVector<float>;

CBasePlane::CCorners DefaultCorners(const CBasePlaneFrame& frame)
{
    const std::array<float, 6>& b = frame.box;
    auto at = [&](float u, float v) { return frame.origin + frame.axisU * u + frame.axisV * v; };
    return {at(b[1], b[3]), at(b[1], b[2]), at(b[0], b[3]), at(b[0], b[2])};
}
} // namespace

void UpdateBasePlane(CLandmarkData& set, const CBasePlaneFrame& frame, CBasePlaneGeometry& geometry)
{
    CBasePlaneGeometry result;
    result.corners = DefaultCorners(frame);
    for (int k = 0; k < 4; ++k)
    {
        const int point = set.GetBasePlane().GetPointIndex(k);
        // An index outside the set keeps the default corner and leaves fromPoint as it is in a
        // fresh result.
        if (point >= 0 && point < set.GetNumberOfPoints())
        {
            result.corners[k] = set.GetPoint(point).position;
            result.fromPoint[k] = true;
        }
    }
    // A reference to the corners after the replacement, so the normal follows moved points. Four
    // points need not lie in one plane, hence the mean of two triangles.
    const CBasePlane::CCorners& c = result.corners;
    // The triangles 2-3-0 and 1-0-3 of the outline 0, 2, 3, 1, both taken in the same sense, so that their
    // normals add up instead of cancelling.
    result.normal =
        (Toolbox::CrossProduct(c[3] - c[2], c[0] - c[2]) + Toolbox::CrossProduct(c[0] - c[1], c[3] - c[1])) *
        0.5f;
    result.normal.Normalize();
    result.inPlane = Toolbox::CrossProduct(c[0] - c[1], result.normal);
    result.inPlane.Normalize();
    set.SetBasePlaneCorners(result.corners);
    geometry = result;
}
