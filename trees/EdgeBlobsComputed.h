#pragma once

#include <string>

class CEvolutionaryTree;
namespace CMeshBlend
{
class CTreeInterface;
}

// True when the tree's edge blobs are stored: ComputeBlob has run since the last edit that dropped them
// (an edit drops them all, a run writes them all).
bool HasEdgeBlobs(CMeshBlend::CTreeInterface& storage, const CEvolutionaryTree& tree);

// What pane C, playback, Compare Model and the status bar say while the tree has no edge blobs.
inline const std::string kComputeBlobNeeded =
    "The tree's edges have no shapes for its current ages, models and nodes: press ComputeBlob.";
