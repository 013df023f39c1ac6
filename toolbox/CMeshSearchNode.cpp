#include "toolbox/CMeshSearchNode.h"

#include "toolbox/IntersectLinePlane.h"

namespace
{

// The two axes other than axis k.
constexpr int kOtherAxes[3][2] = {{1, 2}, {0, 2}, {0, 1}};

bool WithinExtent(float coordinate, const std::array<float, 6>& extents, int axis)
{
    return coordinate >= extents[2 * axis] && coordinate <= extents[2 * axis + 1];
}

} // namespace

bool CMeshSearchNode::ContainsPoint(const Toolbox::CPoint<float>& point) const
{
    for (int k = 0; k < 3; ++k)
    {
        if (!WithinExtent(CoordinateAlong(point, k), extents, k))
            return false;
    }
    return true;
}

bool CMeshSearchNode::CrossesLine(const Toolbox::CRay<float>& ray) const
{
    // Faces in order: minimum and maximum along axis 1, then axis 2, then axis 3. Face f lies at
    // centre + extents[f] * its axis, with that axis (not flipped) as its normal.
    for (int face = 0; face < 6; ++face)
    {
        const int axis = face / 2;
        const Toolbox::CPoint<float> facePoint = centre + axes[axis] * extents[face];
        float t = 0.0f;
        if (!IntersectLinePlane(ray, facePoint, axes[axis], t))
            continue;
        const Toolbox::CVector<float> offset = ray.PointAt(t) - facePoint;
        bool inside = true;
        for (int other : kOtherAxes[axis])
        {
            const float coordinate = offset.Dot(axes[other]) / axes[other].SquaredLength();
            inside = inside && WithinExtent(coordinate, extents, other);
        }
        if (inside)
            return true;
    }
    return false;
}
