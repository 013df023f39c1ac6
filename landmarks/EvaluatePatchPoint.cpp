/*
 * Blends a patch's nine control cells into one ray; u weighs the rows and v the columns.
 */
#include "landmarks/EvaluatePatchPoint.h"

namespace
{
void Bernstein(float t, float b[3])
{
    b[0] = (1 - t) * (1 - t);
    b[1] = 2 * t * (1 - t);
    b[2] = t * t;
}
} // namespace

Toolbox::CRay<float> EvaluatePatchPoint(float u, float v, const CPatchControlGrid& grid)
{
    float bu[3], bv[3];
    Bernstein(u, bu);
    Bernstein(v, bv);
    Toolbox::CVector<float> position, direction;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            // The nine weights sum to 1; at u = v = 0.5 the centre cell has 0.25 and each corner
            // 0.0625.
            const float w = bu[r] * bv[c];
            position += Toolbox::CVector<float>(grid[3 * r + c].origin) * w;
            direction += grid[3 * r + c].direction * w;
        }
    }
    return Toolbox::CRay<float>(Toolbox::CPoint<float>(position), direction);
}
