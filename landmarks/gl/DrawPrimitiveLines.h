#pragma once

#include "landmarks/CLandmarkPoint.h"

#include <vector>

class CCurve;
class CPatch;
class CFlexiblePatch;
class CPrimitiveMesh;

// Line drawings of curves and patches in the current GL context. Each saves and restores the GL
// attributes, draws with lighting and blending off and line width 3, in yellow when highlighted, else
// grey when selected-missing, else blue, and draws nothing for an incomplete primitive or one whose point
// indices leave points. The direction arrow of a highlighted primitive is built into arrow (a scratch mesh)
// and drawn (DrawDirectionArrow).

// The quadratic Bezier through the curve's start, middle and end (11 points), or with ontoSurface its
// surface trace (CCurve::GetProjection, when it has one; the caller rebuilds stale traces first).
// Highlighted: boxes turned to the point normals at start (red), middle (white) and end (green), start and
// end colours exchanged when reversed, and the curve arrow of size 1.1 s pointing from start to end
// (reversed: end to start).
void DrawCurve(const CCurve& curve, float s, const std::vector<CLandmarkPoint>& points, bool highlighted,
               bool reversed, bool ontoSurface, bool selectedMissing, CPrimitiveMesh& arrow);

// The patch's control net (CPatch::BuildControlGrid with flipped and rotation): the four boundary Beziers
// (11 points each) and, 2 wide, the two middle lines dashed (21 samples as GL line pairs). With
// ontoSurface and all six surface traces present (CPatch::GetProjection), the four boundary traces as line
// strips and the two middle traces as GL line pairs instead, all 3 wide. Highlighted: the patch arrow
// built on the net.
void DrawPatch(const CPatch& patch, float s, const std::vector<CLandmarkPoint>& points, bool highlighted,
               bool flipped, int rotation, bool ontoSurface, bool selectedMissing, CPrimitiveMesh& arrow);

// The flexible patch's grid lines, each column and row as a line strip, 3 wide where at least three of its
// cells are set, else 1 wide; cells whose point index leaves points sit at the origin. Grey colours it
// 0.5 grey. Highlighted: the patch arrow on its control cells.
void DrawFlexiblePatch(const CFlexiblePatch& patch, const std::vector<CLandmarkPoint>& points,
                       bool highlighted, bool grey, CPrimitiveMesh& arrow);
