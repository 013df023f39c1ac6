#pragma once

#include "toolbox/CProgressManager.h"

#include <vector>

class CModelDatabase;
class CPrimitiveSelection;

// The specimens of an export that pair nothing with the atlas, by cause.
struct CUnpairedSpecimens
{
    std::vector<int> unpaired;   // landmarks read, no atlas primitive paired
    std::vector<int> unreadable; // landmarks that cannot be read (damaged, or of a newer version)
    bool Empty() const { return unpaired.empty() && unreadable.empty(); }
};

// The specimens of an export that share no paired primitive with the atlas: for each item (model or
// point-set id) its stored landmarks are paired with the atlas's (PairLandmarkSets, restricted to
// selection; null for every primitive) as the landmark export pairs them; an item whose pairing leaves
// no atlas primitive paired is listed as unpaired, an item whose landmarks cannot be read as unreadable.
// The atlas itself (by id or by file title) is never listed. Both lists keep the order of items; both are
// empty when the atlas's landmarks cannot be read (the export reports that itself).
// progress hears how many items were read; false stops the search with what it found so far.
CUnpairedSpecimens FindUnpairedSpecimens(CModelDatabase& database, int atlasId, const std::vector<int>& items,
                                         const CPrimitiveSelection* selection,
                                         const CProgressManager& progress = CProgressManager());
