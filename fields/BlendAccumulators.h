#pragma once

#include "fields/Color.h"
#include "fields/SparseGridHash.h"
#include "toolbox/CVector.h"

#include <cstdint>
#include <ostream>

#include <vector>

class CFarScan;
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
// the mesh reached (set in its distance and closest-point grids and, for a field that knows the
// mesh's sides, not nearest to an open boundary of it): its squared distance, separation and offset to the
// closest point. The aligned offsets D add each vector turned to
// point out of its mesh, as the field's side grid says (so D needs no orientation afterwards); a field
// without sides (2-D) adds it turned to agree with the running sum. Where a cap across the mesh's open rim
// decided the node's side (GetCapGrid), the mesh adds a thousandth of w inside and a millionth beyond the cap,
// so that meshes whose own surface reaches the node decide, and a scan cut lower decides between the cuts
// over one cut higher. skipColor (a mesh without colours) leaves
// the colour sums alone. A lattice whose x size differs from the accumulators' first re-allocates them empty.
// A line on the colour choice goes to log when given. poll (null: never) is asked by the calling thread
// only (see RunInParts). The nodes are added on up to threadCount threads (0: one per core); the sums do not
// depend on their count. Returns false when memory ran out or
// the poll asked to stop (the sums then hold part of the mesh).
bool AccumulateBlendField(CBlendAccumulators& sums, const SparseDistanceField& field, float w, bool skipColor,
                          std::ostream* log = nullptr, CProgressPoll* poll = nullptr, int threadCount = 1);

// Whether the field reaches node (x, y, z), so that AccumulateBlendField adds it there: set in its band and
// its closest offsets and, for a field that knows the mesh's sides, given a side.
bool ReachesNode(const SparseDistanceField& field, int x, int y, int z);
// The cells of the block of the given index (of the field's lattice, in the grids' cell order) that the
// field reaches, as ReachesNode tells them, as a mask (bit c: cell c).
std::uint64_t ReachedCells(const SparseDistanceField& field, long long index);

// Counts every mesh at every node any mesh reached (set in F), after the last AccumulateBlendField of the
// step: where mesh i did not reach (far[i] says so, and gives its side and distance there),
// its weight adds its signed distance along the node's aligned direction D, so that the blend at the node is
// the weighted mean of every mesh's signed distance, not of the meshes that happen to lie near. The distance
// is measured up to band * totalWeight / weights[i], at most 8 bands. Where a cap across a mesh's open rim
// lies nearer than its own surface, the mesh adds a thousandth of its weight inside and a millionth beyond
// the cap (outside), as its capped nodes do in AccumulateBlendField. A mesh whose side cannot be told at a node (an open one whose lines disagree) is
// passed over there (the others are scaled up for it). far[i] null or weights[i] <= 0: mesh i is passed over.
// poll, threadCount: as for AccumulateBlendField; the sums do not depend on the thread count. The nodes are
// counted in kFarScanParts parts of about as many distances measured each, the poll's step moving on by one
// as each part ends (CProgressPoll::Advance): a poll made with total kFarScanParts reports the share
// counted. Returns the nodes added to (-1 when the poll asked to stop).
constexpr int kFarScanParts = 256;
long long AddFarScans(CBlendAccumulators& sums, const std::vector<const CFarScan*>& far,
                      const std::vector<float>& weights, float band, CProgressPoll* poll = nullptr,
                      int threadCount = 1);

// Rescales the sums by totalWeight / (the weight that reached the node): a node reached by every mesh keeps
// the plain weighted sums. Colours are rescaled by totalWeight / (the weight of the coloured meshes that
// reached it), and stay 0 where none did. D is rescaled like C. Nodes of weight <= 0 are unset in
// every grid. poll (null: never) is asked by the calling thread only (see RunInParts). The blocks are
// rescaled on up to threadCount threads (0: one per core). Returns true, or
// false when the poll asked to stop (the sums then partly rescaled).
bool NormalizeBlendFields(CBlendAccumulators& sums, float totalWeight, CProgressPoll* poll = nullptr,
                          int threadCount = 1);
