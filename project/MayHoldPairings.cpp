/*
 * Finds the item's landmark child, decodes it into a temporary CLandmarkData and lets
 * FindReplaceLoss list the partners.
 */
#include "project/MayHoldPairings.h"

#include "project/CModelDatabase.h"
#include "project/DescribeMergeAndReplace.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMemoryFile.h"

bool MayHoldPairings(CModelDatabase& database, int id)
{
    const int child = database.GetCorrespondenceItem(id, false);
    if (child == 0)
        return false;
    Toolbox::CMemoryFile stored;
    CLandmarkData data;
    bool newer = false;
    // A failed fetch or decode answers true, since pairings cannot then be ruled out.
    if (!database.GetFileData(child, stored) || !data.Read(stored, newer))
        return true;
    return !FindReplaceLoss(data).partners.empty();
}
