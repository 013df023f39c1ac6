#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class CMesh;

// Appends to indices, for each point in order, the index of the mesh vertex nearest to it (ties by the
// lower index). Builds a KdTree over the mesh for the call. A mesh without vertices appends nothing.
void FindNearestVertices(const CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& points,
                         std::vector<int>& indices);
