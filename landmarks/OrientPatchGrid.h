#pragma once

#include <array>
#include <utility>

// Mirrors and turns a 3 x 3 grid stored row by row. With flip, the grid is first mirrored across its
// anti-diagonal: new (r, c) = old (2 - c, 2 - r), so (0,0)<->(2,2), (0,1)<->(1,2), (1,0)<->(2,1) while (0,2),
// (1,1) and (2,0) stay. Then the outer ring is turned by quarterTurns modulo 4 (a negative number turns
// nothing); one quarter turn is new (r, c) = old (2 - c, r), moving (0,0) to (0,2). The centre stays.
template <typename T> void OrientGrid3x3(std::array<T, 9>& grid, bool flip, int quarterTurns)
{
    if (flip)
    {
        std::swap(grid[0], grid[8]);
        std::swap(grid[1], grid[5]);
        std::swap(grid[3], grid[7]);
    }
    const int turns = quarterTurns % 4;
    for (int t = 0; t < turns; ++t)
    {
        const std::array<T, 9> old = grid;
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                grid[3 * r + c] = old[3 * (2 - c) + r];
        }
    }
}

// OrientGrid3x3 on a patch's nine point indices.
// In:  grid - the nine indices row by row; flip, quarterTurns - as OrientGrid3x3.
// Returns the oriented grid.
std::array<int, 9> OrientPatchGrid(const std::array<int, 9>& grid, bool flip, int quarterTurns);
