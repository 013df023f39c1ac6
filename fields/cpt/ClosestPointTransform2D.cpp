/*
 * Fills a lattice with the distance to a curve and, when wanted, the closest point and edge,
 * visiting only lattice points near each element. The setters have an order: parameters and grid
 * come before the b-rep, because CptSetBRep2D drops edges by the domain and maximum distance held
 * at that moment. CptCompute2D then has each vertex and edge build a polygon around the points it
 * may be closest to, and scanPolygon keeps the smallest magnitude seen at each lattice point. The
 * caller's arrays are written in place.
 */
#include "fields/cpt/ClosestPointTransform2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cpt2d
{

namespace
{
// Marks a lattice point that no element has reached; being the largest double, it loses to any
// distance within the limit.
constexpr double kFar = std::numeric_limits<double>::max();
}

ClosestPointTransform2D::ClosestPointTransform2D() : m_log(&m_null)
{
}

void ClosestPointTransform2D::setLog(std::ostream* log)
{
    // A null log falls back to the object's own m_null, so m_log can be dereferenced without a
    // test.
    m_log = log ? log : &m_null;
}

void ClosestPointTransform2D::CptSetParameters2D(double maximumDistance, int localClipping,
                                                 int globalClipping, int decimation)
{
    m_maximumDistance = maximumDistance;
    m_localClipping = localClipping;
    m_globalClipping = globalClipping;
    m_decimation = decimation;
    m_parametersSet = true;
}

void ClosestPointTransform2D::CptSetGrid2D(const double domain[4], DistanceArray& distance,
                                           ClosestPointArray& closestPoint, ClosestEdgeArray& closestEdge)
{
    // The domain is lower x, lower y, upper x, upper y.
    std::copy(domain, domain + 4, m_domain);
    m_lattice = geom::RegularGrid<2, double>({{distance.extent(0), distance.extent(1)}},
                                             {{domain[0], domain[1]}}, {{domain[2], domain[3]}});
    // Only the addresses are kept, so the arrays must outlive the computing and printing. An empty
    // closestPoint or closestEdge means that result is not wanted; a filled one is indexed with
    // the same i and j as distance and needs its extents.
    m_distance = &distance;
    m_closestPoint = &closestPoint;
    m_closestEdge = &closestEdge;
    m_gridSet = true;
}

bool ClosestPointTransform2D::CptSetBRep2D(const double* points, int pointCount, const int* edges,
                                           int edgeCount)
{
    m_brepSet = true;
    return m_brep.make(points, pointCount, edges, edgeCount, {{m_domain[0], m_domain[1]}},
                       {{m_domain[2], m_domain[3]}}, m_maximumDistance);
}

// Element needs closestPoint and index. The polygon is taken from m_polygon, which the caller must
// have built for this same element just before. Returns the lattice points visited, not those
// changed, so a point inside two polygons counts twice over the whole run.
template <typename Element>
int ClosestPointTransform2D::scanPolygon(const Element& element, bool unsignedMode)
{
    if (m_polygon.empty())
        return 0;
    m_indexPolygon.clear();
    for (const Point& p : m_polygon)
    {
        m_indexPolygon.push_back(m_lattice.toIndex(p));
        // One non-finite corner drops the whole polygon, since the scan needs real bounds to turn
        // into lattice indices.
        if (!std::isfinite(m_indexPolygon.back()[0]) || !std::isfinite(m_indexPolygon.back()[1]))
            return 0;
    }
    int visited = 0;
    const double limit = m_maximumDistance;
    m_scan.scan(m_indexPolygon, m_distance->extent(0), m_distance->extent(1),
                [&](int i, int j)
                {
                    ++visited;
                    Point c;
                    const double d = element.closestPoint(c, m_lattice.location({{i, j}}));
                    double& stored = (*m_distance)(i, j);
                    // Magnitudes are compared because stored may be negative: over -0.5, a new 0.3
                    // wins, while 0.5 ties and leaves the earlier value. The negated tests also
                    // turn away a NaN distance, and a distance equal to the limit is not stored.
                    if (!(std::fabs(d) < limit) || !(std::fabs(stored) > std::fabs(d)))
                        return;
                    stored = unsignedMode ? std::fabs(d) : d;
                    if (!m_closestPoint->empty())
                        (*m_closestPoint)(i, j) = c;
                    if (!m_closestEdge->empty())
                        (*m_closestEdge)(i, j) = element.index();
                });
    return visited;
}

int ClosestPointTransform2D::CptCompute2D(int unsignedFlag)
{
    if (!m_distance)
        return 0;
    // Only the low byte of the flag counts: 1 asks for unsigned distances, 256 for signed ones.
    const bool unsignedMode = (unsignedFlag & 0xff) != 0;
    m_distance->fill(kFar);
    if (!m_closestPoint->empty())
        m_closestPoint->fill({{kFar, kFar}});
    if (!m_closestEdge->empty())
        m_closestEdge->fill(-1);
    int visited = 0;
    Vertex a, b;
    // Vertices go before edges, so where both are equally near, the vertex's result stays.
    for (int i = 0; i < m_brep.getVertexCount(); ++i)
    {
        const int records = m_brep.makeVertexRecords(i, a, b, *m_log);
        // Around an open end the curve has no inside or outside to give a sign, so its two records
        // are scanned only for unsigned distances. In signed mode, points that no other element
        // reaches there keep kFar.
        if (records == 1 || (records == 2 && unsignedMode))
        {
            a.buildPolygon(m_polygon, m_maximumDistance);
            visited += scanPolygon(a, unsignedMode);
        }
        if (records == 2 && unsignedMode)
        {
            b.buildPolygon(m_polygon, m_maximumDistance);
            visited += scanPolygon(b, unsignedMode);
        }
    }
    for (int k = 0; k < m_brep.getEdgeCount(); ++k)
    {
        const Edge edge = m_brep.makeEdge(k);
        edge.buildPolygon(m_polygon, m_maximumDistance);
        visited += scanPolygon(edge, unsignedMode);
    }
    m_computed = true;
    return visited;
}

// Needs the grid to be set; CptPrintInfo2D ensures it by calling only once m_computed is true,
// which CptCompute2D sets after its own test of m_distance.
void ClosestPointTransform2D::printStatistics(std::ostream& out, double bound) const
{
    const std::vector<double>& values = m_distance->data();
    std::size_t known = 0;
    double low = values.empty() ? 0 : values.front(), high = low;
    for (double d : values)
    {
        if (!(std::fabs(d) < bound))
            continue;
        // The first known value replaces the starting one, which may be kFar: for kFar, 0.5, -0.2
        // and bound 1, low goes to 0.5 and then -0.2, and high stays 0.5. With nothing known, both
        // print the array's first value.
        low = known == 0 ? d : std::min(low, d);
        high = known == 0 ? d : std::max(high, d);
        ++known;
    }
    out << known << " distances are known." << std::endl;
    out << "The minimum known distance is " << low << "." << std::endl;
    out << "The maximum known distance is " << high << "." << std::endl;
    if (!m_closestPoint->empty())
        out << std::count_if(m_closestPoint->data().begin(), m_closestPoint->data().end(),
                             [](const ads::FixedArray<2, double>& c) { return c[0] != kFar || c[1] != kFar; })
            << " closest points are known." << std::endl;
    else
        out << "The closest point is not being computed." << std::endl;
    if (!m_closestEdge->empty())
        out << std::count_if(m_closestEdge->data().begin(), m_closestEdge->data().end(),
                             [](int e) { return e != -1; })
            << " closest edges are known." << std::endl;
    else
        out << "The closest edge is not being computed." << std::endl;
}

void ClosestPointTransform2D::CptPrintInfo2D(std::ostream& out) const
{
    if (m_parametersSet)
        out << "The parameters have been initialized" << std::endl
            << "The distance transform will be computed up to " << m_maximumDistance << std::endl;
    else
        out << "The parameters have not been initialized" << std::endl;
    // The extents and the two empty tests go through the array pointers, which are there only once
    // the grid is set.
    if (m_gridSet)
    {
        out << "The grid has been initialized." << std::endl
            << "The Cartesian domain is " << m_domain[0] << " " << m_domain[1] << " " << m_domain[2] << " "
            << m_domain[3] << std::endl;
        out << "The grid extents are " << m_distance->extent(0) << " x " << m_distance->extent(1)
            << std::endl;
        out << (m_closestPoint->empty() ? "The closest point is not being computed."
                                        : "The closest point is being computed.")
            << std::endl;
        out << (m_closestEdge->empty() ? "The closest edge is not being computed."
                                       : "The closest edge is being computed.")
            << std::endl;
    }
    else
        out << "The grid has not been initialized." << std::endl;
    if (m_brepSet)
    {
        out << "The b-rep has been initialized." << std::endl;
        m_brep.printInformation(out);
    }
    else
        out << "The b-rep has not been initialized." << std::endl;
    if (m_computed)
    {
        out << "The closest point transform has been computed." << std::endl;
        printStatistics(out, m_maximumDistance);
    }
    else
        out << "The closest point transform has not been computed." << std::endl;
    out << "No local clipping performed on edge polygons.\n"
        << "No global clipping performed on characteristic polygons.\n";
}

} // namespace cpt2d
