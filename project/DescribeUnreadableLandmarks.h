#pragma once

#include <string>
#include <vector>

// The one message of an export for the specimens whose stored landmarks cannot be read (names, in the
// project's order): the first few named, the others counted, and what the export does with them. Empty
// without names.
std::string DescribeUnreadableLandmarks(const std::vector<std::string>& names);
