// Ancestor weights of a random tree of 1,000 leaves with meshes: the passes over the tree beside the
// dense form (shared-path matrices, LU inversion and a BLAS product), checked equal within 1e-5.

#include "trees/CEvolutionaryTree.h"
#include "trees/TreeWeights.h"

#include <benchmark/benchmark.h>

#include <gsl/gsl_errno.h>

#include <cmath>
#include <random>

namespace
{

// Random binary splits: a leaf is picked and given two children until there are 1,000 leaves.
const CEvolutionaryTree& RandomTree()
{
    // The tree is built on the first call, before either timing loop starts, and both benchmarks
    // then share it, so the two forms are measured on the same input.
    static const CEvolutionaryTree tree = []
    {
        CEvolutionaryTree t;
        t.SetTime(0, 1.0e4f);
        // The fixed seed, with plain remainders in place of a library distribution, gives the same
        // tree in each run.
        std::mt19937 random(5);
        std::vector<int> leaves{2};
        // A round removes one leaf and adds two, so going from 1 leaf to 1,000 takes 999 rounds.
        while (leaves.size() < 1000)
        {
            const std::size_t pick = random() % leaves.size();
            const int parent = leaves[pick];
            leaves.erase(leaves.begin() + long(pick));
            for (int k = 0; k < 2; ++k)
            {
                const int child = t.AddNode(parent);
                // The step down in time runs from 0.5 to 10.49; a remainder of 250 gives 0.5 + 2.5
                // = 3.0. The 0.5 keeps a child strictly below its parent.
                t.SetTime(child, t.GetTime(parent) - (0.5f + float(random() % 1000) / 100.0f));
                leaves.push_back(child);
            }
        }
        // Models are set only once the splitting is over, so a node that was split gets none here.
        for (const int leaf : leaves)
            t.SetModel(leaf, "m" + std::to_string(leaf) + ".ply");
        return t;
    }();
    return tree;
}

void BM_WeightsDense(benchmark::State& state)
{
    // GSL's default handler aborts the program; with it off, a failing GSL routine returns its
    // status instead. The setting is process-wide.
    gsl_set_error_handler_off();
    const CEvolutionaryTree& tree = RandomTree();
    for (auto _ : state)
    {
        // Declared inside the loop, so allocating the matrices and lists counts towards the
        // measured time.
        MathMatrixBase<double> c, a, w;
        std::vector<int> leaves, ancestors;
        std::vector<double> root;
        tree.BuildSharedPathMatrices(c, a, leaves, ancestors);
        if (!ComputeRootWeights(leaves, c, root) || !ComputeAncestorWeights(c, a, root, w))
            state.SkipWithError("dense weights failed");
    }
}

void BM_WeightsTreePasses(benchmark::State& state)
{
    const CEvolutionaryTree& tree = RandomTree();
    std::vector<int> leaves, ancestors;
    // The node lists are collected outside the loop, so only the weight computation is timed.
    tree.CollectLeavesWithModels(leaves);
    tree.CollectAncestorsWithoutModels(ancestors);
    std::vector<double> root;
    MathMatrixBase<double> w;
    for (auto _ : state)
    {
        if (!ComputeTreeWeights(tree, leaves, ancestors, root, w))
            state.SkipWithError("tree weights failed");
    }
    // Equal to the dense form within 1e-5.
    MathMatrixBase<double> c, a, dense;
    std::vector<double> denseRoot;
    // This runs after the timed loop. It refills both lists, and the comparison below pairs
    // entries by position, so both forms must order leaves and ancestors alike.
    tree.BuildSharedPathMatrices(c, a, leaves, ancestors);
    ComputeRootWeights(leaves, c, denseRoot);
    ComputeAncestorWeights(c, a, denseRoot, dense);
    double worst = 0;
    for (std::size_t j = 0; j < root.size(); ++j)
        worst = std::max(worst, std::fabs(root[j] - denseRoot[j]));
    for (int r = 0; r < w.GetRows(); ++r)
        for (int j = 0; j < w.GetCols(); ++j)
            worst = std::max(worst, std::fabs(w.At(r, j) - dense.At(r, j)));
    state.counters["max_difference"] = worst;
    state.counters["leaves"] = double(leaves.size());
    state.counters["ancestors"] = double(ancestors.size());
    if (worst > 1e-5)
        state.SkipWithError("the two forms differ by more than 1e-5");
}

} // namespace

BENCHMARK(BM_WeightsDense)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeightsTreePasses)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
