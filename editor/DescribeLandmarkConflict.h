#pragma once

#include <string>

// How the landmarks of a pane differ from those a task stored for the same specimen.
struct CLandmarkConflict
{
    // The same points and primitives: the two differ only in their pairings, and the question speaks of
    // pairings.
    bool pairingsOnly = false;
    // The landmarks and pairings the task added were carried into the pane before the question
    // (CarryNewPairs): Yes keeps them with the pane's changes, the pane's winning where both changed one.
    bool joined = false;
    // With joined: what the task added was pairings only (no landmark joined the pane).
    bool joinedPairingsOnly = false;
};

// The question asked when the landmarks of a pane, changed while a project task ran, meet other landmarks
// the task stored for the same specimen: Yes keeps the pane's (they are stored over the task's, joined by
// the task's additions when conflict.joined), No takes the task's and drops the pane's changes. pane: "A"
// or "B"; specimen: its name; task: lower case, as "the plug-in operation".
std::string DescribeLandmarkConflict(const std::string& pane, const std::string& specimen,
                                     const std::string& task, CLandmarkConflict conflict = {});
