#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CRay.h"
#include "toolbox/CVector.h"

#include <cmath>

// Where the whole line of a ray (in front of and behind its origin) meets the triangle a, b, c.
// The test is watertight: the corners are moved into a frame whose third axis is the line (origin at the
// ray's origin, the other two axes sheared along the direction), where the line is the point (0, 0), and the
// side of each edge is decided by the sign of a 2-D cross product of the two sheared corners. Each corner's
// sheared position depends on the corner and the line alone, and the products of single-precision values are
// exact in double precision, so two triangles that share an edge always see the line on opposite sides of it,
// or both exactly on it. A line through a shared edge or vertex therefore meets every triangle there (bounds
// included) and never falls between them; u, v and 1 - u - v lie in [0, 1].
// In:  ray - direction not zero; a, b, c - the corners in the triangle's order (either winding).
// Out: point - the hit x = origin + t direction; u, v - weights of b and c; t - line parameter, any sign.
//      All unchanged on failure.
// Returns false when the line misses, is parallel to the triangle's plane or lies in it, the triangle is
// degenerate, or a value is not finite.
// Inline: it runs for every candidate triangle of every ray cast (picking, projection).
inline bool IntersectLineTriangle(const Toolbox::CRay<float>& ray, const Toolbox::CPoint<float>& a,
                                  const Toolbox::CPoint<float>& b, const Toolbox::CPoint<float>& c,
                                  Toolbox::CPoint<float>& point, float& u, float& v, float& t)
{
    const Toolbox::CVector<float>& d = ray.direction;
    // The line's axis is the direction's largest component; the other two follow it cyclically.
    const float ax = std::abs(d.x), ay = std::abs(d.y), az = std::abs(d.z);
    const int kz = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
    const int kx = kz == 2 ? 0 : kz + 1;
    const int ky = kx == 2 ? 0 : kx + 1;
    const float dx = d[kx], dy = d[ky], dz = d[kz];
    // Sheared corner positions scaled by dz (no division): p'' = dz p[k] - d[k] p[kz] for k = kx, ky.
    const auto shear = [&](const Toolbox::CPoint<float>& p, double& x, double& y, float& z)
    {
        const float px = p[kx] - ray.origin[kx], py = p[ky] - ray.origin[ky];
        z = p[kz] - ray.origin[kz];
        const float sx = dz * px - dx * z;
        const float sy = dz * py - dy * z;
        x = sx;
        y = sy;
    };
    double axs, ays, bxs, bys, cxs, cys;
    float azs, bzs, czs;
    shear(a, axs, ays, azs);
    shear(b, bxs, bys, bzs);
    shear(c, cxs, cys, czs);
    // Edge functions: products of floats are exact in double, so each sign is exact and a shared edge
    // gives its two triangles opposite values.
    const double edgeA = cxs * bys - cys * bxs; // edge b-c, the weight of a
    const double edgeB = axs * cys - ays * cxs; // edge c-a, the weight of b
    const double edgeC = bxs * ays - bys * axs; // edge a-b, the weight of c
    const bool inside = (edgeA >= 0 && edgeB >= 0 && edgeC >= 0) || (edgeA <= 0 && edgeB <= 0 && edgeC <= 0);
    if (!inside)
        return false;
    const double determinant = edgeA + edgeB + edgeC;
    if (determinant == 0)
        return false;
    const double lineT = (edgeA * azs + edgeB * bzs + edgeC * czs) / (static_cast<double>(dz) * determinant);
    if (!std::isfinite(lineT))
        return false;
    t = static_cast<float>(lineT);
    u = static_cast<float>(edgeB / determinant);
    v = static_cast<float>(edgeC / determinant);
    point = ray.PointAt(t);
    return true;
}
