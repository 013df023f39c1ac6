/*
 * Answers a batch of nearest-vertex queries through one tree built for the call.
 */
#include "transfer/FindNearestVertices.h"

#include "transfer/KdTree.h"

#include "toolbox/CMesh.h"

void FindNearestVertices(const CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& points,
                         std::vector<int>& indices)
{
    KdTree tree;
    // Returning here leaves indices as it was, so callers cannot count on one entry per point.
    if (tree.Build(mesh) == 0)
        return;
    indices.reserve(indices.size() + points.size());
    for (const Toolbox::CPoint<float>& point : points)
        indices.push_back(tree.FindNearestIndex(point));
}
