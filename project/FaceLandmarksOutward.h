#pragma once

namespace CMeshBlend
{
class CMeshData;
}

// Landmark normals are stored as the surface faced where each point was placed, and curves and patches
// are traced with rays along them. After a specimen's mesh was turned to face outward when loaded
// (CMeshData::GetOrientation().turned > 0), the normal of each present landmark point that faces against
// the surface where it stands (the normal of its nearest vertex) is turned too, in memory only, so that the
// rays meet the surface from outside as on the scan as stored. A specimen whose mesh was not turned, or
// that has no vertex normals, is left as it is.
// Returns the number of points whose normal was turned. Cost: landmark points x vertices, turned meshes only.
int FaceLandmarksOutward(CMeshBlend::CMeshData& specimen);
