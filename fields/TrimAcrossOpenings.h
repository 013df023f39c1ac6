#pragma once

#include "toolbox/CPoint.h"

#include <functional>
#include <vector>

class CMesh;

// A scan as plain arrays: x, y, z per vertex; three corners per triangle, all in range.
struct CScanArrays
{
    std::vector<float> vertices;
    std::vector<int> triangles;
};

// How near a scan's own surface a point of the blend must come to be no lid, in voxels.
inline constexpr float kOffTheScanVoxels = 2;

// What TrimAcrossOpenings removed: the lid across the openings, and what hung from it that no scan holds.
struct CTrimmedOpenings
{
    int lid = 0;
    int unheld = 0;
};

// Leaves an opening that every scan shares open in their blended surface: the blend reads an open scan as
// closed by caps over its rims (CapOpenRims), so the surface cut from it closes the opening with a lid
// where no scan has surface. A vertex of surface lies across an opening of a scan when it lies within
// three voxels of one of the scan's cap planes, over that rim's outline, and no triangle of the scan lies
// within kOffTheScanVoxels of it; a triangle with a corner across an opening of every scan is removed
// (what stays reaches at most about two voxels past the scans' rims). A lid bowed farther from the planes
// (the blend's band reaches lidVoxels, in voxels, from a scan) goes whole: the vertices within lidVoxels
// of a cap's plane, over its rim and away from the scan, of every scan (its bulge), go with it where they
// join it. So do the vertices unheld answers true for (when given: no scan holds them, as none holds the
// lid), where they join the lid: a flap of the lid the blend bent beside a rim's outline lies past no cap.
// unheld is asked only of vertices next to the lid as it grows. The rim of a single-layer part of a scan
// (a crest, a flap) bounds surface, not an opening: a rim whose cap lies on the scan's triangles for half
// its area is none. A scan without an opening keeps every triangle. scan(i) for i below count gives scan i
// (null: one that adds nothing, passed over), each asked once, and none after the first scan without an
// opening. voxel: the lattice spacing. Returns the triangles removed: those with a corner in the lid (with
// its bulge), and those with their corners only in what hung from it.
// Cost: linear in the surface's vertices and, for scans with openings, in the scan's triangles near their
// cap planes; unheld asked of the vertices around the lid.
CTrimmedOpenings TrimAcrossOpenings(CMesh& surface, int count,
                                    const std::function<const CScanArrays*(int)>& scan, float voxel,
                                    float lidVoxels = 0,
                                    const std::function<bool(const Toolbox::CPoint<float>&)>& unheld = {});
