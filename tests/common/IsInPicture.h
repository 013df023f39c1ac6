#pragma once

// Whether a point falls in the picture of a 3-D view, for GUI tests: in front of the eye and inside the
// viewport, with the view's column-order model-view and projection matrices (as glGet gives them).

#include "toolbox/CPoint.h"

#include <cmath>

// In: slack - a share by which a point may lie beyond the edges (rounding of points on them).
template <typename Real>
bool IsInPicture(const Real* modelView, const Real* projection, const Toolbox::CPoint<float>& point,
                 double slack = 0.0)
{
    const double p[4] = {point.x, point.y, point.z, 1.0};
    double eye[4] = {0, 0, 0, 0};
    double clip[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            eye[r] += modelView[4 * k + r] * p[k];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            clip[r] += projection[4 * k + r] * eye[k];
    const double edge = clip[3] * (1.0 + slack);
    return clip[3] > 0 && std::fabs(clip[0]) <= edge && std::fabs(clip[1]) <= edge;
}
