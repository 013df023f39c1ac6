#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CSimplePointSet.h"

#include <array>
#include <cstdint>
#include <vector>

class CMesh;

// Point sets, rotations and meshes shared by the point-set, Horn, spline and sliding tests.
namespace FitTestSupport
{

using Point = Toolbox::CPoint<float>;
using Matrix3 = std::array<std::array<double, 3>, 3>;

// count points uniform in [-scale, scale]^3 from a generator with the given seed.
std::vector<Point> RandomPoints(int count, std::uint32_t seed, float scale = 1.0f);

// A set of the points, second flags 0; the listed indices are flagged missing.
CSimplePointSet MakeSet(const std::vector<Point>& points, const std::vector<int>& missing = {});

// The positions of a set (missing flags ignored).
std::vector<Point> PointsOf(const CSimplePointSet& set);

// The rotation by angleDeg about axis (normalised here), in double.
Matrix3 RotationAbout(std::array<double, 3> axis, double angleDeg);

// R p + t for every point, rounded to float.
std::vector<Point> Moved(const std::vector<Point>& points, const Matrix3& r, const std::array<double, 3>& t);

// A closed sphere of the given radius about centre: stacks x slices quads split in two, two poles.
// 2 * slices * (stacks - 1) triangles. Outward-facing triangles.
CMesh Sphere(float radius, const Point& centre, int stacks, int slices);

// A planar grid in z = 0 over [-halfSize, halfSize]^2 with cells x cells quads (two triangles each).
CMesh Plane(float halfSize, int cells);

} // namespace FitTestSupport
