/*
 * Narrows a selection in place, kind by kind, to what the set reports as paired.
 */
#include "landmarks/CollectPairedPrimitiveLists.h"

#include "landmarks/CLandmarkData.h"

#include <algorithm>
#include <iterator>

namespace
{
// set_intersection needs both ranges sorted, so paired is taken by value to be sorted here. A
// value stays as often as in the list that has fewer of it: {3, 1, 3} with {3, 2} leaves {3}.
void IntersectSorted(std::vector<int>& list, std::vector<int> paired)
{
    std::sort(list.begin(), list.end());
    std::sort(paired.begin(), paired.end());
    std::vector<int> result;
    std::set_intersection(list.begin(), list.end(), paired.begin(), paired.end(), std::back_inserter(result));
    list.swap(result);
}
} // namespace

void CollectPairedPrimitiveLists(const CLandmarkData& set, CPrimitiveSelection* selection)
{
    if (!selection)
        return;
    CPrimitiveSelection paired;
    set.GetPairedPrimitives(&paired);
    IntersectSorted(selection->singlePoints, paired.singlePoints);
    IntersectSorted(selection->curves, paired.curves);
    IntersectSorted(selection->patches, paired.patches);
    IntersectSorted(selection->flexiblePatches, paired.flexiblePatches);
}
