#pragma once

#include <utility>
#include <vector>

// An open rim edge of a surface: its corners, lesser first, and the triangle that uses it (its index among
// the triangles, not into their corners).
struct COpenRimEdge
{
    int a = 0, b = 0;
    int triangle = 0;
};

// The open rim edges of a surface given as triangles (three corners each): the edges one triangle uses, in
// increasing order of their corners. An edge used by two triangles or more (a closed surface's, or a
// non-manifold one's) is none. Cost: a sort of the triangles' edges.
std::vector<COpenRimEdge> OpenRimEdgesOfTriangles(const std::vector<int>& triangles);

// The same edges as pairs of corners, lesser first.
std::vector<std::pair<int, int>> OpenRimEdges(const std::vector<int>& triangles);
