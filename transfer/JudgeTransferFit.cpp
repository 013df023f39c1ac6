/*
 * Scores a transfer against the template as first laid on the target, from coarse to fine. The
 * target's moments give the size, then the two whole surfaces are compared, then the landmarks are
 * visited twice: for how far they strayed, and for how well the surface around them still matches.
 * One result is filled along the way, so an early return hands back the figures reached so far and
 * leaves the later ones zero or empty.
 */
#include "transfer/JudgeTransferFit.h"

#include "transfer/FindTemplatePose.h"
#include "transfer/KdTree.h"
#include "transfer/SurfaceMoments.h"
#include "transfer/SurfaceNearest.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <algorithm>
#include <cmath>

namespace
{

using Point = Toolbox::CPoint<float>;

// Neighbourhoods with fewer vertices within their radius take this many nearest vertices instead.
constexpr int kLeastNeighbourhood = 8;
// Larger neighbourhoods are thinned to about this many vertices.
constexpr std::size_t kMostNeighbourhood = 96;

// The mean distance from the target's surface of the template's vertices around one landmark, after the
// rigid fit of their laid positions onto their deformed ones.
float NeighbourhoodGap(const CMesh& placedTemplate, const CMesh& deformedTemplate, const KdTree& placedTree,
                       const SurfaceNearest& targetSurface, const Point& landmark, float radius)
{
    std::vector<KdPoint> found;
    std::vector<int> indices;
    placedTree.FindWithinRadius(landmark, radius * radius, found, indices);
    if (static_cast<int>(indices.size()) < kLeastNeighbourhood)
        placedTree.FindNearest(landmark, kLeastNeighbourhood, found, indices);
    if (indices.size() > kMostNeighbourhood) // every k-th, spread over the neighbourhood alike
    {
        // Rounding up keeps the list within the cap: 97 indices give step 2 and 49 kept, 200 give
        // step 3 and 67. Since kept never passes i, the list can be compacted in place.
        const std::size_t step = (indices.size() + kMostNeighbourhood - 1) / kMostNeighbourhood;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < indices.size(); i += step)
            indices[kept++] = indices[i];
        indices.resize(kept);
    }
    CSimplePointSet placed, deformed;
    for (const int v : indices)
    {
        placed.AddPoint(placedTemplate.GetVertex(v), false, 0);
        deformed.AddPoint(deformedTemplate.GetVertex(v), false, 0);
    }
    CHornAlignment horn;
    // A rotation needs at least three points. The 0 still fills this landmark's slot, so the gaps
    // stay in step with the landmarks.
    if (indices.size() < 3 || !horn.Compute(placed, deformed))
        return 0;
    double sum = 0;
    for (const int v : indices)
    {
        // The laid vertex is moved by the fit instead of reading its deformed position, so bending
        // inside the neighbourhood stays out of the measure.
        const Point moved = horn.GetTransform().Apply(placedTemplate.GetVertex(v));
        sum += (targetSurface.Closest(moved) - moved).Length();
    }
    return static_cast<float>(sum / static_cast<double>(indices.size()));
}

} // namespace

CTransferFit JudgeTransferFit(const CMesh& placedTemplate, const CMesh& deformedTemplate, const CMesh& target,
                              const std::vector<Point>& placedLandmarks, const std::vector<Point>& landmarks,
                              const std::vector<bool>& overMissingSurface)
{
    CTransferFit fit;
    CSurfaceMoments moments;
    if (!MeasureSurfaceMoments(target, moments))
        return fit;
    fit.size = std::sqrt(moments.spread);
    // The identity pose, because placedTemplate already lies on the target.
    const CSurfaceGaps gaps = MeasureSurfaceGaps(placedTemplate, target, CRigidPose());
    fit.placedGap = std::min(gaps.templateToTarget, gaps.targetToTemplate);
    if (placedLandmarks.size() != landmarks.size() || landmarks.empty() ||
        placedTemplate.GetVertexCount() != deformedTemplate.GetVertexCount())
        return fit;
    double sum = 0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < landmarks.size(); ++i)
    {
        fit.strays.push_back((landmarks[i] - placedLandmarks[i]).Length());
        // The stray is stored before this skip: strays of 1, 2 and 9 with the last over missing
        // surface are all kept, but average 1.5.
        if (i < overMissingSurface.size() && overMissingSurface[i])
            continue;
        sum += fit.strays.back();
        ++counted;
    }
    fit.meanStray = counted > 0 ? static_cast<float>(sum / static_cast<double>(counted)) : 0;
    KdTree placedTree;
    placedTree.Build(placedTemplate);
    const SurfaceNearest targetSurface(target);
    for (const Point& landmark : placedLandmarks)
        fit.neighbourhoodGaps.push_back(NeighbourhoodGap(placedTemplate, deformedTemplate, placedTree,
                                                         targetSurface, landmark,
                                                         kNeighbourhoodShare * fit.size));
    return fit;
}
