#pragma once

// Brute-force reference for the spatial-search tests: every triangle is tested against the line in double
// precision by an algorithm of its own (Moeller-Trumbore), so that it shares no code with the tree.

#include "MeshSearchTestMeshes.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/CRay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace MeshSearchTest
{

struct ReferenceHit
{
    int triangle = -1;
    double t = 0;
    // min(u, v, 1 - u - v): how far inside the triangle the line passes (negative outside).
    double minWeight = 0;
    std::array<double, 3> point{};
};

// Every triangle whose barycentric weights at the line's crossing are all >= -slack, in triangle order.
// Lines parallel to a triangle's plane (to rounding) do not meet it.
inline std::vector<ReferenceHit> ReferenceHits(const TriangleSoup& soup, const Toolbox::CRay<float>& ray,
                                               double slack)
{
    using V = std::array<double, 3>;
    auto sub = [](const V& a, const V& b) { return V{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    auto dot = [](const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    auto cross = [](const V& a, const V& b) {
        return V{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto of = [](const Toolbox::CPoint<float>& p) { return V{p.x, p.y, p.z}; };
    const V origin{ray.origin.x, ray.origin.y, ray.origin.z};
    const V direction{ray.direction.x, ray.direction.y, ray.direction.z};

    std::vector<ReferenceHit> hits;
    for (std::size_t i = 0; i < soup.triangles.size(); ++i)
    {
        const V a = of(soup.vertices[soup.triangles[i][0]]);
        const V e1 = sub(of(soup.vertices[soup.triangles[i][1]]), a);
        const V e2 = sub(of(soup.vertices[soup.triangles[i][2]]), a);
        const V p = cross(direction, e2);
        const double determinant = dot(e1, p);
        const double scale = std::sqrt(dot(e1, e1) * dot(e2, e2) * dot(direction, direction));
        if (std::abs(determinant) <= 1e-12 * scale)
            continue;
        const V s = sub(origin, a);
        const double u = dot(s, p) / determinant;
        const V q = cross(s, e1);
        const double v = dot(direction, q) / determinant;
        const double minWeight = std::min({u, v, 1.0 - u - v});
        if (minWeight < -slack)
            continue;
        ReferenceHit hit;
        hit.triangle = static_cast<int>(i);
        hit.t = dot(e2, q) / determinant;
        hit.minWeight = minWeight;
        for (int k = 0; k < 3; ++k)
            hit.point[k] = origin[k] + hit.t * direction[k];
        hits.push_back(hit);
    }
    return hits;
}

// The hit with the smallest |t| among those passing at least minWeight inside; null when there is none.
inline const ReferenceHit* NearestReferenceHit(const std::vector<ReferenceHit>& hits, double minWeight)
{
    const ReferenceHit* nearest = nullptr;
    for (const ReferenceHit& hit : hits)
    {
        if (hit.minWeight >= minWeight && (nearest == nullptr || std::abs(hit.t) < std::abs(nearest->t)))
            nearest = &hit;
    }
    return nearest;
}

// The projection of the program's 3-D views: a 45-degree perspective (near 0.1, far 1000) followed by a
// translation of -distance along z, so that element 15 is the camera distance.
inline CMatrix4x4 ViewProjection(double aspect, double distance)
{
    const double nearPlane = 0.1;
    const double farPlane = 1000.0;
    const double f = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
    CMatrix4x4 perspective;
    perspective.At(0, 0) = f / aspect;
    perspective.At(1, 1) = f;
    perspective.At(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    perspective.At(2, 3) = 2.0 * farPlane * nearPlane / (nearPlane - farPlane);
    perspective.At(3, 2) = -1.0;
    perspective.At(3, 3) = 0.0;
    CMatrix4x4 translation;
    translation.At(2, 3) = -distance;
    CMatrix4x4 projection;
    CMatrix4x4::Multiply(perspective, translation, projection);
    return projection;
}

} // namespace MeshSearchTest
