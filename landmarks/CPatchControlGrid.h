#pragma once

#include "toolbox/CRay.h"

#include <array>

// The biquadratic control grid of a patch: nine cells in row-major order (cell 3r + c for row r and
// column c), each a position and a direction. Cells 0, 2, 6, 8 are the corners, 1, 3, 5, 7 the edge
// controls and 4 the centre control.
using CPatchControlGrid = std::array<Toolbox::CRay<float>, 9>;
