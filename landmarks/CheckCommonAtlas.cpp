/*
 * Ranks specimen names by how often the pairings of the given sets report them. All pairings share
 * one list of reported names, which is then counted and sorted.
 */
#include "landmarks/CheckCommonAtlas.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/PairLandmarkSets.h"

#include <algorithm>
#include <map>

bool CheckCommonAtlas(const std::vector<CLandmarkData*>& sets, std::vector<std::string>& names)
{
    std::vector<std::string> reported;
    for (std::size_t i = 0; i < sets.size(); ++i)
    {
        // Starting at i pairs each two sets once and each set with itself: three non-null sets
        // give 6 pairings.
        for (std::size_t j = i; j < sets.size(); ++j)
        {
            if (sets[i] && sets[j])
                PairLandmarkSets(*sets[i], *sets[j], nullptr, &reported);
        }
    }
    std::map<std::string, int> counts;
    for (const std::string& name : reported)
        ++counts[name];
    std::vector<std::pair<std::string, int>> ordered(counts.begin(), counts.end());
    // The map hands over its names in rising order, and only a stable sort keeps that order among
    // equal counts.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    names.clear();
    for (const auto& entry : ordered)
        names.push_back(entry.first);
    return !names.empty();
}
