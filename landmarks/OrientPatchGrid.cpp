/*
 * Orients a copy of the indices, leaving the caller's grid as it was.
 */
#include "landmarks/OrientPatchGrid.h"

std::array<int, 9> OrientPatchGrid(const std::array<int, 9>& grid, bool flip, int quarterTurns)
{
    std::array<int, 9> result = grid;
    OrientGrid3x3(result, flip, quarterTurns);
    return result;
}
