#pragma once

#include "fields/SparseGridHash.h"
#include "toolbox/CVector.h"

#include <vector>

// The outward side of a triangle mesh at the closest points of a distance field's nodes: for each node
// whose closest face is known, the unit normal at its closest point, interpolated over that face from the
// angle-weighted normals of its corners (a normal that tells inside from outside at edges and corners too,
// as the angle-weighted normal does). Which side a node lies on is the sign of its offset to the closest
// point against this normal, so a field is signed by the mesh's own normals, open meshes included.
// vertices: x, y, z per vertex; triangles: three corners each (all in range); closestFace: the closest
// triangle per node (-1 or unset for none). Out: normals - allocated like closestFace (its size and
// corners), set at each node with a closest face, except where the closest point lies on an open
// boundary (an edge of one triangle, or a corner on such an edge): a scan says nothing of which side of it
// such a node lies on.
void ComputeClosestNormals(const std::vector<float>& vertices, const std::vector<int>& triangles,
                           const SparseGridHash<int>& closestFace,
                           const SparseGridHash<ads::FixedArray<3, float>>& closestOffset,
                           SparseGridHash<Toolbox::CVector<float>>& normals);
