#include "project/FindUnpairedSpecimens.h"

#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveSelection.h"
#include "landmarks/PairLandmarkSets.h"
#include "landmarks/SameFileTitle.h"

#include <memory>

namespace
{

bool ReadNamed(CModelDatabase& database, int id, CLandmarkData& data)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    bool newerVersion = false;
    const bool read = storage->ReadLandmarks(data, newerVersion);
    data.SetModelName(database.GetItem(id).GetName());
    return read;
}

} // namespace

std::vector<int> FindUnpairedSpecimens(CModelDatabase& database, int atlasId, const std::vector<int>& items,
                                       const CPrimitiveSelection* selection)
{
    std::vector<int> unpaired;
    CLandmarkData stored;
    if (atlasId == 0 || !ReadNamed(database, atlasId, stored))
        return unpaired;
    for (const int item : items)
    {
        if (item == atlasId || SameFileTitle(database.GetItem(item).GetName(), stored.GetModelName()))
            continue;
        CLandmarkData own;
        // Pairing changes both sets: each specimen meets a fresh copy of the atlas.
        CLandmarkData atlas = stored;
        CPrimitiveSelection paired;
        if (ReadNamed(database, item, own))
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
