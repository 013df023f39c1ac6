/*
 * Shrinks a base-plane frame's four box limits by one common factor, so the quadrilateral keeps
 * its origin and proportions while its corners come inside the bounds.
 */
#include "editor/FitBasePlaneFrame.h"

#include <algorithm>
#include <cmath>

CBasePlaneFrame FitBasePlaneFrame(const CBasePlaneFrame& frame, const std::array<float, 6>& bounds)
{
    const float origin[3] = {frame.origin.x, frame.origin.y, frame.origin.z};
    for (int axis = 0; axis < 3; ++axis)
        if (!(origin[axis] >= bounds[2 * axis] && origin[axis] <= bounds[2 * axis + 1]))
            return frame;
    // The largest share of the box (at most all of it) that keeps every corner inside bounds.
    float share = 1.0f;
    for (const float u : {frame.box[0], frame.box[1]})
        for (const float v : {frame.box[2], frame.box[3]})
        {
            const Toolbox::CVector<float> reach = frame.axisU * u + frame.axisV * v;
            const float d[3] = {reach.x, reach.y, reach.z};
            for (int axis = 0; axis < 3; ++axis)
            {
                // Moving outward, a positive component can only cross the upper bound and a
                // negative one the lower: origin 2, upper bound 5 and reach 6 give a share of 3 /
                // 6 = 0.5.
                if (d[axis] > 0.0f)
                    share = std::min(share, (bounds[2 * axis + 1] - origin[axis]) / d[axis]);
                else if (d[axis] < 0.0f)
                    share = std::min(share, (bounds[2 * axis] - origin[axis]) / d[axis]);
            }
        }
    CBasePlaneFrame fitted = frame;
    // An origin on a bound with a corner reaching outward gives share 0, which would collapse the
    // box.
    if (!(share > 0.0f) || !std::isfinite(share))
        return frame;
    for (int k = 0; k < 4; ++k)
        fitted.box[static_cast<std::size_t>(k)] *= share;
    return fitted;
}
