#pragma once

#include "fields/cpt/BRep2.h"
#include "fields/cpt/ConvexScan.h"
#include "fields/cpt/MultiArray.h"
#include "fields/cpt/RegularGrid.h"

#include <ostream>
#include <string>
#include <vector>

namespace cpt2d
{

using DistanceArray = ads::MultiArray<2, double>;
using ClosestPointArray = ads::MultiArray<2, ads::FixedArray<2, double>>;
using ClosestEdgeArray = ads::MultiArray<2, int>;

// The 2-D closest point transform of a curve into dense arrays. Calling order: CptSetParameters2D,
// CptSetGrid2D, CptSetBRep2D, CptPrintInfo2D, CptCompute2D. Distances are written only where strictly below
// the maximum distance; elsewhere they stay the largest double. Texts go to the log (none by default).
class ClosestPointTransform2D
{
public:
    ClosestPointTransform2D();
    ClosestPointTransform2D(const ClosestPointTransform2D&) = delete;
    ClosestPointTransform2D& operator=(const ClosestPointTransform2D&) = delete;

    void setLog(std::ostream* log);

    // Clipping and decimation values are stored and reported only.
    void CptSetParameters2D(double maximumDistance, int localClipping, int globalClipping, int decimation);
    // domain: xmin, ymin, xmax, ymax. The arrays are referenced and must outlive the compute; the closest
    // point and closest edge arrays are optional (empty).
    void CptSetGrid2D(const double domain[4], DistanceArray& distance, ClosestPointArray& closestPoint,
                      ClosestEdgeArray& closestEdge);
    // False, with the message in error(), for an edge naming a missing point.
    bool CptSetBRep2D(const double* points, int pointCount, const int* edges, int edgeCount);
    void CptPrintInfo2D(std::ostream& out) const;
    // Resets the arrays, scans the vertex and edge polygons and answers the number of grid points visited.
    // In unsigned mode the open ends of the curve are scanned too, so that points beyond them get their
    // distance to the end point.
    int CptCompute2D(int unsignedFlag);

    const BRep& brep() const { return m_brep; }
    const std::string& error() const { return m_brep.error(); }

private:
    template <typename Element> int scanPolygon(const Element& element, bool unsignedMode);
    void printStatistics(std::ostream& out, double bound) const;

    std::ostream m_null{nullptr};
    std::ostream* m_log;
    double m_maximumDistance = 0;
    int m_localClipping = 0;
    int m_globalClipping = 0;
    int m_decimation = 0;
    double m_domain[4] = {0, 0, 0, 0};
    geom::RegularGrid<2, double> m_lattice;
    DistanceArray* m_distance = nullptr;
    ClosestPointArray* m_closestPoint = nullptr;
    ClosestEdgeArray* m_closestEdge = nullptr;
    BRep m_brep;
    Polygon m_polygon;
    std::vector<Point> m_indexPolygon;
    cpt::ConvexScanT<double> m_scan;
    bool m_parametersSet = false;
    bool m_gridSet = false;
    bool m_brepSet = false;
    bool m_computed = false;
};

} // namespace cpt2d
