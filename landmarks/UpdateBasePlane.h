#pragma once

#include "landmarks/CBasePlaneFrame.h"
#include "landmarks/CBasePlaneGeometry.h"

class CLandmarkData;

// Recomputes the base plane's corners and stores them in the set (CLandmarkData::SetBasePlaneCorners).
// Default corners come from the frame's box b: 0 = origin + b[1] U + b[3] V, 1 = origin + b[1] U + b[2] V,
// 2 = origin + b[0] U + b[3] V, 3 = origin + b[0] U + b[2] V; corner k becomes the position of the plane's
// point k when that index names a point of the set. The normal is the mean of (c3 - c2) x (c0 - c2) and
// (c0 - c1) x (c3 - c1) (for the default corners U x V), the in-plane direction (c0 - c1) x normal (for
// the default corners U); both normalised (left zero when zero).
// Neither the revision nor the modified flag changes.
// In/out: set - the landmark set whose base plane is updated.
// Out: geometry - the corners, which came from points, the normal and the in-plane direction.
void UpdateBasePlane(CLandmarkData& set, const CBasePlaneFrame& frame, CBasePlaneGeometry& geometry);
