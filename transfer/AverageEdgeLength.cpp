/*
 * Walks the neighbour sets vertex by vertex and totals the distances in double, so that a long sum
 * of short edges loses little precision before it is narrowed to float.
 */
#include "transfer/AverageEdgeLength.h"

#include "toolbox/CMesh.h"

#include <set>

float AverageEdgeLength(const CMesh& mesh)
{
    double sum = 0;
    long long count = 0;
    std::set<int> neighbours;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
    {
        if (!mesh.GetNeighbourSet(i, neighbours, false))
            continue;
        const Toolbox::CPoint<float>& p = mesh.GetVertex(i);
        for (const int j : neighbours)
        {
            // A neighbour index beyond the vertices has no position to measure, so it enters
            // neither the sum nor the count.
            if (j >= mesh.GetVertexCount())
                continue;
            sum += (mesh.GetVertex(j) - p).Length();
            ++count;
        }
    }
    return count > 0 ? static_cast<float>(sum / static_cast<double>(count)) : 0.0f;
}
