/*
 * Sorts the items of an export by how their stored landmarks pair with those of the atlas. The
 * atlas's landmarks are read once; each item's are then read and paired in turn, and the item goes
 * into one of the two lists or, when something pairs, into neither.
 */
#include "project/FindUnpairedSpecimens.h"

#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/ReadItemLandmarks.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveSelection.h"
#include "landmarks/PairWithAtlasInTurn.h"
#include "landmarks/SameFileTitle.h"

CUnpairedSpecimens FindUnpairedSpecimens(CModelDatabase& database, int atlasId, const std::vector<int>& items,
                                         const CPrimitiveSelection* selection,
                                         const CProgressManager& progress)
{
    CUnpairedSpecimens found;
    CLandmarkData stored;
    if (atlasId == 0 || !ReadItemLandmarks(database, atlasId, stored))
        return found;
    const int total = static_cast<int>(items.size());
    // Progress is asked at k = 0, 16, 32 and so on, so a stop can take effect up to 15 items late.
    for (int k = 0; k < total; ++k)
    {
        // Stopped: what was found so far (the caller learns of the stop from its progress).
        if (k % 16 == 0 && !progress.SetProgress(k, total))
            break;
        const int item = items[static_cast<std::size_t>(k)];
        // The title is compared with the model name held in the atlas's landmarks, which catches
        // the atlas under another id.
        if (item == atlasId || SameFileTitle(database.GetItem(item).GetName(), stored.GetModelName()))
            continue;
        CLandmarkData own;
        if (!ReadItemLandmarks(database, item, own))
        {
            found.unreadable.push_back(item);
            continue;
        }
        // A new selection for each item, so that pairs found for an earlier specimen cannot count
        // for this one.
        CPrimitiveSelection paired;
        PairWithAtlasInTurn(stored, own, selection,
                            [&](const CLandmarkData& atlas) { atlas.GetPairedPrimitives(&paired); });
        if (paired.singlePoints.empty() && paired.curves.empty() && paired.patches.empty() &&
            paired.flexiblePatches.empty())
            found.unpaired.push_back(item);
    }
    return found;
}
