#pragma once

#include <vector>

class CMesh;

// Keeps the removed triangles around a hole a trim punched in kept surface beside an opening's rim: a rim
// of kept surface at most kHoleVoxels across with a wider rim (an opening's) of the same kept piece within
// kBesideVoxels (a lid folded back a voxel off the wall leaves a strip of wall between the opening and its
// fold; a hole through that strip opens nothing). The removed triangles with a corner on the hole's rim stay,
// and if need be the ring of them beyond (kHoleRings in all), as soon as that leaves fewer rims than before
// and the hole's rim is on no rim or on one with such a wider rim (the hole closes or joins the opening; two
// small holes joined into one larger hole are no closing); otherwise they are removed. Holes are tried in
// the order of their rim's least vertex; after one closes, the rims it changed and the holes near them are
// tried again.
// remove: each triangle's part, 0 for kept (set to 0 for the triangles kept again); around: each vertex's
// set triangles; voxel: the lattice spacing. Returns the rims of kept surface at most kLeftHoleVoxels across
// left open, in loops as a cap runs them (CapLoops: a rim passing a vertex twice split there), in the order
// of their least vertex. Cost: the kept triangles' edges sorted once, then for each hole tried the rims it
// touches.
std::vector<std::vector<int>> CloseHolesBesideRims(const CMesh& surface,
                                                   const std::vector<std::vector<int>>& around,
                                                   std::vector<char>& remove, float voxel);

// How far across such a hole may reach, and how near another rim it must lie, in voxels.
inline constexpr float kHoleVoxels = 2.5f;
inline constexpr float kBesideVoxels = 2;
// How far across a hole left open may reach to be returned, in voxels: one beside a slot's rim where the
// blend rounds over the wall's edge reaches four voxels or so, too wide for the rings around it to close.
inline constexpr float kLeftHoleVoxels = 5;
// How many rings of removed triangles around such a hole may stay to close it.
inline constexpr int kHoleRings = 2;
