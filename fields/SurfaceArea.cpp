/*
 * Sums triangle areas as half the length of each cross product of two edges, in double although
 * the vertices are float.
 */
#include "fields/SurfaceArea.h"

#include <cmath>
#include <cstddef>

double SurfaceArea(const std::vector<float>& vertices, const std::vector<int>& triangles)
{
    const auto at = [&](int v, int k)
    { return static_cast<double>(vertices[3 * static_cast<std::size_t>(v) + k]); };
    double area = 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        double e1[3], e2[3];
        for (int k = 0; k < 3; ++k)
            e1[k] = at(triangles[t + 1], k) - at(triangles[t], k),
            e2[k] = at(triangles[t + 2], k) - at(triangles[t], k);
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        // Legs of 3 and 4 at a right angle give a cross product of length 12, so area 6; a
        // degenerate triangle adds 0.
        area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
    return area;
}
