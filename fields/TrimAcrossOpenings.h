#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/PiecePlace.h"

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
    // Where the openings left lie and their size: their rims' points (the removed triangles' corners when
    // no kept triangle meets them).
    CPiecePlace lidPlace;
    bool stopped = false; // forEach asked to stop: nothing removed
};

// Leaves the openings of the scans open in their blended surface: the blend reads an open scan as closed
// by caps over its rims (CapOpenRims), so the surface cut from it closes an opening with a lid where no scan
// has surface. A vertex of surface lies across a scan's opening when it lies over a rim's outline, within
// lidVoxels (at least three voxels; the blend's band reaches that far from a scan) of its cap's plane, or
// between the cap planes of the scans, and away from the scan's own triangles: farther than
// kOffTheScanVoxels, or than the plane by half a voxel (so a lid across a slot a few voxels wide is one);
// or beyond a rim that is not flat (a slot over a crest and down its sides), within lidVoxels of it, with
// the rim the scan's nearest surface, farther than half a voxel. It
// lies in the lid when it lies across the opening of one scan at least and across an opening of every other
// scan, or away from its surface (farther than kOffTheScanVoxels): scans cut at different levels leave the
// lid between their cuts, however far apart, and a scan whose own surface lies there (one not open there)
// keeps it; so does an open scan whose own triangles lie within the band (lidVoxels, at least three) and
// nearer than its caps: between cuts at different levels the blend draws the wall of the scan closed there
// a few voxels off it by the weights, and no opening lies there. On each piece of surface, the lid across
// an opening is its largest part (its vertices joined through triangles; the openings one part lies across
// are one): a smaller part beside it, a vertex or a few ringed by surface the scans hold, would punch a hole
// of its own and stays, unless it reaches farther than kOnTheScansVoxels from every scan (a flap of the
// blend alone hanging beside the rim, which goes). A triangle with a corner in the lid is removed (what stays
// reaches at most about two voxels past the scans' rims). So are the vertices unheld answers true for (when
// given: no scan holds them, as none holds the lid), where they join the lid: a flap of the lid the blend
// bent beside a rim's outline lies past no cap. unheld is asked only of vertices next to the lid as it grows.
// A hole so made in kept surface beside an opening's rim (a lid folded back a voxel off the wall), at most a
// few voxels across, is closed again by a ring or two of the removed triangles around it when that closes it
// or joins it to the opening; a small hole left (any up to kLeftHoleVoxels across, split where its rim passes
// a vertex twice) whose rim and cap lie within kOnTheScansVoxels of the scans, and across which the surface
// is no lid by the caps' planes for half the cap's area at least (the root of a flap that went, which the
// rings would rebuild; a hole where the blend rounds over a slot's wall) is capped over its rim. What the
// trim leaves of a piece apart from the surface, or cuts loose from it (a bubble of the blend cut open, a
// part the lid alone joined), goes with the lid, unless a scan holds a piece apart from its largest there.
// The rim of a single-layer part of a scan (a crest, a flap) bounds surface, not an opening: a rim whose cap
// lies on the scan's triangles for half its area is none. Scans without an opening keep every triangle.
// scan(i) for i below count gives scan i (null: one that adds nothing, passed over), each asked once. voxel:
// the lattice spacing. Returns the triangles removed: those with a corner in the lid or in a remnant, and
// those with their corners only in what hung from it. Cost: linear in the surface's vertices and the scans'
// triangles; unheld asked of the vertices around the lid. forEach (empty: in order on the calling thread)
// runs visit(i) for every i below its count, on threads when it likes (each i writes only its own), and
// returns false when asked to stop: each scan's openings are found through it, then the vertices are told
// across them, so that the trim runs on the threads and reports its share done; a stop leaves surface as it
// was and returns nothing removed, with stopped set.
using TrimForEach = std::function<bool(int count, const std::function<void(int)>& visit)>;
CTrimmedOpenings TrimAcrossOpenings(CMesh& surface, int count,
                                    const std::function<const CScanArrays*(int)>& scan, float voxel,
                                    float lidVoxels = 0,
                                    const std::function<bool(const Toolbox::CPoint<float>&)>& unheld = {},
                                    const TrimForEach& forEach = {});
