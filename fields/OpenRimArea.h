#pragma once

#include <vector>

class CMesh;

// How open the aligned scans are at resolution and bandScale, in square voxels of the blending lattice: for
// each scan with an open rim, the rim's length times its mean distance to the nearest other scan's rim,
// summed. Scans cut at different levels leave a strip of wall between their rims that only some of them hold:
// the blend counts each scan beyond its band over that strip, and the openings' trim searches across it, both
// growing with its area. 0 when no two scans are open. The lattice's voxel is the fields pass's
// (LatticeSpacing) for the scans' box. Cost: each rim sampled at most kRimSamples edges, every sample against
// the samples of the other rims.
float OpenRimArea(const std::vector<CMesh>& aligned, int resolution, float bandScale);
