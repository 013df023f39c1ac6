#pragma once

namespace CMeshBlend
{
class CMeshData;
}

// Landmark normals are stored as the surface faced where each point was placed, and curves and patches
// are traced with rays along them. After a specimen's mesh was turned to face outward when loaded
// (CMeshData::GetOrientation().turned > 0), the normal of each present landmark point that faces against
// the triangle it lies on (the mesh's nearest triangle, as turned) is turned too, in memory only, so that
// the rays meet the surface from outside as on the scan as stored. The triangle decides, not the nearest
// vertex, which on a thin wall may belong to the far face. A specimen whose mesh was not turned is left as
// it is.
// Returns the number of points whose normal was turned. Cost: one pass over the triangles, each measured
// against the points its box may hold nearer than found so far; turned meshes only.
int FaceLandmarksOutward(CMeshBlend::CMeshData& specimen);
