#pragma once

#include "toolbox/CVector.h"

// Adds a direction to a running sum so that the sum keeps one orientation: d is normalised (left as given
// when its length is zero); when the sum already holds a contribution (count > 0) and d points against it
// (sum . d < 0), d is subtracted, otherwise added. The count rises by one in every case, so a zero vector
// adds nothing but is counted. Averaging normals this way gives a consistent mean even when some of them
// point the other way.
// In/out: sum, count - the running sum and the number of contributions.
void AccumulateOrientedDirection(Toolbox::CVector<float>& sum, int& count, Toolbox::CVector<float> d);
