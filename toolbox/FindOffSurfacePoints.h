#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class CMesh;

// A point that lies off a surface: its index in the list checked, its position, and, when measured, the
// nearest point of the surface and its distance (else the position and the tolerance).
struct COffSurfacePoint
{
    int index = 0;
    Toolbox::CPoint<float> position;
    Toolbox::CPoint<float> nearest;
    float distance = 0;
};

// The one check of points against a surface, used by the export, the import, the panes and the species
// average: the points whose distance to the nearest point of the mesh's triangles is tolerance or more, or
// is not a number, in the order of points. measure: find each one's nearest surface point and distance (a
// second pass over the triangles for the far points only).
// Cost: one pass over the triangles, each compared with the points not yet found near; with measure, one
// more pass comparing each triangle's box with the far points.
std::vector<COffSurfacePoint> FindOffSurfacePoints(const CMesh& mesh,
                                                   const std::vector<Toolbox::CPoint<float>>& points,
                                                   float tolerance, bool measure);
