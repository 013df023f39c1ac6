#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class KdTree;

// The mean distance from each of points to the nearest point of tree; 0 when either is empty.
// The queries run over the cores; the sum is formed in the points' order, so the result does not depend
// on how they were sliced.
double MeanNearestDistance(const std::vector<Toolbox::CPoint<float>>& points, const KdTree& tree);

// The symmetric gap between two point sets: the mean of MeanNearestDistance from a to b and from b to a.
// treeOfA and treeOfB are trees over a and b. Small when each set lies close to the other everywhere.
double MeanNearestGap(const std::vector<Toolbox::CPoint<float>>& a, const KdTree& treeOfA,
                      const std::vector<Toolbox::CPoint<float>>& b, const KdTree& treeOfB);
