#pragma once

#include "landmarks/CLandmarkPoint.h"

class CHornAlignment;

// A landmark point moved by a fitted rigid transform with its normal and picking ray: the position, the
// position + 0.0001 normal, the ray origin and the origin + 0.0001 ray direction are transformed, and the
// normal and ray direction are taken back as the differences over 0.0001. The flags stay. A missing point,
// or a null transform, is answered unchanged.
CLandmarkPoint TransformLandmarkPoint(const CLandmarkPoint& point, const CHornAlignment* transform);
