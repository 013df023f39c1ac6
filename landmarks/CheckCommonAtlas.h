#pragma once

#include <string>
#include <vector>

class CLandmarkData;

// Finds the candidate atlases among landmark sets: every set is paired with itself and every later set
// (PairLandmarkSets, no selection), and the names of the specimens that took part in each pairing are
// counted. Pairing changes the sets' correspondences.
// In:  sets - the landmark sets; null entries are skipped.
// Out: names - the distinct names, most often reported first, equal counts by rising name (byte order).
// Returns whether names is not empty.
bool CheckCommonAtlas(const std::vector<CLandmarkData*>& sets, std::vector<std::string>& names);
