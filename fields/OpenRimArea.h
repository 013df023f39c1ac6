#pragma once

#include <vector>

class CMesh;

// How open the aligned scans are at resolution, in square voxels of the blending lattice: for each scan with
// an open rim, the rim's length times its mean distance to the nearest other scan's rim, summed. Scans cut at
// different levels leave a strip of wall between their rims that only some of them hold: the blend counts
// each scan beyond its band over that strip, and the openings' trim searches across it, both growing with
// its area. 0 when no two scans are open. The lattice's voxel is 1.4 times the scans' box's extent along x
// over (resolution - 1), as the blend pads the box. Cost: each rim sampled at most kRimSamples edges, every
// sample against the samples of the other rims.
float OpenRimArea(const std::vector<CMesh>& aligned, int resolution);
