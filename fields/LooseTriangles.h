#pragma once

#include <vector>

// The triangles (three corners each) less those hanging loose off the surface: a triangle with an edge that
// no other triangle uses is taken away, and again for the triangles that leaves with such an edge, until
// none is left. What stays of a closed surface carrying stray triangles and fins (as decimation and
// scanning software leave them on their non-manifold edges) is that closed surface; an open sheet goes
// whole. Edges of a triangle with a repeated corner are not counted.
std::vector<int> WithoutLooseTriangles(const std::vector<int>& triangles);

// The triangles less the fins hanging off the surface at its non-manifold edges (as decimation leaves them):
// a triangle with an edge that no other triangle uses and an edge that three or more use is taken away, and
// again for the triangles that leaves so, until none is left. A surface open at a rim that runs past such a
// fin keeps its rim, whole as one loop; the triangles come back as given when no edge has three triangles.
std::vector<int> WithoutFins(const std::vector<int>& triangles);

// The closed surface beneath a few strays: the triangles less those hanging loose (WithoutLooseTriangles),
// when what hangs loose holds at most a hundredth of the mesh's area; empty when more hangs loose (an open
// sheet, not strays) or nothing stays. vertices: x, y, z per vertex; triangles in range.
std::vector<int> ClosedBeneathStrays(const std::vector<float>& vertices, const std::vector<int>& triangles);
