#pragma once

#include "landmarks/CBasePlane.h"
#include "toolbox/CLabelledVector.h"

#include <vector>

// The corner numbers the base-plane tool shows, so that the user sees which way the plane's first axis
// runs (from corner 1 to corner 2, and from corner 3 to corner 4): for each corner k a label "k + 1" on a
// short arrow that points at the corner from outside the quadrilateral, away from its centre, ending one
// unit off the corner and starting three units off it. Corners at the centre (a plane without extent)
// get no label. Appended to labels.
// In: corners - the base plane's corners in its order; unit - the arrow's step in model units (> 0).
void CollectBasePlaneCornerLabels(const CBasePlane::CCorners& corners, float unit,
                                  std::vector<CLabelledVector>& labels);
