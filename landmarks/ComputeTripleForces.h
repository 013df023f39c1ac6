#pragma once

#include "toolbox/CRay.h"
#include "toolbox/CVector.h"

// The relaxation forces on three consecutive points p, m, q of a flexible-patch grid line, where m's
// surface normal n (the middle ray's direction) defines the tangent plane at m. With the chord c = q - p,
// s = c x n and the tangent chord t = n x s (scaled to |c|), G and L are p - m and q - m projected onto the
// tangent plane; the bend direction d is their mean scaled to |c|, and the weight
// w = 0.25 (1 - angle(G, L) / pi) is 0 for a straight triple and 0.25 for one folded back on itself.
//  - middle placed, neither neighbour placed: previous gains w d, next loses w d;
//  - middle not placed: middle gains w d + 0.2 (p + q - 2m);
//  - otherwise nothing.
// A degenerate triple gives no forces at all: coincident points or a chord parallel to n (s or t zero),
// or a neighbour whose projection onto the tangent plane is zero (the angle is undefined).
// In:  previous, middle, next - positions and normals (only the middle normal is used); the placed flags.
// Out: forcePrevious, forceMiddle, forceNext - set (to zero first).
void ComputeTripleForces(const Toolbox::CRay<float>& previous, const Toolbox::CRay<float>& middle,
                         const Toolbox::CRay<float>& next, bool previousPlaced, bool middlePlaced,
                         bool nextPlaced, Toolbox::CVector<float>& forcePrevious,
                         Toolbox::CVector<float>& forceMiddle, Toolbox::CVector<float>& forceNext);
