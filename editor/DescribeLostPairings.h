#pragma once

#include "landmarks/FindLostPairings.h"

#include <string>
#include <vector>

// The closing words for the pairings a pane's specimen held and lost when the user answered No to the pane's
// question (DescribeLandmarkConflict): one paragraph each, ending with a blank line; "" for none. pane: "A"
// or "B"; specimen: its name; task: lower case, as "the plug-in operation".
std::string DescribeLostPairings(const std::string& pane, const std::string& specimen,
                                 const std::string& task, const std::vector<CLostPairing>& lost);
