#pragma once

#include <string>

// The question asked when the landmarks of a pane, changed while a project task ran, meet other landmarks
// the task stored for the same specimen: Yes keeps the pane's (they are stored over the task's), No takes
// the task's and drops the pane's changes. pane: "A" or "B"; specimen: its name; task: lower case, as
// "the plug-in operation"; pairingsOnly: the two differ only in their pairings (the same points and
// primitives), and the question speaks of pairings.
std::string DescribeLandmarkConflict(const std::string& pane, const std::string& specimen,
                                     const std::string& task, bool pairingsOnly = false);
