/*
 * Scales a list of points in place about centre; s = 0 collapses them onto it.
 */
#include "toolbox/ScalePointsAbout.h"

void ScalePointsAbout(std::vector<Toolbox::CPoint<float>>& points, float s,
                      const Toolbox::CPoint<float>& centre)
{
    for (Toolbox::CPoint<float>& p : points)
        p = centre + (p - centre) * s;
}
