#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class CLandmarkData;

// The positions of the landmark points that are meant to lie on the specimen's surface: the present points
// of its complete single points, curves and patches, each point once, in the order of their indices.
// Dimensions, the base plane and flexible patches may stand off the surface and are left out.
std::vector<Toolbox::CPoint<float>> PresentSurfacePoints(const CLandmarkData& data);
