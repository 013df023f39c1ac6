/*
 * Blends numbers, vectors and point sets linearly between two ends, and converts between a
 * position along an edge and a step number.
 */
#include "trees/TreeInterpolation.h"

#include "toolbox/CSimplePointSet.h"

#include <algorithm>

void LerpFloat(float t, float a, float b, float& out)
{
    // This form gives exactly a at t = 0 and b at t = 1 for finite ends.
    out = (1.0f - t) * a + t * b;
}

void LerpVec3(float t, const std::array<float, 3>& a, const std::array<float, 3>& b,
              std::array<float, 3>& out)
{
    for (int k = 0; k < 3; ++k)
        LerpFloat(t, a[k], b[k], out[k]);
}

void LerpInt4(float t, const std::array<int, 4>& a, const std::array<int, 4>& b, std::array<int, 4>& out)
{
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<int>((1.0f - t) * static_cast<float>(a[k]) + t * static_cast<float>(b[k]));
}

bool BlendMeshPair(float t, const CSimplePointSet& a, const CSimplePointSet& b, CSimplePointSet& out)
{
    return out.SetWeightedAverage({&a, &b}, {1.0f - t, t});
}

int GetStepAtPosition(int steps, float position)
{
    if (steps < 1)
        return 0;
    // Position 1 would land one past the end: with 5 steps, 0.5 gives step 2 and 1.0 is held at
    // step 4. The check above keeps the upper bound from falling below the lower.
    const float s = std::clamp(static_cast<float>(steps) * position, 0.0f, static_cast<float>(steps - 1));
    return static_cast<int>(s);
}

float GetStepParameter(int step, int steps)
{
    // A single step would divide by zero.
    if (steps < 2)
        return 0.0f;
    return static_cast<float>(step) / static_cast<float>(steps - 1);
}
