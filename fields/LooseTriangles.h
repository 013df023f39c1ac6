#pragma once

#include <vector>

// The triangles (three corners each) less those hanging loose off the surface: a triangle with an edge that
// no other triangle uses is taken away, and again for the triangles that leaves with such an edge, until
// none is left. What stays of a closed surface carrying stray triangles and fins (as decimation and
// scanning software leave them on their non-manifold edges) is that closed surface; an open sheet goes
// whole. Edges of a triangle with a repeated corner are not counted.
std::vector<int> WithoutLooseTriangles(const std::vector<int>& triangles);
