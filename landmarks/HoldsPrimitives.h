#pragma once

#include "landmarks/CLandmarkData.h"

// Whether the set holds a primitive (single point, curve, patch or flexible patch) that could be paired.
inline bool HoldsPrimitives(const CLandmarkData& set)
{
    return set.GetNumberOfSinglePoints() + set.GetNumberOfCurves() + set.GetNumberOfPatches() +
               set.GetNumberOfFlexiblePatches() >
           0;
}
