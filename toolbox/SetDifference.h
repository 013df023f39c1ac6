#pragma once

#include <set>

// Out: output - emptied, then source minus excluded (ascending). output must not be source or excluded.
// Cost: linear in the sizes of both sets.
void SetDifference(const std::set<int>& excluded, const std::set<int>& source, std::set<int>& output);
