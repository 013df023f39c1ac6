#pragma once

#include "toolbox/CLabelledVector.h"

#include <vector>

class CSimplePointSet;

// The numbered arrows of a tree shape's landmark points, in order of increasing distance from eye (the
// points nearest the eye first). For present point i, d = the unit vector from centre to the point times
// 5 * unit; its arrow starts at point + 5 d and runs along -4 d (ending at point + d), labelled "s<i + 1>"
// as the mesh panes label single points (s1 for point 0).
// A point at the centre gets d along +z. Missing points get no arrow. labels is appended to.
void CollectTreePointLabels(const CSimplePointSet& points, const Toolbox::CPoint<float>& centre,
                            const Toolbox::CPoint<float>& eye, float unit,
                            std::vector<CLabelledVector>& labels);
