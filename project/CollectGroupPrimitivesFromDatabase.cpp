/*
 * Reads a specimen's landmarks into a temporary set and leaves the choice to
 * CollectGroupPrimitives; a failed read empties the selection, so that nothing of an earlier one
 * stays in it.
 */
#include "project/CollectGroupPrimitivesFromDatabase.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveSelection.h"
#include "landmarks/CollectGroupPrimitives.h"
#include "project/CMeshInterface.h"

bool CollectGroupPrimitivesFromDatabase(CMeshBlend::CMeshInterface& storage, const std::vector<int>& groupIds,
                                        CPrimitiveSelection& selection)
{
    CLandmarkData landmarks;
    bool newerVersion = false;
    if (!storage.ReadLandmarks(landmarks, newerVersion))
    {
        selection.Clear();
        return false;
    }
    return CollectGroupPrimitives(landmarks, groupIds, selection);
}
