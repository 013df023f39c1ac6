/*
 * Shifts a copy of a point by a separate amount per axis.
 */
#include "landmarks/OffsetPoint.h"

Toolbox::CPoint<float> OffsetPoint(const Toolbox::CPoint<float>& point, float dx, float dy, float dz)
{
    return Toolbox::CPoint<float>(point.x + dx, point.y + dy, point.z + dz);
}
