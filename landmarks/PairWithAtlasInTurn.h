#pragma once

#include <functional>

class CLandmarkData;
class CPrimitiveSelection;

// Pairs own with atlas as PairLandmarkSets(atlas, own, selection) does, calls look with the atlas while it
// holds that pairing, then puts the atlas's records back as they were: the record the pairing changed is
// restored and a record it appended is removed. One atlas then serves every specimen of a study in turn,
// each meeting it as a fresh copy would (the records through which unpaired specimens are matched stay as
// stored), without copying an atlas that holds a record per specimen once per specimen.
// Out: own - paired with the atlas, as PairLandmarkSets leaves it. The atlas is a working copy: its active
// record and modified flag afterwards are unspecified.
void PairWithAtlasInTurn(CLandmarkData& atlas, CLandmarkData& own, const CPrimitiveSelection* selection,
                         const std::function<void(const CLandmarkData& atlas)>& look);
