#pragma once

#include <string>

class CEvolutionaryTree;

// The nodes whose shapes the blend weights cannot give, each with what to change: a leaf (not the root)
// without a model, whose weights would all be 0 (a blend that shrinks to the origin), and a node other
// than the root with children and a model of its own, whose shape the weights blend from its leaves and
// so would not be its model. One paragraph per node, in list order; empty when every node can be served.
std::string DescribeShapelessNodes(const CEvolutionaryTree& tree);
