#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"
#include "toolbox/TRI.h"

#include <array>
#include <vector>

// The principal frame of a cloud of points: its centroid, its three principal axes (eigenvectors of the
// covariance matrix, from the direction of largest spread to the smallest; unit length, signs as the
// eigen-solver gives them) and its extents, the smallest and largest coordinate along each axis, where the
// coordinate of p along axis a is ((p - centroid) . a) / |a|^2. Extents are ordered minimum and maximum
// along axis 1, then axis 2, then axis 3.
//
// Every variant starts from the world frame: axes x, y, z, extents 0. The centroid is the mean of the
// counted points (the origin when none counts). Too few points, indices or triangles for a covariance
// (see each variant), or a failed eigen-decomposition, keep the world axes; the extents are then taken along
// them. Cost: three passes over the points.

// Frame of points; points with a coordinate that is not finite (not a number or infinite) are skipped
// everywhere. The axes need more than 3 points and at least 2 valid ones.
// Out: centroid, axis1, axis2, axis3, extents - always written.
void ComputePrincipalAxes(const std::vector<Toolbox::CPoint<float>>& points, Toolbox::CPoint<float>& centroid,
                          Toolbox::CVector<float>& axis1, Toolbox::CVector<float>& axis2,
                          Toolbox::CVector<float>& axis3, std::array<float, 6>& extents);

// Frame of the points listed by indices (indices outside points are ignored). The centroid and covariance
// count every listed point, not-a-number ones included; the extents skip them. The axes need more than 3
// points and at least 4 indices.
// Out: as ComputePrincipalAxes.
void ComputePrincipalAxesOfSubset(const std::vector<Toolbox::CPoint<float>>& points,
                                  const std::vector<int>& indices, Toolbox::CPoint<float>& centroid,
                                  Toolbox::CVector<float>& axis1, Toolbox::CVector<float>& axis2,
                                  Toolbox::CVector<float>& axis3, std::array<float, 6>& extents);

// Frame of the corners of the listed triangles: every corner of every listed triangle counts once, so a
// vertex shared by k listed triangles counts k times. Listed indices outside triangles and triangles with a
// corner unset or outside vertices are ignored. No test for not-a-number coordinates. The axes need more
// than 3 vertices and at least 2 counted triangles.
// Out: as ComputePrincipalAxes.
void ComputeTriangleSetAxes(const std::vector<Toolbox::CPoint<float>>& vertices,
                            const std::vector<TRI>& triangles, const std::vector<int>& triangleIndices,
                            Toolbox::CPoint<float>& centroid, Toolbox::CVector<float>& axis1,
                            Toolbox::CVector<float>& axis2, Toolbox::CVector<float>& axis3,
                            std::array<float, 6>& extents);
