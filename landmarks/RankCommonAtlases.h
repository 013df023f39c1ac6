#pragma once

#include "toolbox/CProgressManager.h"

#include <string>
#include <vector>

class CLandmarkData;

// The candidate atlases among landmark sets, in the order of CheckCommonAtlas (the names of the specimens
// that take part when every set is paired with itself and every later set, most often reported first,
// equal counts by rising name), found from each set's own pairing records: only sets whose records name
// each other or a shared partner are looked at together, and no set is changed. Where the pairing of
// every set with every other would compose a pair through a pairing it made itself (two sets that share
// no partner of their own, bridged by a specimen paired with both their atlases), that pair reports
// nothing here: the names are the same, their order may differ.
// Sets that share one atlas all meet each other, so the work grows with the square of their number: it
// reports its progress and stops when asked.
// In:  sets - the landmark sets, named after their specimens; null entries are skipped;
//      progress - how far the pairing is; answering false stops it.
// Out: names - the distinct names in that order; empty when stopped.
// Returns false when stopped.
bool RankCommonAtlases(const std::vector<const CLandmarkData*>& sets, std::vector<std::string>& names,
                       const CProgressManager& progress = CProgressManager());
