#include "project/FindUnpairedSpecimens.h"

#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/ReadItemLandmarks.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveSelection.h"
#include "landmarks/PairLandmarkSets.h"
#include "landmarks/SameFileTitle.h"

std::vector<int> FindUnpairedSpecimens(CModelDatabase& database, int atlasId, const std::vector<int>& items,
                                       const CPrimitiveSelection* selection)
{
    std::vector<int> unpaired;
    CLandmarkData stored;
    if (atlasId == 0 || !ReadItemLandmarks(database, atlasId, stored))
        return unpaired;
    for (const int item : items)
    {
        if (item == atlasId || SameFileTitle(database.GetItem(item).GetName(), stored.GetModelName()))
            continue;
        CLandmarkData own;
        // Pairing changes both sets: each specimen meets a fresh copy of the atlas.
        CLandmarkData atlas = stored;
        CPrimitiveSelection paired;
        if (ReadItemLandmarks(database, item, own))
        {
            PairLandmarkSets(atlas, own, selection, nullptr);
            atlas.GetPairedPrimitives(&paired);
        }
        if (paired.singlePoints.empty() && paired.curves.empty() && paired.patches.empty() &&
            paired.flexiblePatches.empty())
            unpaired.push_back(item);
    }
    return unpaired;
}
