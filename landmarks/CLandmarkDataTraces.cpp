// CLandmarkData: the surface traces along which curves and patches are drawn onto the surface.

#include "landmarks/CLandmarkData.h"

namespace
{
bool IsStale(const CCurve& curve)
{
    return curve.NeedsProjection() || curve.GetProjection().empty();
}

bool IsStale(const CPatch& patch)
{
    if (patch.NeedsProjection())
        return true;
    for (const auto& trace : patch.GetProjection())
        if (trace.empty())
            return true;
    return false;
}

// Traces the primitive when it is complete and stale; answers whether it did.
template <typename Primitive>
bool UpdateTrace(Primitive& primitive, const std::vector<CLandmarkPoint>& points, const CMeshSearch& search,
                 float sizeScale)
{
    if (!primitive.IsComplete() || !IsStale(primitive))
        return false;
    const bool traced = primitive.TraceOnSurface(points, &search, sizeScale, false);
    primitive.SetNeedsProjection(false);
    return traced;
}
} // namespace

int CLandmarkData::UpdateSurfaceTraces(const CMeshSearch& search, float sizeScale)
{
    int rebuilt = 0;
    for (CCurve& curve : m_curves)
        rebuilt += UpdateTrace(curve, m_points, search, sizeScale) ? 1 : 0;
    for (CPatch& patch : m_patches)
        rebuilt += UpdateTrace(patch, m_points, search, sizeScale) ? 1 : 0;
    return rebuilt;
}
