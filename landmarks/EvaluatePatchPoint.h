#pragma once

#include "landmarks/CPatchControlGrid.h"

// The point of a biquadratic patch at (u, v): origin = sum over r, c of B_r(u) B_c(v) position(3r + c),
// direction the same sum of the cell directions (not normalised), with B_0(t) = (1 - t)^2,
// B_1(t) = 2t(1 - t), B_2(t) = t^2.
Toolbox::CRay<float> EvaluatePatchPoint(float u, float v, const CPatchControlGrid& grid);
