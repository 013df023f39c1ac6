#pragma once

// The three vertex indices of a triangle in corner order. Either all three are 0 or all three differ.
struct Tripplet
{
    int v[3] = {0, 0, 0};
};
