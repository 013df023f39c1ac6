/*
 * Pulls slid points back onto their curves and the mesh after a sliding step. Curve points are
 * snapped first, in the slid set's own frame; then the points taking part go into the mesh's frame
 * together, surface points are cast onto the mesh, and all return. The arrays indices, positions
 * and tips run in parallel, entry k of each belonging to one point.
 */
#include "toolbox/ReprojectSemiLandmarks.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CMeshSearch.h"
#include "toolbox/CPointKdTree.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CSlidingSpec.h"

#include <limits>
#include <vector>

namespace
{

using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

// Moves every slid curve point onto the nearest listed point of its curve.
void SnapCurvePoints(CSlidingSpec& spec)
{
    CPointKdTree tree(3);
    // -1 matches no curve, as negative ones are skipped below, so the first curve point always
    // builds the tree.
    int treeCurve = -1;
    for (int i : spec.slidIndices)
    {
        const int curve = spec.Jiggleable[i].SlideCurve;
        if (curve < 0)
            continue;
        if (curve != treeCurve)
        {
            tree.Build(spec.Curves[curve], 0);
            treeCurve = curve;
        }
        // Starts as the point itself, so a search that sets nothing leaves the point in place.
        Point nearest = *spec.SlidSet.GetPoint(i);
        float distance = std::numeric_limits<float>::max();
        tree.FindNearest(*spec.SlidSet.GetPoint(i), nearest, distance);
        spec.SlidSet.SetPoint(i, nearest);
    }
}

} // namespace

void ReprojectSemiLandmarks(CSlidingSpec& spec)
{
    SnapCurvePoints(spec);

    // The points that take part: curve points, and surface points with a usable normal.
    std::vector<int> indices;
    std::vector<Point> positions;
    // A normal travels as the point at its tip: the transform takes points, and subtracting the
    // two transformed points cancels the translation.
    std::vector<Point> tips;
    for (int i : spec.slidIndices)
    {
        if (spec.IsSurfacePoint(i) && !spec.HasUsableNormal(i))
            continue;
        indices.push_back(i);
        positions.push_back(*spec.SlidSet.GetPoint(i));
        tips.push_back(*spec.SlidSet.GetPoint(i) + spec.normals[i]);
    }
    const CRigidTransform& transform = spec.alignment.GetTransform();
    transform.InverseTransformPoints(positions, positions);
    transform.InverseTransformPoints(tips, tips);

    std::vector<Vector> directions(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k)
    {
        directions[k] = tips[k] - positions[k];
        if (!spec.IsSurfacePoint(indices[k]))
            continue;
        Point hit;
        Vector normal;
        if (spec.meshSearch.IntersectRay(Toolbox::CRay<float>(positions[k], directions[k]), hit, &normal,
                                         true))
        {
            positions[k] = hit;
            normal.Normalize();
            directions[k] = normal;
        }
        else
        {
            // Position and direction keep their values, so the way back returns the point to where
            // it was, up to rounding.
            spec.projectionFailed[indices[k]] = 1;
        }
    }

    // The tips are formed anew because a hit has replaced both position and direction.
    for (std::size_t k = 0; k < indices.size(); ++k)
        tips[k] = positions[k] + directions[k];
    transform.TransformPoints(positions, positions);
    transform.TransformPoints(tips, tips);
    for (std::size_t k = 0; k < indices.size(); ++k)
    {
        spec.SlidSet.SetPoint(indices[k], positions[k]);
        spec.normals[indices[k]] = tips[k] - positions[k];
    }
}
