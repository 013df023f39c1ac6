#pragma once

#include "toolbox/CPoint.h"

#include <cstdint>
#include <vector>

class CMesh;

// Where one landmark to be transferred sits on the template surface: the closest surface point, the
// nearest vertex, the triangle holding the point and the point's barycentric weights for the triangle's
// corners 0, 1 and 2 (summing to 1).
struct LandmarkAnchor
{
    Toolbox::CPoint<float> position;
    std::int32_t nearestVertex = -1;
    std::int32_t triangle = -1;
    float weights[3] = {0, 0, 0};
};

// One anchor per point, in order: the nearest vertex v, the closest point of the surface and its area
// weights: on v's one-ring (the first of equally near triangles) unless a triangle elsewhere is strictly
// nearer (then the nearest, of equally near ones the smallest index). A point whose nearest vertex has no
// triangle keeps that vertex's position with triangle -1 and weights (1, 0, 0).
// In: mesh - vertex normals current. Out: anchors - replaced (empty for a mesh without vertices).
// Cost: O(n log n) for n vertices and triangles to build the searches; per point, the triangles near it,
// however long the mesh's longest triangles (a hole capped by a fan).
void AnchorTransferPoints(const CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& points,
                          std::vector<LandmarkAnchor>& anchors);
