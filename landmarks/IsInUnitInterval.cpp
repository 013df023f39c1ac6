/*
 * Tests for the range 0 to 1 with tolerance at both ends.
 */
#include "landmarks/IsInUnitInterval.h"

#include "toolbox/GeometryUtilities.h"

bool IsInUnitInterval(float x)
{
    return IsNearZero(x) || IsNearlyEqual(x, 1.0f) || (x > 0 && x < 1);
}
