#pragma once

#include "toolbox/CPoint.h"

#include <cstdint>

// One triangle that the line of a ray meets.
struct CMeshSearchHit
{
    Toolbox::CPoint<float> point;
    // Barycentric weights of the triangle's second and third corner: point - a = u (b - a) + v (c - a).
    float u = 0.0f;
    float v = 0.0f;
    // Line parameter of the hit in units of the ray direction's length; negative behind the origin.
    float t = 0.0f;
    // Vertex indices of the corners 0, 1, 2.
    int32_t a = -1;
    int32_t b = -1;
    int32_t c = -1;
    // The triangle's own index, as TRI stores it.
    int32_t triangle = -1;
};
