/*
 * Undoes a pairing from two things taken before it: a copy of the one record that names own, and
 * the record count, past which everything is new.
 */
#include "landmarks/PairWithAtlasInTurn.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/PairLandmarkSets.h"

#include <optional>

void PairWithAtlasInTurn(CLandmarkData& atlas, CLandmarkData& own, const CPrimitiveSelection* selection,
                         const std::function<void(const CLandmarkData& atlas)>& look)
{
    const int count = atlas.GetNumberOfCorrespondences();
    const int index = atlas.FindCorrespondence(own.GetModelName());
    std::optional<COneWayCurveCorrespondence> stored;
    if (index >= 0)
        stored = *atlas.GetCorrespondence(index);
    PairLandmarkSets(atlas, own, selection, nullptr);
    look(atlas);
    if (stored)
        *atlas.GetCorrespondence(index) = std::move(*stored);
    // With 5 records before the pairing and 6 after, this drops the one at index 5.
    atlas.RemoveCorrespondencesFrom(count);
}
