#pragma once

#include "fields/CapOpenRims.h"
#include "fields/LatticeWinding.h"
#include "fields/SparseGridHash.h"
#include "toolbox/CVector.h"

#include <vector>

class CProgressPoll;

// Which side of a triangle mesh each node of its distance field lies on, told by the mesh's own normals. A
// closed, consistently oriented mesh (with its caps) tells it by its winding number about the node
// (LatticeWinding), exact also where the surface folds back on itself; so does one that is closed but for
// a few loose triangles (strays and fins, less than 1% of its area), by the winding of the closed surface
// beneath them (WithoutLooseTriangles). Another open one tells it by the nearest
// feature of the node's closest face (its inside, an edge, a corner) and that feature's pseudo-normal (the
// face normal, the sum of both faces' normals, the angle-weighted corner normal), which follows its normals
// but cannot tell the side about a vertex whose faces turn over.
// vertices: x, y, z per vertex; triangles: three corners each (all in range); closestFace: the closest
// triangle per node (-1 or unset for none), with the field's corners; closestOffset: the vector from each
// node to its closest point. Out: sides - allocated like closestFace, set to a unit vector whose dot
// product with the node's closest-point vector is negative outside the mesh and positive inside; unset
// where the closest point lies on an open boundary (an edge of one triangle or a corner on one), whose
// side a scan does not tell, or where the closest face does not hold the closest point.
// caps: the last caps.size() triangles are caps across open rims (CapOpenRims), with their rims' planes. A
// node nearest to a cap (not to its rim) lies on the side of its rim's plane: the cap is read as lying in
// that plane, whatever way the cap's triangles over a rim that zigzags about the plane are tilted, and a
// node just beyond a rim's plane (among its corners) and over its outline lies outside. capped, when given
// (and caps are): allocated like sides, set at the nodes whose side a cap decided, where the scan's own
// surface does not tell it.
// poll (null: never) is asked along the way; false when it asked to stop, sides then partly filled.
// threadCount: the threads the nodes' sides are told on (0: one per core); every count gives the same grids.
// whole (may be null) receives the winding numbers of all the triangles on the grids' lattice when they are
// closed and oriented, and is left unbuilt otherwise (also when the sides were told by the closed surface
// beneath loose triangles), so that a later user of the same surface need not build them again.
// Throws std::bad_alloc when memory runs out.
bool ComputeSideGrid(const std::vector<float>& vertices, const std::vector<int>& triangles,
                     const SparseGridHash<int>& closestFace,
                     const SparseGridHash<ads::FixedArray<3, float>>& closestOffset,
                     SparseGridHash<Toolbox::CVector<float>>& sides, CProgressPoll* poll = nullptr,
                     const std::vector<CapPlane>& caps = {}, SparseGridHash<bool>* capped = nullptr,
                     int threadCount = 1, LatticeWinding* whole = nullptr);
