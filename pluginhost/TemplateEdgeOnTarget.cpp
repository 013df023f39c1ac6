/*
 * Estimates how long the template's mean edge would be at the target's size. Spread gives each
 * mesh's mean squared distance from its centroid, MeanEdgeLength averages the template's edges,
 * and the result joins the two. Only the template's triangles are read; the target contributes its
 * points alone.
 */
#include "pluginhost/TemplateEdgeOnTarget.h"

#include "toolbox/CPoint.h"

#include <cmath>

namespace
{
Toolbox::CPoint<float> PositionOf(const TessorelPlugin::MESHPOINT& p)
{
    return Toolbox::CPoint<float>(p.x, p.y, p.z);
}

// The mean squared distance of the mesh's points from their centroid (0 without points).
double Spread(const TessorelPlugin::MESH& mesh)
{
    // A null data pointer counts as no points, whatever count says.
    const std::int32_t count = mesh.points.data != nullptr ? mesh.points.count : 0;
    if (count <= 0)
        return 0;
    // Holds the coordinate sums; the division by count comes in the second loop.
    double c[3] = {0, 0, 0};
    for (std::int32_t i = 0; i < count; ++i)
        c[0] += mesh.points.data[i].x, c[1] += mesh.points.data[i].y, c[2] += mesh.points.data[i].z;
    double sum = 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const double dx = mesh.points.data[i].x - c[0] / count, dy = mesh.points.data[i].y - c[1] / count,
                     dz = mesh.points.data[i].z - c[2] / count;
        sum += dx * dx + dy * dy + dz * dz;
    }
    return sum / count;
}

// The mean length of the triangles' edges (0 without a triangle whose corners are points of the mesh).
double MeanEdgeLength(const TessorelPlugin::MESH& mesh)
{
    const std::int32_t points = mesh.points.data != nullptr ? mesh.points.count : 0;
    const std::int32_t triangles = mesh.triangles.data != nullptr ? mesh.triangles.count : 0;
    double sum = 0;
    long edges = 0;
    for (std::int32_t t = 0; t < triangles; ++t)
    {
        const auto& index = mesh.triangles.data[t].index;
        bool inside = true;
        for (const std::int32_t v : index)
            inside = inside && v >= 0 && v < points;
        // A triangle with a corner index out of range is left out of both sum and edge count, so
        // it does not shift the mean.
        if (!inside)
            continue;
        for (int c = 0; c < 3; ++c)
            sum += (PositionOf(mesh.points.data[index[c]]) - PositionOf(mesh.points.data[index[(c + 1) % 3]]))
                       .Length();
        // An edge shared by two triangles counts twice: two triangles with a common side give 6
        // edges, not 5.
        edges += 3;
    }
    return edges > 0 ? sum / static_cast<double>(edges) : 0;
}

} // namespace

float TemplateEdgeOnTarget(const TessorelPlugin::MESH& templateMesh, const TessorelPlugin::MESH& target)
{
    const double templateSpread = Spread(templateMesh);
    // Spreads are squared lengths, hence the root: spreads 1 and 4 with a mean edge of 0.5 give
    // 0.5 * 2 = 1. The test avoids dividing by zero when the template has no points or all of them
    // coincide.
    return templateSpread > 0
               ? static_cast<float>(MeanEdgeLength(templateMesh) * std::sqrt(Spread(target) / templateSpread))
               : 0.0f;
}
