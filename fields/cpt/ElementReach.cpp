/*
 * Turns each face, edge and vertex of the b-rep into a conservative span of z, so that layers it
 * cannot affect may be skipped. The constructor derives the margins from the lattice once. The
 * three queries then take the lowest and highest corner z and widen them through the same helper.
 * A span may be too wide but must not be too narrow, or grid points would lose values.
 */
#include "fields/cpt/ElementReach.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cpt
{

ElementReach::ElementReach(const BRep& brep, const geom::RegularGrid<3, float>& lattice,
                           float maximumDistance)
    : m_brep(brep), m_spacingZ(lattice.getSpacing()[2]), m_tolerance(lattice.getLengthEpsilon())
{
    m_reach = maximumDistance + m_spacingZ;
    // Far above the rounding of a location or an index coordinate of the lattice's span.
    const float span = std::fabs(lattice.getLower()[2]) + std::fabs(lattice.getUpper()[2]) + maximumDistance;
    m_slack = m_spacingZ + 64 * std::numeric_limits<float>::epsilon() * span;
}

ZSpan ElementReach::grown(float low, float high, float reach) const
{
    // Scales with the element's own z, since vertices may lie far outside the lattice span that
    // m_slack covers.
    const float rounding =
        64 * std::numeric_limits<float>::epsilon() * std::max(std::fabs(low), std::fabs(high));
    // With maximum distance 2 and spacing 0.5, z from 1 to 3 becomes slightly more than -2 to 6.
    const float by = reach + m_slack + rounding;
    return {low - by, high + by};
}

ZSpan ElementReach::face(int j) const
{
    const Point& a = m_brep.getVertex(m_brep.getFaceCorner(j, 0));
    const Point& b = m_brep.getVertex(m_brep.getFaceCorner(j, 1));
    const Point& c = m_brep.getVertex(m_brep.getFaceCorner(j, 2));
    // A corner of angle t moves out by tolerance / sin(t / 2) <= tolerance * pi * (longest side)^2 /
    // (twice the area).
    const float longestSquared =
        std::max({ads::dot(b - a, b - a), ads::dot(c - b, c - b), ads::dot(a - c, a - c)});
    const float twiceArea = ads::magnitude(ads::cross(b - a, c - a));
    const float corner = m_tolerance * 3.1416f * longestSquared / twiceArea;
    // Negated so that a NaN from coincident corners (0 / 0) also gives the infinite span, which
    // misses no layer.
    if (!(corner <= 0.25f * m_spacingZ))
        return {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    return grown(std::min({a[2], b[2], c[2]}), std::max({a[2], b[2], c[2]}), m_reach);
}

ZSpan ElementReach::edge(int k) const
{
    const auto& [s, t] = m_brep.getEdgeEnds(k);
    const float zs = m_brep.getVertex(s)[2], zt = m_brep.getVertex(t)[2];
    return grown(std::min(zs, zt), std::max(zs, zt), m_reach);
}

ZSpan ElementReach::vertex(int i) const
{
    const float z = m_brep.getVertex(i)[2];
    return grown(z, z, m_reach);
}

} // namespace cpt
