#pragma once

#include "landmarks/CBasePlaneFrame.h"

class CLandmarkData;

// Updates the base plane of set (UpdateBasePlane: corners from its points, else from the frame) and draws
// it as the mesh panes show it, in the current GL context; the caller saves and restores matrix and
// attributes around the call.
//  - full (the base-plane tool is active): the outline 0, 2, 3, 1 (width 3), an 11 x 11 grid over the
//    quadrilateral (its inner rows and columns, width 2), the normal as an arrow at the frame's origin
//    (2 box[5] long) and the in-plane direction at the middle of corners 0 and 1 (box[1] long), arrows
//    2 radius wide, all in the plane's material;
//  - a sphere of the radius at every corner (full) or at every corner that has a point index (not full),
//    orange for the highlighted corner, blue otherwise;
//  - full: a red ring (radius to 2 radius, in the x-y plane) at every corner that has no point.
// In: radius - the pane's glyph radius; highlightedCorner - 0 to 3, any other value for none.
void DrawBasePlaneDisc(CLandmarkData& set, const CBasePlaneFrame& frame, float radius, int highlightedCorner,
                       bool full);
