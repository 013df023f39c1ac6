#pragma once

#include <set>

class CMesh;

// Draws a mesh whose update has run (the function that CMesh::Render calls; see InstallMeshRenderer).
// First the selected triangles in yellow (each with the mean of its corners' vertex normals), then the
// surface in the colour mode the arguments choose: patch boundaries (7) when curvature colouring and a patch
// set are asked for and the mesh computes patches, patch labels (6, label set min(patchSet - 1, 14)), the
// sign of the curvature (5; computed here when pending), else the colour sets (3, transparent 4) when
// the mesh is coloured and colours are used, else the current material (1, transparent 2). Opaque material
// and colour-set modes draw straight from the interleaved buffer with one indexed call; the others draw
// the depth-sorted batch back to front. The records (and for the indexed call the indices) come from the
// buffer objects of the current CMeshBufferCache, uploaded again only when the mesh's versions of them
// changed; without a current cache, from the mesh's client memory. Unset triangles and selected indices
// out of range are skipped.
// While the current cache's view moves (CMeshBufferCache::SetMoving), the surface of a large mesh in the
// material or colour-set modes is drawn from its coarse level of detail once that is ready
// (CMeshDetailLevels); the selection is always drawn from the mesh itself. A drawing with a current cache
// also starts the build of that level. At rest the mesh itself is drawn.
// Leaves the vertex, normal and colour arrays and colour material disabled. Needs a current GL context.
// The patch data is read only with patchSet > 0 and the curvature only with curvatureColoring, so a
// worker may compute them into the mesh while it is drawn without them.
// In:  patchSet - 0 none, k label set k - 1.
void RenderMesh(CMesh& mesh, const std::set<int>& selection, bool transparent, bool useColors,
                bool curvatureColoring, int patchSet);
