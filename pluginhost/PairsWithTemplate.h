#pragma once

#include <array>
#include <map>

class CLandmarkData;
class CPrimitiveSelection;

// A target's single points, curves and patches (indices 0, 1 and 2) paired with the template, each by the
// target's index: the template's.
using CTemplatePairs = std::array<std::map<int, int>, 3>;

// The pairs of target with atlas as the export reads them: both records reconciled, restricted to selection
// when given. Correspondences are found by the model names of both.
CTemplatePairs PairsWithTemplate(const CLandmarkData& atlas, const CLandmarkData& target,
                                 const CPrimitiveSelection* selection);
