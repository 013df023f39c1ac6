/*
 * Takes each of the eight box corners into eye coordinates and keeps the largest distance that one
 * of them demands, since that is enough for the others too.
 */
#include "toolbox/ComputeWholeBoxDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

double ComputeWholeBoxDistance(const float* modelView, const float* extent, double scaleX, double scaleY)
{
    constexpr double kNear = 0.1;
    double distance = -std::numeric_limits<double>::infinity();
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of corner choose minimum or maximum of x, y and z: corner 5 takes
        // maximum x, minimum y and maximum z.
        const double p[3] = {extent[corner & 1], extent[2 + ((corner >> 1) & 1)],
                             extent[4 + ((corner >> 2) & 1)]};
        double eye[3] = {modelView[12], modelView[13], modelView[14]};
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 3; ++k)
                eye[row] += modelView[4 * k + row] * p[k];
        const double across = std::max({scaleX * std::fabs(eye[0]), scaleY * std::fabs(eye[1]), kNear});
        distance = std::max(distance, eye[2] + across);
    }
    return distance;
}
