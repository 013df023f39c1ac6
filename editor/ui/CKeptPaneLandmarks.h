#pragma once

#include <map>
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
    bool joinedPairingsOnly = false; // with joined: it received pairings only
};

// The panes ("A", "B") that received the landmarks and pairings a task added before they settle with the
// store (CarryNewPairs), each with whether it received pairings only: their question says that Yes keeps
// those too.
using CJoinedPanes = std::map<std::string, bool>;
