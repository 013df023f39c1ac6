/*
 * Finds the weights with which a tree's leaves estimate the root and chosen inner nodes, treating
 * branch lengths as variances. A sweep from the last node to the first gathers in down what each
 * subtree tells of its top node; a forward sweep gathers in up what the rest of the tree tells of
 * each node with children. Pool merges the estimates in both sweeps and finally joins up and down
 * for each requested ancestor. The forward sweep starts from the root weights the first one found,
 * so their order matters.
 */
#include "trees/CEvolutionaryTree.h"
#include "trees/TreeWeights.h"

#include <unordered_map>

namespace
{
// A linear estimate over the leaves (one weight per leaf) with its variance.
struct CEstimate
{
    // Indexed by position in the caller's list of leaves. In a present estimate they sum to 1 up
    // to rounding, since it starts as a single 1 and pooling uses shares that sum to 1.
    std::vector<double> weights;
    double variance = 0;
    bool present = false;
};

// Pools estimates by their precisions. An estimate of variance 0 is exact and wins; two exact ones mean
// that the covariance of the leaves is singular (false).
bool Pool(const std::vector<const CEstimate*>& inputs, const std::vector<double>& extra, std::size_t n,
          CEstimate& result)
{
    result.weights.assign(n, 0.0);
    result.present = false;
    int exact = -1;
    double precision = 0;
    for (std::size_t k = 0; k < inputs.size(); ++k)
    {
        // A sum of zero or less has no usable reciprocal, so it counts as exact.
        const double v = inputs[k]->variance + extra[k];
        if (v <= 0)
        {
            if (exact >= 0)
                return false;
            exact = int(k);
        }
        else
            precision += 1.0 / v;
    }
    if (inputs.empty())
        return true;
    result.present = true;
    if (exact >= 0)
    {
        result.weights = inputs[std::size_t(exact)]->weights;
        result.variance = 0;
        return true;
    }
    for (std::size_t k = 0; k < inputs.size(); ++k)
    {
        // Variances 1 and 3 give the precision 1 + 1/3 = 4/3, hence shares of 0.75 and 0.25 and a
        // pooled variance of 0.75.
        const double share = 1.0 / (inputs[k]->variance + extra[k]) / precision;
        const std::vector<double>& w = inputs[k]->weights;
        for (std::size_t j = 0; j < n; ++j)
            result.weights[j] += share * w[j];
    }
    result.variance = 1.0 / precision;
    return true;
}
} // namespace

bool ComputeTreeWeights(const CEvolutionaryTree& tree, const std::vector<int>& leaves,
                        const std::vector<int>& ancestors, std::vector<double>& rootWeights,
                        MathMatrixBase<double>& ancestorWeights)
{
    const auto& nodes = tree.GetNodes();
    const std::size_t n = leaves.size();
    if (n == 0 || nodes.empty() || nodes[0].id != 0)
        return false;
    std::unordered_map<int, std::size_t> indexOf;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        indexOf.emplace(nodes[i].id, i);
    std::vector<int> column(nodes.size(), -1);
    for (std::size_t j = 0; j < n; ++j)
    {
        const auto found = indexOf.find(leaves[j]);
        if (found == indexOf.end())
            return false;
        // A leaf listed twice keeps only its last column; the leaf count then falls short of n and
        // the call returns false.
        column[found->second] = int(j);
    }
    const auto childIndex = [&](int id)
    {
        const auto found = indexOf.find(id);
        return found == indexOf.end() ? nodes.size() : found->second;
    };
    const auto branch = [&](std::size_t parent, std::size_t child)
    { return double(nodes[child].depth) - double(nodes[parent].depth); };

    // Up from the leaves (children stand after their parents): each subtree's estimate of its top node.
    std::vector<CEstimate> down(nodes.size());
    std::vector<std::size_t> leafCount(nodes.size(), 0);
    for (std::size_t i = nodes.size(); i-- > 0;)
    {
        if (column[i] >= 0)
        {
            down[i].weights.assign(n, 0.0);
            down[i].weights[std::size_t(column[i])] = 1.0;
            down[i].present = true;
            leafCount[i] = 1;
            continue;
        }
        // A childless node that is not listed has no inputs, so its estimate stays absent and its
        // parent passes over it.
        std::vector<const CEstimate*> inputs;
        std::vector<double> extra;
        for (const int id : nodes[i].childIds)
        {
            const std::size_t c = childIndex(id);
            // The sweep runs backwards, so a child's estimate is ready only when it stands after
            // its parent. An unknown id yields nodes.size() and fails here too.
            if (c <= i || c >= nodes.size())
                return false;
            leafCount[i] += leafCount[c];
            if (down[c].present)
            {
                inputs.push_back(&down[c]);
                extra.push_back(branch(i, c));
            }
        }
        // The root is the mean itself: no leaf may lie at distance 0 from it.
        if (!Pool(inputs, extra, n, down[i]) || (i == 0 && down[i].present && down[i].variance <= 0))
            return false;
    }
    if (!down[0].present || leafCount[0] != n)
        return false;

    // Down from the root: what the rest of the tree tells of each inner node. The root is taken as known
    // (the mean), so a child of the root hears only the root.
    std::vector<CEstimate> up(nodes.size());
    up[0].weights = down[0].weights;
    up[0].variance = 0;
    up[0].present = true;
    for (std::size_t p = 0; p < nodes.size(); ++p)
    {
        if (!up[p].present || nodes[p].childIds.empty())
            continue;
        for (const int id : nodes[p].childIds)
        {
            const std::size_t a = childIndex(id);
            if (nodes[a].childIds.empty())
                continue;
            std::vector<const CEstimate*> inputs{&up[p]};
            std::vector<double> extra{0.0};
            for (const int sibling : nodes[p].childIds)
            {
                const std::size_t s = childIndex(sibling);
                // The subtree of a is left out because down[a] is pooled with up[a] at the end;
                // its leaves would otherwise count twice.
                if (p != 0 && s != a && down[s].present)
                {
                    inputs.push_back(&down[s]);
                    extra.push_back(branch(p, s));
                }
            }
            if (!Pool(inputs, extra, n, up[a]))
                return false;
            // The pooled estimate is of p, and a lies one branch further on, so that length adds
            // to the variance.
            up[a].variance += branch(p, a);
        }
    }

    MathMatrixBase<double> result(int(ancestors.size()), int(n));
    for (std::size_t r = 0; r < ancestors.size(); ++r)
    {
        const std::size_t a = childIndex(ancestors[r]);
        if (a >= nodes.size() || !up[a].present)
            return false;
        // For the root, up is exact and its row equals the root weights. For an inner node with up
        // variance 1 and two leaves at distance 1 below it, down has variance 0.5, so up gets 1/3
        // and down 2/3.
        std::vector<const CEstimate*> inputs{&up[a]};
        std::vector<double> extra{0.0};
        if (down[a].present)
        {
            inputs.push_back(&down[a]);
            extra.push_back(0.0);
        }
        CEstimate estimate;
        if (!Pool(inputs, extra, n, estimate))
            return false;
        for (std::size_t j = 0; j < n; ++j)
            result.At(int(r), int(j)) = estimate.weights[j];
    }
    // The outputs are written only here, so a false return leaves both as they were.
    rootWeights = down[0].weights;
    ancestorWeights = result;
    return true;
}
