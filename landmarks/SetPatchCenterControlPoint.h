#pragma once

#include "landmarks/CPatchControlGrid.h"

// Sets the centre control (cell 4) of a control grid whose other eight cells are set, so that the patch
// passes through centre at (0.5, 0.5): 4 centre - (cells 1 + 3 + 5 + 7) / 2 - (cells 0 + 2 + 6 + 8) / 4,
// for positions and directions alike.
void SetPatchCenterControlPoint(CPatchControlGrid& grid, const Toolbox::CRay<float>& centre);
