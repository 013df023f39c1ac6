/*
 * Measures the middle range of each axis by partial selection, takes the widest of the three as
 * one scale, then tests each vertex against the ranges widened by a multiple of it. Selection
 * reorders a scratch copy, so the vertex order stays as it was.
 */
#include "toolbox/FindStrayVertices.h"

#include "toolbox/CMeshFileData.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{

// The 1st and 99th percentile of one axis of the vertices (nth_element over a copy: linear time).
std::array<double, 2> BulkRange(const std::vector<Toolbox::CPoint<float>>& vertices, int axis,
                                std::vector<float>& values)
{
    values.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i)
        values[i] = axis == 0 ? vertices[i].x : axis == 1 ? vertices[i].y : vertices[i].z;
    // At least one value is cut off at each end, so that a single stray cannot set the range of a
    // small mesh: 8 vertices give ranks 1 and 6, 1000 give 10 and 989.
    const std::size_t low = values.size() / 100 > 0 ? values.size() / 100 : 1;
    const std::size_t high = values.size() - 1 - low;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(low), values.end());
    const double lowValue = values[low];
    // The first selection left nothing smaller than lowValue from low onwards, so the second needs
    // to search only that part.
    std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(low),
                     values.begin() + static_cast<std::ptrdiff_t>(high), values.end());
    return {lowValue, static_cast<double>(values[high])};
}

} // namespace

void FindStrayVertices(CMeshFileData& data)
{
    data.strayVertices = 0;
    data.strayExample = 0;
    if (data.vertices.size() < 8)
        return;
    std::vector<float> values;
    std::array<std::array<double, 2>, 3> bulk{};
    double width = 0.0;
    for (int axis = 0; axis < 3; ++axis)
    {
        bulk[static_cast<std::size_t>(axis)] = BulkRange(data.vertices, axis, values);
        width = std::max(width,
                         bulk[static_cast<std::size_t>(axis)][1] - bulk[static_cast<std::size_t>(axis)][0]);
    }
    if (!(width > 0.0))
        return;
    // One margin serves all axes, so a flat mesh does not get a zero margin across its thin side:
    // widths 2, 1 and 0 give 200 on each axis.
    const double margin = kStrayFactor * width;
    for (std::size_t i = 0; i < data.vertices.size(); ++i)
    {
        const Toolbox::CPoint<float>& p = data.vertices[i];
        const double xyz[3] = {p.x, p.y, p.z};
        bool stray = false;
        for (std::size_t axis = 0; axis < 3; ++axis)
            stray = stray || xyz[axis] < bulk[axis][0] - margin || xyz[axis] > bulk[axis][1] + margin;
        // The count goes up only for strays, and its old value of 0 marks the first one.
        if (stray && data.strayVertices++ == 0)
        {
            data.strayExample = i;
            data.strayPosition = p;
        }
    }
}
