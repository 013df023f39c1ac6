#pragma once

#include <string>
#include "toolbox/CProgressManager.h"

#include <vector>

class CModelDatabase;
class CPrimitiveSelection;

// An atlas landmark that a point export leaves out of every specimen, and the specimens that lack it.
struct CLeftOutLandmark
{
    // The primitive's label ("s5", "c2", "p1").
    std::string label;
    // The ids of the specimens that do not pair it with the atlas, in the order of the items.
    std::vector<int> lacking;
};

// The landmarks a point export leaves out: the point files keep only the atlas primitives every exported
// specimen pairs, so an atlas single point, curve or patch (complete on the atlas, within selection; null
// for every primitive) that some specimen does not pair is left out of all of them. Each item (model or
// point-set id) is paired with a fresh copy of the atlas as the export pairs it (PairLandmarkSets). The
// atlas itself (by id or file title) and items that pair nothing at all (FindUnpairedSpecimens names
// those) lack nothing; an item whose landmarks cannot be read lacks everything. Flexible patches give no
// points and are not listed. Answers single points, then curves, then patches, each by index; none when
// the atlas's landmarks cannot be read.
// progress hears how many items were read; false stops the search with what it found so far.
std::vector<CLeftOutLandmark> FindLeftOutLandmarks(CModelDatabase& database, int atlasId,
                                                   const std::vector<int>& items,
                                                   const CPrimitiveSelection* selection,
                                                   const CProgressManager& progress = CProgressManager());
