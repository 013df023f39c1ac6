#pragma once

#include <utility>
#include <vector>

// The open rim edges of a surface given as triangles (three corners each): the edges one triangle uses,
// each as its lesser and greater corner, in increasing order. An edge used by two triangles or more (a
// closed surface's, or a non-manifold one's) is none. Cost: a sort of the triangles' edges.
std::vector<std::pair<int, int>> OpenRimEdges(const std::vector<int>& triangles);
