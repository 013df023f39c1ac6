#pragma once

#include "morphometrics/CAlignmentOptions.h"
#include "trees/TreeComparison.h"

#include <string>

class CEvolutionaryTree;
class CTreeLoadingInterface;

// Where along the tree's morphs a specimen outside the tree fits best: for every edge of the loader's
// last drawing, the morph between the edge's end landmarks (steps 0 and n - 1 of its blob's step
// information) is sampled samples times (t = 0, 1/samples, ...) and each sample's squared Procrustes
// distance to the model's landmarks (matched through the tree's atlas, FindTreeAtlas) is recorded. Edges to
// leaves without a mesh give missing samples. With samples 0 or 1 and no model (empty name), each edge
// gives one sample: the distance between its two end shapes.
//
// Out: results - one list per edge, kept as far as measured when the answer is false;
//      shortest - the shortest edge length in millions of years;
//      error - one sentence when the answer is false: no model chosen, no leaf with a mesh, the model not
//      stored or not matched to the atlas, an edge whose end shapes cannot be read, or landmark lists that
//      do not match.
bool MeasureModelAlongTree(const CEvolutionaryTree& tree, const CTreeLoadingInterface& loader,
                           const std::string& model, unsigned samples, const CAlignmentOptions& options,
                           CComparisonResults& results, float& shortest, std::string& error);
