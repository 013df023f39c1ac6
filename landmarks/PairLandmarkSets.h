#pragma once

#include <string>
#include <vector>

class CLandmarkData;
class CPrimitiveSelection;

// Pairs two landmark sets: a selects (creating if needed) its correspondence to b's model name and b its
// correspondence to a's, then a completes it with b (CLandmarkData::CompleteCorrespondence). With a
// selection, a's active correspondence keeps only the single-point, curve and patch pairs whose A side is
// selected and b's only those whose B side is (flexible-patch pairs are not touched). a and b may be the
// same set.
// Out: names (optional) - the names of the specimens that took part are appended.
void PairLandmarkSets(CLandmarkData& a, CLandmarkData& b, const CPrimitiveSelection* selection,
                      std::vector<std::string>* names);
