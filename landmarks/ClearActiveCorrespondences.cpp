/*
 * Deselects the active correspondence of two sets by selecting an empty name.
 */
#include "landmarks/ClearActiveCorrespondences.h"

#include "landmarks/CLandmarkData.h"

void ClearActiveCorrespondences(CLandmarkData& a, CLandmarkData& b)
{
    a.SelectCorrespondence("");
    b.SelectCorrespondence("");
}
