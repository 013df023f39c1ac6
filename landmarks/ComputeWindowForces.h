#pragma once

#include "landmarks/CTwoDimensionalArrayNoInit.h"

#include "toolbox/CRay.h"
#include "toolbox/CVector.h"

// The relaxation forces on the nine points of a 3 x 3 window of a flexible-patch grid: ComputeTripleForces
// along the four lines through the centre (the middle column, the middle row, the diagonal (0,0) (1,1)
// (2,2) and the anti-diagonal (0,2) (1,1) (2,0), as (row, column)), summed per cell; the centre's sum of
// four is multiplied by 0.25, then every force by 0.25.
// In:  rays - positions and unit normals of the window's points; placed - whether each was placed by the
//      user. Both 3 x 3 (columns x rows).
// Returns a force grid of rays' size: all zero unless rays and placed are both 3 x 3.
CTwoDimensionalArrayNoInit<Toolbox::CVector<float>>
ComputeWindowForces(const CTwoDimensionalArrayNoInit<Toolbox::CRay<float>>& rays,
                    const CTwoDimensionalArrayNoInit<bool>& placed);
