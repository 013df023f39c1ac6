#pragma once

#include "toolbox/CPoint.h"

class CMesh;

// The centroid and spread of a mesh's surface, each triangle weighted by its area: the same for any
// tessellation of one shape, where the vertices' centroid and spread follow where a scanner or a surface
// pass put its points (dense on an ear, uniform over a blended surface).
struct CSurfaceMoments
{
    Toolbox::CPoint<float> centroid;
    float spread = 0; // mean squared distance of the surface's points from the centroid
    // The mean of (p - centroid)(p - centroid)^T over the surface: its eigenvectors are the surface's
    // principal axes, its trace is spread.
    double covariance[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};

// Returns false, moments unchanged, for a mesh whose triangles have no area (or none at all).
// Cost: linear in the triangles.
bool MeasureSurfaceMoments(const CMesh& mesh, CSurfaceMoments& moments);
