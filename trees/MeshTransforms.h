#pragma once

#include "toolbox/CPoint.h"

#include <array>

class CMesh;
class CSimplePointSet;

// The transforms the mesh loaders and the tree loader threads apply to a mesh and its landmark points.
// They move vertex positions only; the caller requests the mesh's update (normals, bounds, render
// buffers) afterwards.

// Moves every vertex of mesh and every present point of points to centre + factor (p - centre).
void ScaleMeshAndLandmarks(CMesh& mesh, CSimplePointSet& points, const std::array<float, 3>& centre,
                           float factor);

// The centre (p0 + p1 + p2 + p3) / 4 and the mean of the four corner normals N(a, b, c) = (b - a) x (c - a)
// (unnormalised) over (p0, p1, p2), (p1, p2, p3), (p2, p3, p0), (p3, p0, p1).
// Returns centre x, y, z, then normal x, y, z.
std::array<float, 6> CentreAndNormal(const Toolbox::CPoint<float>& p0, const Toolbox::CPoint<float>& p1,
                                     const Toolbox::CPoint<float>& p2, const Toolbox::CPoint<float>& p3);

// The five frame points of a quadrilateral: c, c + n, c - n, c + u, c - u, with (c, n) its CentreAndNormal,
// u the direction from c to (p1 + p2) / 2, and n and u of unit length; flags cleared.
CSimplePointSet BuildFramePoints(const Toolbox::CPoint<float>& p0, const Toolbox::CPoint<float>& p1,
                                 const Toolbox::CPoint<float>& p2, const Toolbox::CPoint<float>& p3);

// Moves mesh and points rigidly so that the base plane, the quadrilateral of points k0..k3, fits the
// rectangle (r0, r3), (r1, r3), (r1, r2), (r0, r2) at height (r4 + r5) / 2 of the extent r (min x, max x,
// min y, max y, min z, max z): its centre onto the rectangle's centre, its averaged normal onto the
// rectangle's (-z for this corner order), the direction to the middle of corners 1 and 2 onto +x. A Horn fit
// of the two sets of frame points. Returns false, moving nothing, when points is empty, a corner index is
// outside it or names a missing point, or the fit fails.
bool AlignMeshToBasePlane(CMesh& mesh, CSimplePointSet& points, const std::array<int, 4>& corners,
                          const std::array<float, 6>& extent);
