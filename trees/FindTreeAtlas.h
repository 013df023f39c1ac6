#pragma once

#include <string>
#include <vector>

class CEvolutionaryTree;

// The stored specimen whose landmarks the tree's leaves are paired with: the one that most leaves other
// than itself name, through their own correspondence records that hold pairs and through the atlas their
// landmarks were carried from (each counts once). A leaf whose own records name no specimen (its landmark
// file copied from a sibling's) counts for every stored specimen whose own records pair it with the leaf:
// the pairing found from its other side. It may be a leaf, the model of an inner node or the
// root, or a mesh of the tree's storage that stands nowhere in the tree. Among equals the one whose own
// records pair it with more specimens (an atlas is paired with many) is taken, then a leaf (the earliest),
// then the earliest stored name. The landmark pairing of the edge blobs and of the model comparison
// runs through it: with a specimen as the atlas that no leaf is paired with, nothing pairs.
// In:  tree - with its storage; leaves - its leaves with models (CollectLeavesWithModels), in order.
// Returns the stored mesh name of that specimen; the first leaf's model when no stored specimen is named
// by another leaf (or the tree has no storage); empty without leaves.
std::string FindTreeAtlas(const CEvolutionaryTree& tree, const std::vector<int>& leaves);
