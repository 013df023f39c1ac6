/*
 * Computes how deep in the tree the root paths of two nodes part, for leaf pairs and for each
 * inner node without a model against each leaf. The two collectors fix the row and column order,
 * which the caller gets back with the matrices. Each row stamps one node's path to the root, then
 * walks up from a leaf until it meets that stamp.
 */
#include "trees/CEvolutionaryTree.h"

#include <unordered_map>

void CEvolutionaryTree::CollectLeavesWithModels(std::vector<int>& leaves) const
{
    leaves.clear();
    for (const CNode& node : m_nodes)
    {
        if (node.childIds.empty() && node.model != kNoModel)
            leaves.push_back(node.id);
    }
}

void CEvolutionaryTree::CollectAncestorsWithoutModels(std::vector<int>& ancestors) const
{
    ancestors.clear();
    for (const CNode& node : m_nodes)
    {
        if (node.id != 0 && !node.childIds.empty() && node.model == kNoModel)
            ancestors.push_back(node.id);
    }
}

void CEvolutionaryTree::BuildSharedPathMatrices(MathMatrixBase<double>& c, MathMatrixBase<double>& a,
                                                std::vector<int>& leaves, std::vector<int>& ancestors) const
{
    CollectLeavesWithModels(leaves);
    CollectAncestorsWithoutModels(ancestors);
    const int n = int(leaves.size());
    const int m = int(ancestors.size());
    c = MathMatrixBase<double>(n, n);
    a = MathMatrixBase<double>(m, n);

    // Parent indices, resolved once; the common ancestor of x and y is the first node on y's path to the
    // root that is marked as an ancestor of x (x included).
    std::unordered_map<int, int> indexOf;
    // If an id occurs twice, emplace keeps the first index.
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        indexOf.emplace(m_nodes[i].id, int(i));
    std::vector<int> parentIndex(m_nodes.size(), -1);
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
    {
        const auto found = indexOf.find(m_nodes[i].parent);
        parentIndex[i] = found == indexOf.end() ? -1 : found->second;
    }
    // -1 matches no stamp. Leaves stamp 0 to n - 1 and ancestors n upward (3, 4, ... for n = 3),
    // so marks of earlier rows never match and need no clearing.
    std::vector<int> mark(m_nodes.size(), -1);
    const int limit = int(m_nodes.size());
    const auto markPath = [&](int x, int stamp)
    {
        // The step limit ends the walk even if parent links form a loop.
        for (int i = indexOf.at(x), steps = 0; i >= 0 && steps <= limit; i = parentIndex[i], ++steps)
            mark[i] = stamp;
    };
    const auto sharedDepth = [&](int stamp, int y)
    {
        for (int i = indexOf.at(y), steps = 0; i >= 0 && steps <= limit; i = parentIndex[i], ++steps)
        {
            if (mark[i] == stamp)
                return double(m_nodes[i].depth);
        }
        return 0.0;
    };
    for (int i = 0; i < n; ++i)
    {
        markPath(leaves[i], i);
        // The matrix is symmetric, so half is computed; at j == i the leaf meets its own mark and
        // yields its own depth.
        for (int j = i; j < n; ++j)
        {
            const double d = sharedDepth(i, leaves[j]);
            c.At(i, j) = d;
            c.At(j, i) = d;
        }
    }
    for (int r = 0; r < m; ++r)
    {
        markPath(ancestors[r], n + r);
        for (int j = 0; j < n; ++j)
            a.At(r, j) = sharedDepth(n + r, leaves[j]);
    }
}
