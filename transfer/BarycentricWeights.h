#pragma once

#include "toolbox/CPoint.h"

// Area weights of p in triangle (a, b, c), with area(X, Y, Z) = |(Y - X) x (Z - X)|:
// wA = area(p, b, c) / area(a, b, c), wB = area(p, a, c) / area(a, b, c), wC = 1 - wA - wB.
// wA and wB are never negative; only wC shows that p lies off the triangle. A triangle of zero area
// gives weight 1 at its corner nearest p (the first of equally near corners) and 0 at the others.
void BarycentricWeights(const Toolbox::CPoint<float>& p, const Toolbox::CPoint<float>& a,
                        const Toolbox::CPoint<float>& b, const Toolbox::CPoint<float>& c, float& wA,
                        float& wB, float& wC);
