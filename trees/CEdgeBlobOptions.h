#pragma once

#include "morphometrics/CAlignmentOptions.h"
#include "toolbox/CProgressManager.h"

// How CEvolutionaryTree::ComputeEdgeBlobs computes the blobs of a tree's edges.
struct CEdgeBlobOptions
{
    // Steps per unit of branch length; every edge gets at least 2 (0: every edge 2).
    float stepsPerUnit = 0;
    // Handed to the mesh loaders (their steps; false stops them).
    CProgressManager detail;
    // Per-edge progress and the status texts; false stops the run after the current edge.
    CProgressManager overall;
    // Warp the root mesh onto each blend (with the landmarks of every step) instead of averaging aligned
    // leaf meshes.
    bool warp = false;
    // Slide semi-landmarks in the alignment (averaging only).
    bool useTpsSliding = false;
    bool allowDuplicates = false;
    // Where the alignment's messages go.
    CAlignmentOptions alignment;
};
