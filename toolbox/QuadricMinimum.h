#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CQuadric.h"

// The replacement position of a decimation edge (a, b) on the edge's summed quadric q: the point where
// q(x) + mu |x - m|^2 is smallest, m the edge's midpoint and mu = pull times the trace of q's 3 x 3 part.
// The small pull keeps the system regular where q's own minimum is a line or a plane (flat or cylindrical
// neighbourhoods, where the planes are nearly parallel): the point then lies on that line or plane near the
// midpoint, instead of no point being found; where q is well determined the pull moves the point by a
// negligible amount.
// Out: minimum - the point; unchanged when false.
// Returns false when q has no positive trace or the point lies farther from m than the edge is long.
bool SolveQuadricMinimum(const CQuadric& q, const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b,
                         double pull, Toolbox::CPoint<float>& minimum);
