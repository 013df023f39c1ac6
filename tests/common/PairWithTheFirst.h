#pragma once

// Pairs a study as a user pairs it with its atlas: each specimen beside the first in the panes, its first
// landmarks paired with the same of the first, both ways, and stored.
#include "landmarks/CLandmarkData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include <memory>
#include <vector>

// In: database; ids - the specimens, the atlas first; landmarks - how many of each are paired.
// Returns whether every set was read and stored.
inline bool PairWithTheFirst(CModelDatabase& database, const std::vector<int>& ids, int landmarks)
{
    const auto storage = [&](int id)
    { return std::unique_ptr<CMeshBlend::CMeshDatabase>(CMeshBlend::CMeshDatabase::Create(id, &database)); };
    bool whole = true;
    const auto read = [&](int id)
    {
        CLandmarkData set;
        bool newer = false;
        whole = storage(id)->ReadLandmarks(set, newer) && whole;
        set.SetModelName(database.GetItem(id).GetName());
        return set;
    };
    if (ids.empty())
        return true;
    CLandmarkData atlas = read(ids[0]);
    for (std::size_t k = 1; k < ids.size(); ++k)
    {
        CLandmarkData specimen = read(ids[k]);
        atlas.SelectCorrespondence(specimen.GetModelName());
        specimen.SelectCorrespondence(atlas.GetModelName());
        for (int p = 0; p < landmarks; ++p)
        {
            atlas.GetActiveCorrespondence()->SetSinglePointPair(p, p);
            specimen.GetActiveCorrespondence()->SetSinglePointPair(p, p);
        }
        whole = storage(ids[k])->WriteLandmarks(specimen) && whole;
    }
    return storage(ids[0])->WriteLandmarks(atlas) && whole;
}
