#pragma once

// Pairs a study as a user pairs it with its atlas: each specimen beside the first in the panes, its first
// landmarks paired with the same of the first, both ways, and stored.
#include "landmarks/CLandmarkData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include <memory>
#include <vector>

// In: database; ids - the specimens, the atlas first; landmarks - how many single points of each are
// paired, or kEveryPrimitive: every single point, curve and patch with the same of the first (copies of it).
// Returns whether every set was read and stored.
constexpr int kEveryPrimitive = -1;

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
        auto* there = atlas.GetActiveCorrespondence();
        auto* back = specimen.GetActiveCorrespondence();
        const int points = landmarks == kEveryPrimitive ? specimen.GetNumberOfSinglePoints() : landmarks;
        for (int p = 0; p < points; ++p)
        {
            there->SetSinglePointPair(p, p);
            back->SetSinglePointPair(p, p);
        }
        if (landmarks == kEveryPrimitive)
        {
            for (int c = 0; c < specimen.GetNumberOfCurves(); ++c)
                there->SetCurvePair(c, c, false), back->SetCurvePair(c, c, false);
            for (int q = 0; q < specimen.GetNumberOfPatches(); ++q)
                there->SetPatchPair(q, q, false, 0), back->SetPatchPair(q, q, false, 0);
            for (int q = 0; q < specimen.GetNumberOfFlexiblePatches(); ++q)
                there->SetFlexiblePatchPair(q, q), back->SetFlexiblePatchPair(q, q);
        }
        whole = storage(ids[k])->WriteLandmarks(specimen) && whole;
    }
    return storage(ids[0])->WriteLandmarks(atlas) && whole;
}
