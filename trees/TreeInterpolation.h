#pragma once

#include <array>

class CSimplePointSet;

// Blending between the two end shapes of a tree edge and the cursor arithmetic of the tree loaders.
// Each blend writes (1 - t) a + t b through its last argument.

void LerpFloat(float t, float a, float b, float& out);
void LerpVec3(float t, const std::array<float, 3>& a, const std::array<float, 3>& b,
              std::array<float, 3>& out);
// Per component, truncated toward zero.
void LerpInt4(float t, const std::array<int, 4>& a, const std::array<int, 4>& b, std::array<int, 4>& out);
// out becomes the weighted average of a and b (weights 1 - t and t). False, out unchanged, when the counts
// differ.
bool BlendMeshPair(float t, const CSimplePointSet& a, const CSimplePointSet& b, CSimplePointSet& out);

// The blob step under a cursor at position (0..1) along an edge whose blob has steps >= 1 steps:
// steps * position truncated, clamped to [0, steps - 1].
int GetStepAtPosition(int steps, float position);

// The parameter of step i of a blob of steps steps: i / (steps - 1); 0 for a blob of one step.
float GetStepParameter(int step, int steps);
