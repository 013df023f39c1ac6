#pragma once

#include "toolbox/MathMatrixBase.h"

#include <vector>

class CEvolutionaryTree;

// Leaf weights of the nodes of an evolutionary tree. Under a Brownian model on the branch lengths the
// shared path of two leaves (C, the depth of their nearest common ancestor) is their covariance; the root
// is the generalized-least-squares mean of the leaves with meshes and every ancestor its conditional
// estimate: w = C^-1 e / (e' C^-1 e), W = w + A C^-1 (I - e w') row by row.
//
// C is singular when a leaf lies at depth 0 or two leaves are joined by branches of length 0, and there
// are no weights without leaves; every function then answers false and leaves its output alone.

// Root weights from the dense C (n x n) by LU decomposition. Out: weights - n values summing to 1.
bool ComputeRootWeights(const std::vector<int>& leaves, const MathMatrixBase<double>& c,
                        std::vector<double>& weights);

// Ancestor weights from the dense C and A (m x n) and the root weights. Out: weights - m x n.
bool ComputeAncestorWeights(const MathMatrixBase<double>& c, const MathMatrixBase<double>& a,
                            const std::vector<double>& rootWeights, MathMatrixBase<double>& weights);

// The same root and ancestor weights by passes over the tree, without forming C: a pass from the leaves
// up pools each subtree's estimate with its variance, a pass down adds what the rest of the tree tells.
// leaves and ancestors as CEvolutionaryTree::BuildSharedPathMatrices lists them.
bool ComputeTreeWeights(const CEvolutionaryTree& tree, const std::vector<int>& leaves,
                        const std::vector<int>& ancestors, std::vector<double>& rootWeights,
                        MathMatrixBase<double>& ancestorWeights);

// The weights of one node: its row of the ancestor weights when it is an ancestor, else 1 at its own
// place among the leaves (all zeros for a node that is neither).
void GetNodeWeights(int id, const std::vector<int>& leaves, const std::vector<int>& ancestors,
                    const MathMatrixBase<double>& ancestorWeights, std::vector<double>& weights);
