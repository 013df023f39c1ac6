#pragma once

#include "fields/Color.h"
#include "fields/SparseGridHash.h"
#include "toolbox/CVector.h"

#include <ostream>

class CProgressPoll;
class SparseDistanceField;

// The weighted sums over the meshes of one blending step, on the lattice of their distance fields.
// Grids A to E are the blended fields that the extremal blob stores for the step.
struct CBlendAccumulators
{
    SparseGridHashWithDefault<float> weightedSquaredDistanceGrid;          // A
    SparseGridHashWithDefault<float> weightedSeparationGrid;               // B
    SparseGridHashWithDefault<Toolbox::CVector<float>> weightedOffsetGrid; // C
    SparseGridHashWithDefault<Toolbox::CVector<float>> alignedOffsetGrid;  // D
    CPTSparseGrid<Color> weightedColorGrid;                                // E, channels 0..255
    SparseGridHashWithDefault<float> weightSumGrid;                        // F
    SparseGridHashWithDefault<float> coloredWeightSumGrid;                 // weights that brought colour
};

// Adds one mesh's blend fields (after SparseDistanceField::ComputeForBlending) with weight w at every node
// the mesh reached (set in its squared-distance and closest-offset grids and, for a field that knows the
// mesh's sides, not nearest to an open boundary of it). The aligned offsets D add each vector turned to
// point out of its mesh, as the field's side grid says (so D needs no orientation afterwards); a field
// without sides (2-D) adds it turned to agree with the running sum. skipColor (a mesh without colours) leaves
// the colour sums alone. A lattice whose x size differs from the accumulators' first re-allocates them empty.
// A line on the colour choice goes to log when given. poll (null: never) is asked by the calling thread
// only (see RunInParts). The nodes are added on up to threadCount threads (0: one per core); the sums do not
// depend on their count. Returns false when memory ran out or
// the poll asked to stop (the sums then hold part of the mesh).
bool AccumulateBlendField(CBlendAccumulators& sums, const SparseDistanceField& field, float w, bool skipColor,
                          std::ostream* log = nullptr, CProgressPoll* poll = nullptr, int threadCount = 1);

// Rescales the sums by totalWeight / (the weight that reached the node): a node reached by every mesh keeps
// the plain weighted sums. Colours are rescaled by totalWeight / (the weight of the coloured meshes that
// reached it), and stay 0 where none did. D is rescaled like C. Nodes of weight <= 0 are unset in
// every grid. poll (null: never) is asked by the calling thread only (see RunInParts). The blocks are
// rescaled on up to threadCount threads (0: one per core). Returns true, or
// false when the poll asked to stop (the sums then partly rescaled).
bool NormalizeBlendFields(CBlendAccumulators& sums, float totalWeight, CProgressPoll* poll = nullptr,
                          int threadCount = 1);
