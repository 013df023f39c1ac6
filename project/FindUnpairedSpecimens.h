#pragma once

#include "toolbox/CProgressManager.h"

#include <vector>

class CModelDatabase;
class CPrimitiveSelection;

// The specimens of an export that share no paired primitive with the atlas: for each item (model or
// point-set id) its stored landmarks are paired with the atlas's (PairLandmarkSets, restricted to
// selection; null for every primitive) as the landmark export pairs them; an item whose pairing leaves
// no atlas primitive paired is listed. The atlas itself (by id or by file title) is never listed; an item
// whose landmarks cannot be read is. Answers the listed ids in the order of items; none when the atlas's
// landmarks cannot be read (the export reports that itself).
// progress hears how many items were read; false stops the search with what it found so far.
std::vector<int> FindUnpairedSpecimens(CModelDatabase& database, int atlasId, const std::vector<int>& items,
                                       const CPrimitiveSelection* selection,
                                       const CProgressManager& progress = CProgressManager());
