/*
 * Fills weights with one entry per leaf, in leaf order. An id among the ancestors gets its row of
 * ancestorWeights, a leaf gets 1 at its own place, and an id in neither list keeps all zeros.
 */
#include "trees/TreeWeights.h"

#include <algorithm>

void GetNodeWeights(int id, const std::vector<int>& leaves, const std::vector<int>& ancestors,
                    const MathMatrixBase<double>& ancestorWeights, std::vector<double>& weights)
{
    const std::size_t n = leaves.size();
    weights.assign(n, 0.0);
    const auto row = std::find(ancestors.begin(), ancestors.end(), id);
    if (row != ancestors.end())
    {
        const int r = int(row - ancestors.begin());
        // A matrix whose shape does not fit the two lists is not read; the weights then stay zero.
        if (r < ancestorWeights.GetRows() && ancestorWeights.GetCols() == int(n))
        {
            for (std::size_t j = 0; j < n; ++j)
                weights[j] = ancestorWeights.At(r, int(j));
        }
        return;
    }
    const auto leaf = std::find(leaves.begin(), leaves.end(), id);
    if (leaf != leaves.end())
        weights[std::size_t(leaf - leaves.begin())] = 1.0;
}
