#pragma once

#include <vector>

// The summed area of the triangles. vertices: x, y, z per vertex; triangles: three corners each, in range.
double SurfaceArea(const std::vector<float>& vertices, const std::vector<int>& triangles);
