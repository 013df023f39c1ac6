// CCurve: the curve's polyline traced on the surface.

#include "landmarks/CCurve.h"

#include "landmarks/TraceCurve.h"
#include "landmarks/TraceSampleCount.h"

// Returns false, with the polyline untouched, when an index is unset or past the end of points.
// The needs-projection flag is not cleared here.
bool CCurve::TraceOnSurface(const std::vector<CLandmarkPoint>& points, const CMeshSearch* search,
                            float sizeScale, bool noProjection)
{
    Toolbox::CRay<float> rays[3];
    for (int k = 0; k < 3; ++k)
    {
        const int index = m_points[k];
        if (index < 0 || index >= static_cast<int>(points.size()))
            return false;
        rays[k] = Toolbox::CRay<float>(points[index].position, -points[index].normal);
    }
    const float length = rays[0].origin.Distance(rays[1].origin) + rays[2].origin.Distance(rays[1].origin);
    const int count = TraceSampleCount(length, sizeScale, 4.0f, 4, 40);
    TraceCurve(search, false, noProjection, rays[0], rays[1], rays[2], count, m_projection, nullptr);
    // Shifts each sample backwards along its own direction, for example by 0.04 at a size scale of
    // 2.
    for (Toolbox::CRay<float>& sample : m_projection)
        sample.origin -= sample.direction * (0.02f * sizeScale);
    return true;
}
