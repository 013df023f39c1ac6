#pragma once

#include "landmarks/CBasePlane.h"
#include "landmarks/CLandmarkPoint.h"

#include <array>
#include <vector>

// Draws the reference plane of the base plane's points (ComputeReferencePlaneSheet) in the current GL
// context, in grey: the circle, the two staffs with 21 tick crosses each, a sphere of radius 2 glyphSize at
// each staff's foot, and the 100 x 100 sheet whose alpha fades out from the centre. The caller sets
// lighting off, blending on and filled polygons.
// In:  orientation - 0 axial, 1 sagittal, 2 coronal; offset - the plane offset, -1 to 1.
// Out: staffs - the two staffs as drawn (for picking the plane offset); unchanged when nothing is drawn.
// Returns false, drawing nothing, when a corner's point index lies outside points or the points span no
// plane.
bool DrawBasePlane(const CBasePlane& plane, int orientation, float glyphSize,
                   const std::vector<CLandmarkPoint>& points, float offset,
                   std::array<CBasePlane::CSegment, 2>& staffs);
