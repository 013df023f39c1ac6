#pragma once

#include <vector>

class CMesh;

// How open aligned scans are, in square voxels of the blending lattice. between: for each scan with an open
// rim, the rim's length times its mean distance to the nearest other scan's rim, summed. Scans cut at
// different levels leave a strip of wall between their rims that only some of them hold: the blend counts
// each scan beyond its band over that strip, growing with its area. shared: the same, of the rims' stretches
// where no other scan's surface lies within kSharedRimVoxels (every scan is open or ends there, so the blend
// draws an opening that the openings' trim searches across); a hole or a cut only one scan has, the others'
// surface across it, adds nothing. Both 0 when no two scans are open. The lattice's voxel is the fields
// pass's (LatticeSpacing) for the scans' box. Cost: each rim sampled at most kRimSamples edges, every sample
// against the samples of the other rims and the nearest of the other scans' vertices and triangles' centres.
struct COpenRimAreas
{
    float between = 0;
    float shared = 0;
};
inline constexpr float kSharedRimVoxels = 4;
COpenRimAreas OpenRimAreas(const std::vector<CMesh>& aligned, int resolution, float bandScale);
