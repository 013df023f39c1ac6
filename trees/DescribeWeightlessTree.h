#pragma once

#include <string>
#include <vector>

class CEvolutionaryTree;

// Why the tree gives no blend weights, naming the nodes and what to change: no leaf with a model, a leaf
// with a model at the root's age (a branch path of length 0), or two such leaves joined only by branches
// of length 0; a general sentence when none of these is found. leaves: the leaves with models.
std::string DescribeWeightlessTree(const CEvolutionaryTree& tree, const std::vector<int>& leaves);
