#pragma once

#include "fields/cpt/BRep.h"
#include "fields/cpt/RegularGrid.h"

#include <vector>

namespace cpt
{

// Cuts the lattice's planes of blocks along z (planes of layersPerPlane layers) into slabCount slabs of
// about equal work for the transform: slab s covers the planes bounds[s] .. bounds[s + 1] - 1. The work is
// foreseen from the faces: the grid points of each face's prism, over the layers the prism spans. Every slab
// holds at least one plane; slabCount is clamped to 1 .. planes (at least 1).
std::vector<int> BalancedSlabPlanes(const BRep& brep, const geom::RegularGrid<3, float>& lattice,
                                    float maximumDistance, int planes, int layersPerPlane, int slabCount);

} // namespace cpt
