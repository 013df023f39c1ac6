/*
 * Lays nine landmark points on a mesh around a click by casting parallel rays from a flat 3 x 3
 * pattern. The pattern takes its directions and size from the principal axes of the region, but is
 * centred on the click and not on the region's centroid. Unusable input is refused before a ray is
 * cast; after that, only the corners are moved inwards from one try to the next.
 */
#include "editor/BuildPatchGrid.h"

#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"
#include "toolbox/ComputePrincipalAxes.h"

#include <vector>

namespace
{
using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

// The order in which the nine rays are cast.
constexpr int kCastOrder[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
// With steps of 0.1 the factor runs from 0.9 down to about 0.1; a tenth try would put all four
// corners on the click itself.
constexpr int kTries = 9;
} // namespace

bool BuildPatchGrid(const CMesh& mesh, const CMeshSearch& search, int seed, const CLandmarkPoint& picked,
                    const std::set<int>& region, std::array<CLandmarkPoint, 9>& grid, std::string& why)
{
    // The normal count is tested too, because the seed's normal is read below and may not exist
    // for every vertex.
    if (seed < 0 || seed >= mesh.GetVertexCount() || seed >= mesh.GetVertexNormalCount())
    {
        why = "No patch was placed: the click is on no vertex of the mesh.";
        return false;
    }
    const std::vector<int> indices(region.begin(), region.end());
    Point centroid;
    Vector a1, a2, a3;
    std::array<float, 6> e{};
    ComputePrincipalAxesOfSubset(mesh.GetVertices(), indices, centroid, a1, a2, a3, e);
    // A region without extent across either axis (a single vertex, a row of vertices) would cast rays that
    // land on one point: a patch through coincident points, whose cells share points.
    if (!(e[1] > e[0]) || !(e[3] > e[2]))
    {
        // NaN extents end here as well, since the negated comparisons hold for them.
        why = "No patch was placed: the surface around the click is not flat enough. A patch covers the "
              "connected vertices whose normals lie within 5 degrees of the clicked one's, and here " +
              std::string(region.size() == 1
                              ? "only the clicked vertex does"
                              : "they lie in a row (" + std::to_string(region.size()) + " vertices)") +
              ". Click a flatter part of the surface.";
        return false;
    }
    const Point& P = picked.position;
    // Against the vertex normal, so the rays run into the surface from its outer side.
    const Vector d = -mesh.GetVertexNormal(seed);
    if (!(d.Length() > 0))
    {
        why = "No patch was placed: the clicked vertex has no normal (its triangles have no area).";
        return false;
    }
    // The records keep the click and the common direction, not the shifted origins used for
    // casting.
    for (CLandmarkPoint& record : grid)
    {
        record.rayOrigin = P;
        record.rayDirection = d;
    }

    float factor = 0.9f;
    for (int attempt = 0; attempt < kTries; ++attempt, factor -= 0.1f)
    {
        std::array<Point, 9> origin;
        // With e = {-10, 10, -4, 4}, the first try puts this corner at P - 9 a1 - 3.6 a2.
        origin[0] = P + (a1 * e[0] + a2 * e[2]) * factor;
        origin[2] = P + (a1 * e[0] + a2 * e[3]) * factor;
        origin[6] = P + (a1 * e[1] + a2 * e[2]) * factor;
        origin[8] = P + (a1 * e[1] + a2 * e[3]) * factor;
        // The edge middles and the centre do not depend on factor, so a miss by one of them recurs
        // in every try and the call fails.
        origin[1] = P + a1 * e[0];
        origin[7] = P + a1 * e[1];
        origin[3] = P + a2 * e[2];
        origin[5] = P + a2 * e[3];
        origin[4] = P;
        bool allHit = true;
        for (int k : kCastOrder)
        {
            Point hit;
            Vector normal;
            if (!search.FindNearestHit(Toolbox::CRay<float>(origin[k], d), hit, &normal))
            {
                allHit = false;
                break;
            }
            // A try that misses leaves some records filled; a later one that succeeds overwrites
            // all nine.
            grid[k].position = hit;
            grid[k].normal = normal;
        }
        if (allHit)
            return true;
    }
    why = "No patch was placed: its grid of nine points reaches past the edge of the surface around the "
          "click. Click further from the edge.";
    return false;
}
