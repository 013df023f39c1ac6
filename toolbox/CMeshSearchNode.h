#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CRay.h"
#include "toolbox/CVector.h"

#include <array>
#include <cstddef>
#include <cstdint>

// One node of the spatial-search tree: an oriented box and, in a leaf, a range of triangle indices.
// The box is the set of points whose coordinates along the three axes, measured from the centre, lie
// within the extents; the coordinate of a vector w along an axis a is (w . a) / |a|^2 everywhere. Nodes live
// in one array; children are referred to by their position in it.
struct CMeshSearchNode
{
    // Minimum and maximum along axis 1, then along axis 2, then along axis 3.
    std::array<float, 6> extents{};
    Toolbox::CPoint<float> centre;
    // Axis 1 (largest spread), axis 2, axis 3 (smallest spread), unit length.
    std::array<Toolbox::CVector<float>, 3> axes{Toolbox::CVector<float>(1.0f, 0.0f, 0.0f),
                                                Toolbox::CVector<float>(0.0f, 1.0f, 0.0f),
                                                Toolbox::CVector<float>(0.0f, 0.0f, 1.0f)};
    // Positions of the two children in the node array; both -1 in a leaf, both set in an interior node.
    int32_t firstChild = -1;
    int32_t secondChild = -1;
    // A leaf's triangle indices: triangleCount entries of the tree's index list from firstTriangle on.
    // Interior nodes hold none.
    std::size_t firstTriangle = 0;
    std::size_t triangleCount = 0;

    // True for a leaf (no children); only leaves hold triangles.
    bool IsLeaf() const { return firstChild < 0; }

    // The coordinate of point - centre along axis k (0, 1 or 2).
    float CoordinateAlong(const Toolbox::CPoint<float>& point, int k) const
    {
        return (point - centre).Dot(axes[k]) / axes[k].SquaredLength();
    }

    // True when the point lies in the box, bounds included. Constant cost.
    bool ContainsPoint(const Toolbox::CPoint<float>& point) const;

    // True when the whole line of the ray (both sides of its origin) crosses one of the six faces, bounds
    // included. A face parallel to the line is not tested; the others then decide. Constant cost.
    bool CrossesLine(const Toolbox::CRay<float>& ray) const;
};
