/*
 * Blends two landmark points field by field. Directions and normals are not normalised again, so
 * opposite ones cancel to zero at t = 0.5.
 */
#include "landmarks/LerpLandmarkPoint.h"

#include "landmarks/CLandmarkPoint.h"

namespace
{
template <typename V> V Lerp(const V& a, const V& b, float t)
{
    return V((1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z);
}
} // namespace

CLandmarkPoint LerpLandmarkPoint(const CLandmarkPoint& a, const CLandmarkPoint& b, float t)
{
    CLandmarkPoint result;
    result.position = Lerp(a.position, b.position, t);
    result.rayOrigin = Lerp(a.rayOrigin, b.rayOrigin, t);
    result.rayDirection = Lerp(a.rayDirection, b.rayDirection, t);
    result.normal = Lerp(a.normal, b.normal, t);
    result.selected = false;
    // One missing end is enough to mark the result, even at t = 0 or 1.
    result.missing = a.missing || b.missing;
    result.missingSymmetry = a.missingSymmetry || b.missingSymmetry;
    return result;
}
