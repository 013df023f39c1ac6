#pragma once

#include "fields/cpt/Grid.h"

#include <ostream>
#include <string>

class CProgressPoll;

namespace cpt
{

// What TransformInSlabs came to.
enum class SlabsOutcome
{
    kDone,     // the grids hold the transform
    kStopped,  // the poll asked to stop
    kFailed    // the b-rep refused the triangles (the message in error)
};

// The 3-D closest point transform with unsigned distances and its boundary action (as CptCompute3D(1) and
// CptBoundaryUnsigned3D write them), computed on slabCount threads: the lattice is cut into slabs along z
// at block planes into slabs of about equal work (BalancedSlabPlanes), each slab scans every element that
// can reach it (ElementReach) in the same order and writes only its own grid points, so each grid point ends
// as the one-thread transform leaves it, and the slabs' blocks then join into the given grids. The slabs are the parts of RunInParts: the calling thread asks poll (may be null) and stops
// the slabs at a stop answer; when no thread can be had they run in order on the calling thread, to the same
// grids. The grids are the caller's as in CptSetGrid3D (the second distance and valid grids keep slab
// 0 only; the others join), without a gradient grid. Throws
// std::bad_alloc (of any slab) when memory runs out.
SlabsOutcome TransformInSlabs(int slabCount, const float domain[6], float maximumDistance, const float* vertices,
                              int vertexCount, const int* triangles, int triangleCount, FloatGrid& distance,
                              FloatGrid& secondDistance, FloatGrid& separation, BoolGrid& valid,
                              PointGrid& closestPoint, IntGrid& closestFace, CProgressPoll* poll,
                              std::ostream* log, std::string& error);

} // namespace cpt
