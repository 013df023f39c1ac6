/*
 * Works out, for each atlas primitive that could be exported, which items fail to pair it. The
 * atlas is first paired with itself to get the candidates. Each item is then paired with the
 * stored atlas, and its id is noted under the candidates its own pairing lacks. Candidates,
 * pairings and gaps are arrays that share the index order of kKinds, and labels are made only at
 * the end.
 */
#include "project/FindLeftOutLandmarks.h"

#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/ReadItemLandmarks.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveLabel.h"
#include "landmarks/CPrimitiveSelection.h"
#include "landmarks/PairLandmarkSets.h"
#include "landmarks/PairWithAtlasInTurn.h"
#include "landmarks/SameFileTitle.h"

#include <array>
#include <map>
#include <set>

namespace
{

// PairedSets fills its array in this same order, and the answer is listed in it. Changing one
// without the other would give curves the labels of points.
constexpr std::array<int, 3> kKinds{CPrimitiveLabel::kSinglePoint, CPrimitiveLabel::kCurve,
                                    CPrimitiveLabel::kPatch};

// The atlas-side primitives of the active pairing, per kind of kKinds.
std::array<std::set<int>, 3> PairedSets(const CLandmarkData& atlas)
{
    CPrimitiveSelection paired;
    atlas.GetPairedPrimitives(&paired);
    return {std::set<int>(paired.singlePoints.begin(), paired.singlePoints.end()),
            std::set<int>(paired.curves.begin(), paired.curves.end()),
            std::set<int>(paired.patches.begin(), paired.patches.end())};
}

// Counts flexible patches too, which PairedSets drops: an item that pairs only flexible patches is
// therefore not skipped, and lacks every candidate.
bool PairsNothing(const CLandmarkData& atlas)
{
    CPrimitiveSelection paired;
    atlas.GetPairedPrimitives(&paired);
    return paired.singlePoints.empty() && paired.curves.empty() && paired.patches.empty() &&
           paired.flexiblePatches.empty();
}

} // namespace

std::vector<CLeftOutLandmark> FindLeftOutLandmarks(CModelDatabase& database, int atlasId,
                                                   const std::vector<int>& items,
                                                   const CPrimitiveSelection* selection,
                                                   const CProgressManager& progress)
{
    CLandmarkData stored;
    if (atlasId == 0 || !ReadItemLandmarks(database, atlasId, stored))
        return {};
    // The atlas paired with itself pairs every complete primitive of the selection.
    CLandmarkData self = stored;
    // The pairing is recorded on the atlas side, so it is made on a copy.
    PairLandmarkSets(self, self, selection, nullptr);
    const std::array<std::set<int>, 3> candidates = PairedSets(self);
    // Per kind, primitive index to item ids. The map sorts by index, and a primitive that no item
    // lacks gets no entry.
    std::array<std::map<int, std::vector<int>>, 3> lacking;
    const int total = static_cast<int>(items.size());
    for (int k = 0; k < total; ++k)
    {
        // Stopped: what was found so far (the caller learns of the stop from its progress).
        if (k % 16 == 0 && !progress.SetProgress(k, total))
            break;
        const int item = items[static_cast<std::size_t>(k)];
        if (item == atlasId || SameFileTitle(database.GetItem(item).GetName(), stored.GetModelName()))
            continue;
        CLandmarkData own;
        std::array<std::set<int>, 3> paired;
        // If the read fails the callback does not run: this stays false and paired stays empty, so
        // the item is noted under every candidate.
        bool pairsNothing = false;
        if (ReadItemLandmarks(database, item, own))
            PairWithAtlasInTurn(stored, own, selection,
                                [&](const CLandmarkData& atlas)
                                {
                                    pairsNothing = PairsNothing(atlas);
                                    paired = PairedSets(atlas);
                                });
        if (pairsNothing)
            continue;
        // With candidate curves 1, 2 and 4 and paired curves 1 and 4, the item is added under
        // curve 2 only.
        for (std::size_t kind = 0; kind < kKinds.size(); ++kind)
            for (const int index : candidates[kind])
                if (paired[kind].count(index) == 0)
                    lacking[kind][index].push_back(item);
    }
    std::vector<CLeftOutLandmark> leftOut;
    for (std::size_t k = 0; k < kKinds.size(); ++k)
        for (auto& [index, specimens] : lacking[k])
            leftOut.push_back({CPrimitiveLabel::Format(kKinds[k], index), std::move(specimens)});
    return leftOut;
}
