#pragma once

#include "landmarks/CLandmarkPoint.h"

#include <array>
#include <set>
#include <string>

class CMesh;
class CMeshSearch;

// The 3 x 3 grid of landmark points that a patch click lays over the nearly flat region around it: the
// region's principal axes a1, a2 and extents give the grid, centred on the click P; record 3i + j lies at
// position i (minimum, centre, maximum) along a1 and j along a2, each cast from its place along minus the
// seed vertex's normal onto the surface. The corners are pulled in by a factor 0.9, 0.8, ... (nine tries)
// until all nine rays hit; the edge middles stay at the extents.
// In:  mesh - the pane's mesh (vertex normals current); search - over that mesh; seed - corner 0 of the
//      clicked triangle; picked - the click (its position); region - the connected vertices whose normals
//      lie within a small angle of the seed's (CMesh::GrowSelectionByAngle).
// Out: grid - position, hit normal (sum of the hit triangle's vertex normals) and the picking ray (origin
//      P, direction minus the seed normal) of each record; only meaningful on true.
//      why - on false, one sentence for the user saying why no grid could be laid; untouched on true.
// Returns false when some ray misses at every factor, seed is no vertex of the mesh or has no normal, or
// the region has no extent along a1 or along a2 (a single vertex or a row of vertices).
bool BuildPatchGrid(const CMesh& mesh, const CMeshSearch& search, int seed, const CLandmarkPoint& picked,
                    const std::set<int>& region, std::array<CLandmarkPoint, 9>& grid, std::string& why);
