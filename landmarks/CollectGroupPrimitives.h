#pragma once

#include <vector>

class CLandmarkData;
class CPrimitiveSelection;

// The primitives of the chosen groups of a landmark set, for exports and group previews.
// In:  landmarks - the set; groupIds - group ids in order, -1 standing for every primitive.
// Out: selection - emptied, then for each id the members' single points, curves and patches (0-based, in
//      the group's member order; flexible patches are never selected); at the first -1 every complete
//      single point, curve and patch is appended in index order and the ids after it are not looked at.
// Returns true.
bool CollectGroupPrimitives(const CLandmarkData& landmarks, const std::vector<int>& groupIds,
                            CPrimitiveSelection& selection);
