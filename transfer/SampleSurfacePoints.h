#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class CMesh;

// count points spread over a mesh's surface by area (stratified over the triangles' summed areas, each
// point at a random place in its triangle), so that two tessellations of one shape give samples of the
// same surface: a vertex sample follows where a scanner or a decimation put its points. The same mesh,
// count and seed give the same points. Empty for a mesh whose triangles have no area.
// Cost: linear in the triangles, plus log(triangles) per point.
std::vector<Toolbox::CPoint<float>> SampleSurfacePoints(const CMesh& mesh, int count, unsigned seed = 1);
