#pragma once

#include "trees/CTreePainter.h"
#include "trees/TreeComparison.h"

#include <vector>

class CEvolutionaryTree;

// A box around a node or its label that a click can hit.
struct CNodeHitBox
{
    int id = -1;
    CTreeRect rect;
};

// What one drawing of a tree needs: where, which tree, the cursor and the window's state.
struct CTreeDrawRequest
{
    CTreeRect bounds;
    // Printing and off-screen images: no panel border, no focus frame, larger markers.
    bool printing = false;
    int currentEdge = -1;
    float position = 0;
    const CEvolutionaryTree* tree = nullptr;
    // Size factor of pens, fonts and boxes.
    float scale = 1;
    bool focused = false;
    // Add a blob entry for every edge laid out (a mesh loader is attached).
    bool addBlobs = false;
    // Receives the node and label boxes; may be null.
    std::vector<CNodeHitBox>* hitBoxes = nullptr;
    int nodeUnderMouse = -1;
    int currentNode = -1;
    // Edge colours of a comparison; null for none.
    const CComparisonEntries* comparison = nullptr;
};

// The most branches of length 0 on one path from the root to a leaf.
int CountZeroBranches(const CEvolutionaryTree& tree);

// The tick offsets k of a time axis from m (the root's time rounded up) down to 0, ascending: tick k stands
// for m - k millions of years ago. The ticks stand on the round ages (multiples of step, down to 0) and on
// m itself, which is left out when the nearest round age stands closer than two thirds of a step. None
// when m is negative or step below 1.
std::vector<int> ComputeAxisTicks(int m, int step = 4);

// The tick step of a time axis from m down to 0 drawn `width` pixels wide whose numbers are at most
// `label` pixels wide: 4, or the least of 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, ... that leaves the
// numbers a label's width and a half apart.
int ChooseAxisTickStep(int m, int width, int label);
