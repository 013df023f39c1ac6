/*
 * Carries a landmark's vectors through a transform of point sets by sending each one as a second
 * point, a short step from its base.
 */
#include "landmarks/TransformLandmarkPoint.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CSimplePointSet.h"

namespace
{
constexpr float kStep = 0.0001f;
} // namespace

CLandmarkPoint TransformLandmarkPoint(const CLandmarkPoint& point, const CHornAlignment* transform)
{
    if (point.missing || !transform)
        return point;
    CSimplePointSet set;
    set.AddPoint(point.position, false, 0);
    set.AddPoint(point.position + point.normal * kStep, false, 0);
    set.AddPoint(point.rayOrigin, false, 0);
    set.AddPoint(point.rayOrigin + point.rayDirection * kStep, false, 0);
    CSimplePointSet moved;
    transform->Transform(set, moved);
    // Starting from a copy keeps the fields that are not moved.
    CLandmarkPoint result = point;
    result.position = *moved.GetPoint(0);
    // The difference cancels the translation and leaves the turned vector; the division restores
    // its length.
    result.normal = (*moved.GetPoint(1) - *moved.GetPoint(0)) / kStep;
    result.rayOrigin = *moved.GetPoint(2);
    result.rayDirection = (*moved.GetPoint(3) - *moved.GetPoint(2)) / kStep;
    return result;
}
