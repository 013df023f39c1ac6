/*
 * Turns landmark normals to agree with a mesh that was itself turned on loading. The positions of
 * the points that are not missing are gathered first, so that one pass over the triangles serves
 * them all; each normal is then compared with the face of its nearest triangle and negated where
 * the two oppose. The lists of point numbers, positions and nearest triangles run in parallel, and
 * the first leads back to the landmark record to change.
 */
#include "project/FaceLandmarksOutward.h"

#include "project/CMeshData.h"

#include "toolbox/ClosestPointOnTriangle.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace
{

// The squared distance from q to the box [low, high].
float SquaredBoxDistance(const Toolbox::CPoint<float>& q, const Toolbox::CPoint<float>& low,
                         const Toolbox::CPoint<float>& high)
{
    float sum = 0;
    for (int k = 0; k < 3; ++k)
    {
        // The gap on one axis, zero between the two sides: with low 2 and high 5, a q of 7 gives 2
        // and adds 4 to the sum, while a q of 3 adds nothing.
        const float d = std::max({low[k] - q[k], 0.0f, q[k] - high[k]});
        sum += d * d;
    }
    return sum;
}

// The index of the set triangle of mesh nearest to each point (the one it lies on), in one pass over the
// triangles; a triangle whose box lies farther than a point's nearest so far is not measured for it.
std::vector<int> NearestTriangles(const CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& points)
{
    // The -1 stays when the mesh has no set triangle, and the caller must test for it before using
    // the index.
    std::vector<int> nearest(points.size(), -1);
    std::vector<float> distance(points.size(), std::numeric_limits<float>::max());
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        if (!mesh.IsTriangleSet(t))
            continue;
        const TRI& tri = mesh.GetTriangle(t);
        const Toolbox::CPoint<float>&a = mesh.GetVertex(tri.GetVertex(0)),
              &b = mesh.GetVertex(tri.GetVertex(1)), &c = mesh.GetVertex(tri.GetVertex(2));
        Toolbox::CPoint<float> low, high;
        for (int k = 0; k < 3; ++k)
            low[k] = std::min({a[k], b[k], c[k]}), high[k] = std::max({a[k], b[k], c[k]});
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            // The box encloses its triangle, so its distance is a lower bound for the triangle's
            // and the costlier measurement can be left out. Among equally near triangles the first
            // one found is kept.
            if (SquaredBoxDistance(points[i], low, high) >= distance[i])
                continue;
            const float d = (ClosestPointOnTriangle(points[i], a, b, c) - points[i]).SquaredLength();
            if (d < distance[i])
                distance[i] = d, nearest[i] = t;
        }
    }
    return nearest;
}

} // namespace

int FaceLandmarksOutward(CMeshBlend::CMeshData& specimen)
{
    const CMesh& mesh = specimen.GetMesh();
    CLandmarkData& landmarks = specimen.GetLandmarks();
    if (specimen.GetOrientation().turned == 0)
        return 0;
    // Missing points leave gaps in the numbering: with points 0 and 2 present, present holds 0 and
    // 2 while positions has the entries 0 and 1.
    std::vector<int> present;
    std::vector<Toolbox::CPoint<float>> positions;
    for (int p = 0; p < landmarks.GetNumberOfPoints(); ++p)
        if (!landmarks.GetPoint(p).missing)
        {
            present.push_back(p);
            positions.push_back(landmarks.GetPoint(p).position);
        }
    const std::vector<int> nearest = NearestTriangles(mesh, positions);
    int turned = 0;
    for (std::size_t k = 0; k < present.size(); ++k)
    {
        if (nearest[k] < 0)
            continue;
        const TRI& tri = mesh.GetTriangle(nearest[k]);
        const Toolbox::CPoint<float>& a = mesh.GetVertex(tri.GetVertex(0));
        // The order of the triangle's vertices sets the direction of this vector. It is not
        // normalized, as only the sign of its product with the normal is used.
        const Toolbox::CVector<float> face =
            Toolbox::CrossProduct(mesh.GetVertex(tri.GetVertex(1)) - a, mesh.GetVertex(tri.GetVertex(2)) - a);
        CLandmarkPoint point = landmarks.GetPoint(present[k]);
        // A product of zero, as from a triangle without area or a normal lying in its plane, shows
        // no side, so the normal stays.
        if (point.normal.Dot(face) >= 0)
            continue;
        point.normal = point.normal * -1.0f;
        landmarks.SetPointRecord(present[k], point);
        ++turned;
    }
    return turned;
}
