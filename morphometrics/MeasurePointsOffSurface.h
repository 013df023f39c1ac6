#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class CMesh;

// How far a set of points lies from a surface.
struct CPointsOffSurface
{
    int points = 0; // points measured
    int far = 0;    // of them, those tolerance or more from the surface (or not finite)
    float tolerance = 0;
    float median = 0; // the median distance of all points, measured only when most are far (else 0)

    // More than half of the points lie tolerance or more from the surface.
    bool MostlyOff() const { return far * 2 > points; }
};

// Measures points against the triangles of mesh (FindOffSurfacePoints). An unmeasurable distance counts as
// infinite. A mesh without triangles leaves every point far. median: measure the median when most are far.
// Cost: one pass over the triangles, each compared with the points not yet found near; with median, a
// second pass for the far points when most are far (costly for many points on a large mesh).
CPointsOffSurface MeasurePointsOffSurface(const CMesh& mesh,
                                          const std::vector<Toolbox::CPoint<float>>& points, float tolerance,
                                          bool median);

// About count points spread evenly over the triangle list of mesh: the centroid of every k-th set triangle
// (all of them when there are fewer). Vertices no triangle uses are never sampled.
std::vector<Toolbox::CPoint<float>> SampleSurfacePoints(const CMesh& mesh, int count);

// The length of the diagonal of the box around the corners of the set triangles of mesh; 0 without any.
float SurfaceBoxDiagonal(const CMesh& mesh);
