#pragma once

#include <functional>
#include <vector>

class CMesh;

// A scan as plain arrays: x, y, z per vertex; three corners per triangle, all in range.
struct CScanArrays
{
    std::vector<float> vertices;
    std::vector<int> triangles;
};

// Leaves an opening that every scan shares open in their blended surface: the blend reads an open scan as
// closed by caps over its rims (CapOpenRims), so the surface cut from it closes the opening with a lid
// where no scan has surface. A vertex of surface lies across an opening of a scan when it lies within
// three voxels of one of the scan's cap planes, over that rim's outline, and no triangle of the scan lies
// within two voxels of it; a triangle with a corner across an opening of every scan is removed
// (what stays reaches at most about two voxels past the scans' rims). A lid bowed farther from the planes
// (the blend's band reaches lidVoxels, in voxels, from a scan) goes whole: the vertices within lidVoxels
// of a cap's plane, over its rim and away from the scan, of every scan (its bulge), go with it where they
// join it. The rim of a single-layer part of a scan (a crest, a flap) bounds surface, not an opening: a
// rim whose cap lies on the scan's triangles for half its area is none. A scan without an opening keeps every
// triangle. scan(i) for i below count gives scan i (null: one that adds nothing, passed over), each asked
// once, and none after the first scan without an opening. voxel: the lattice spacing. Returns the
// triangles removed.
// Cost: linear in the surface's vertices and, for scans with openings, in the scan's triangles near their
// cap planes.
int TrimAcrossOpenings(CMesh& surface, int count, const std::function<const CScanArrays*(int)>& scan,
                       float voxel, float lidVoxels = 0);
