/*
 * Counts the base plane's point indices that are valid in the set; negative or too large ones add
 * nothing.
 */
#include "landmarks/CountBasePlaneCorners.h"

#include "landmarks/CLandmarkData.h"

int CountBasePlaneCorners(const CLandmarkData& data)
{
    int set = 0;
    for (const int index : data.GetBasePlane().GetPointIndices())
        set += index >= 0 && index < data.GetNumberOfPoints() ? 1 : 0;
    return set;
}
