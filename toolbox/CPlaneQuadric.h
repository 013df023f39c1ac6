#pragma once

#include "toolbox/CQuadric.h"

// A plane a x + b y + c z + d = 0 and its quadric, the squared distance to the plane when (a, b, c) is a
// unit vector.
class CPlaneQuadric
{
public:
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    CQuadric quadric;

    // Sets the quadric from the plane: Q(r, c) = p_r p_c for p = (a, b, c, d).
    void UpdateQuadric()
    {
        const double p[4] = {a, b, c, d};
        for (int row = 0; row < 4; ++row)
        {
            for (int column = row; column < 4; ++column)
                quadric.m[CQuadric::Index(row, column)] = p[row] * p[column];
        }
    }
};
