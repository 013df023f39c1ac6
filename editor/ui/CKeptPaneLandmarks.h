#pragma once

#include <set>
#include <string>

namespace CMeshBlend
{
class CMeshData;
}

// A pane whose landmarks, edited while a project task ran, the user kept over other landmarks the task
// stored for the same specimen; the pane's landmarks are stored in their place.
struct CKeptPaneLandmarks
{
    std::string pane; // "A" or "B"
    const CMeshBlend::CMeshData* specimen = nullptr;
    // The pane had received the landmarks and pairings the task added before the question: they are kept
    // with it.
    bool joined = false;
};

// The panes ("A", "B") that received the landmarks and pairings a task added before they settle with the
// store (CarryNewPairs): their question says that Yes keeps those too.
using CJoinedPanes = std::set<std::string>;
