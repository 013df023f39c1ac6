#pragma once

#include "toolbox/CRay.h"

#include <vector>

class CMeshSearch;

// Samples the quadratic Bezier curve from start through middle to end (the middle control by
// CurveControlPoint, for positions and directions alike) at t = i / (n - 1), i = 0 .. n - 1 (t = 0 for a
// single sample), and projects each sample ray onto the surface: IntersectRay with the facing test; a hit
// gives the hit point and its triangle's unit face normal, a miss keeps the sample. A sample whose
// direction is zero is not cast. With missing set every sample is a ray of zeros and nothing is cast.
// In:  search - the surface, or null (no projection); noProjection - keep the curve samples;
//      start, middle, end - the three landmarks as rays (position and inward direction); n - sample count.
// Out: samples - emptied, then n rays; unprojected (optional) - emptied, then each sample before projection.
void TraceCurve(const CMeshSearch* search, bool missing, bool noProjection, const Toolbox::CRay<float>& start,
                const Toolbox::CRay<float>& middle, const Toolbox::CRay<float>& end, int n,
                std::vector<Toolbox::CRay<float>>& samples, std::vector<Toolbox::CRay<float>>* unprojected);
