/*
 * Solves the equation of a biquadratic Bezier patch at (0.5, 0.5) for its middle control, once
 * with the positions and once with the directions of the other eight cells.
 */
#include "landmarks/SetPatchCenterControlPoint.h"

namespace
{
using Vec = Toolbox::CVector<float>;

Vec CentreControl(const Vec& centre, const Vec edges[4], const Vec corners[4])
{
    const Vec edgeSum = edges[0] + edges[1] + edges[2] + edges[3];
    const Vec cornerSum = corners[0] + corners[1] + corners[2] + corners[3];
    // At 0.5 the quadratic weights are 1/4, 1/2, 1/4, so the middle cell weighs 1/4, an edge cell
    // 1/8 and a corner 1/16; multiplying by 4 gives these factors.
    return centre * 4.0f - edgeSum / 2.0f - cornerSum / 4.0f;
}
} // namespace

void SetPatchCenterControlPoint(CPatchControlGrid& grid, const Toolbox::CRay<float>& centre)
{
    static constexpr int kEdges[4] = {1, 3, 5, 7};
    static constexpr int kCorners[4] = {0, 2, 6, 8};
    Vec edgePositions[4], edgeDirections[4], cornerPositions[4], cornerDirections[4];
    for (int i = 0; i < 4; ++i)
    {
        edgePositions[i] = Vec(grid[kEdges[i]].origin);
        edgeDirections[i] = grid[kEdges[i]].direction;
        cornerPositions[i] = Vec(grid[kCorners[i]].origin);
        cornerDirections[i] = grid[kCorners[i]].direction;
    }
    grid[4].origin = Toolbox::CPoint<float>(CentreControl(Vec(centre.origin), edgePositions, cornerPositions));
    grid[4].direction = CentreControl(centre.direction, edgeDirections, cornerDirections);
}
