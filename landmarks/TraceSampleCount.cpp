/*
 * Tests the limits in float, before a cast that could overflow int.
 */
#include "landmarks/TraceSampleCount.h"

int TraceSampleCount(float length, float sizeScale, float factor, int lowest, int highest)
{
    const float count = length / (10.0f * sizeScale) * factor;
    // Written negated so that NaN takes this branch too.
    if (!(count >= static_cast<float>(lowest)))
        return lowest;
    if (count > static_cast<float>(highest))
        return highest;
    return static_cast<int>(count);
}
