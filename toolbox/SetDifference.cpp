/*
 * Merges the two sorted sets in one pass; results arrive ascending, so the end() hint keeps
 * insertion cheap.
 */
#include "toolbox/SetDifference.h"

#include <algorithm>
#include <iterator>

void SetDifference(const std::set<int>& excluded, const std::set<int>& source, std::set<int>& output)
{
    output.clear();
    std::set_difference(source.begin(), source.end(), excluded.begin(), excluded.end(),
                        std::inserter(output, output.end()));
}
