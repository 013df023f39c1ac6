#pragma once

#include "landmarks/CPatchControlGrid.h"

// Mirrors and turns a patch control grid in place exactly as OrientPatchGrid does a patch's indices:
// the flip first, then rotation modulo 4 quarter turns (negative: none). Whole cells move.
void OrientControlGrid(CPatchControlGrid& grid, bool flip, int rotation);
