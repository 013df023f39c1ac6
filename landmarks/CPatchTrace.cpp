// CPatch: the six grid lines of the patch traced on the surface.

#include "landmarks/CPatch.h"

#include "landmarks/TraceCurve.h"
#include "landmarks/TraceSampleCount.h"

namespace
{
// The three points of each polyline, in the order of the patch's polyline list, and whether it takes the
// column count (else the row count).
struct CLine
{
    int a, m, b;
    bool columnCount;
};
constexpr CLine kLines[6] = {{0, 3, 6, true},  {2, 5, 8, true}, {0, 1, 2, false},
                             {6, 7, 8, false}, {3, 4, 5, true}, {1, 4, 7, false}};
} // namespace

bool CPatch::TraceOnSurface(const std::vector<CLandmarkPoint>& points, const CMeshSearch* search,
                            float sizeScale, bool noProjection)
{
    Toolbox::CRay<float> rays[9];
    for (int k = 0; k < 9; ++k)
    {
        const int index = m_points[static_cast<std::size_t>(k)];
        if (index < 0 || index >= static_cast<int>(points.size()))
            return false;
        rays[k] = Toolbox::CRay<float>(points[index].position, -points[index].normal);
    }
    auto distance = [&](int i, int j) { return rays[i].origin.Distance(rays[j].origin); };
    const int columnCount =
        TraceSampleCount((distance(4, 1) + distance(7, 4)) * 8.0f, sizeScale, 1.0f, 4, 30);
    const int rowCount = TraceSampleCount((distance(4, 3) + distance(5, 4)) * 8.0f, sizeScale, 1.0f, 4, 30);
    for (int k = 0; k < 6; ++k)
    {
        const CLine& line = kLines[k];
        std::vector<Toolbox::CRay<float>>& trace = m_projection[static_cast<std::size_t>(k)];
        TraceCurve(search, false, noProjection, rays[line.a], rays[line.m], rays[line.b],
                   line.columnCount ? columnCount : rowCount, trace, nullptr);
        for (Toolbox::CRay<float>& sample : trace)
            sample.origin -= sample.direction * (0.02f * sizeScale);
    }
    return true;
}
