#pragma once

#include "fields/cpt/BRep.h"
#include "fields/cpt/ElementReach.h"
#include "fields/cpt/Grid.h"
#include "fields/cpt/PolyhedronScan.h"

#include <atomic>
#include <limits>
#include <ostream>
#include <vector>

class CProgressPoll;

namespace cpt
{

// The 3-D closest point transform of a triangle surface into sparse grids. One object holds what the
// setters store (so several transforms may run on different threads at once); the calling order is
// CptSetParameters3D, CptSetGrid3D, CptSetBRep3D, CptPrintInfo3D, CptCompute3D and, for unsigned distances,
// CptBoundaryUnsigned3D. Progress texts go to the log stream (none by default). Allocation failures
// propagate as std::bad_alloc.
class ClosestPointTransform3D
{
public:
    ClosestPointTransform3D();
    ClosestPointTransform3D(const ClosestPointTransform3D&) = delete;
    ClosestPointTransform3D& operator=(const ClosestPointTransform3D&) = delete;

    // Where the passes report their progress; null for nowhere. The stream must outlive the calls.
    void setLog(std::ostream* log);
    // Asked after every element scanned whether to go on; null for always. It must outlive the calls.
    void setPoll(CProgressPoll* poll) { m_poll = poll; }
    // Also asked after every element: a true flag stops the passes as a stop answer of the poll does. Null
    // (the default) for none. It must outlive the calls.
    void setStop(const std::atomic<bool>* stop) { m_stop = stop; }
    // Limits the passes to the lattice layers first..last (z index): only their grid points are written, each
    // as the whole transform writes it, and an element whose reach (ElementReach) misses the layers is
    // passed over without building its region. Default: every layer.
    void setLayers(int first, int last) { m_zFirst = first, m_zLast = last; }

    // Nothing beyond the maximum distance is computed.
    void CptSetParameters3D(float maximumDistance);
    // domain: lower x, y, z, upper x, y, z. The grids are referenced, not copied: they must stay alive and
    // keep their sizes through the following calls. The lattice's extents are the distance grid's size.
    void CptSetGrid3D(const float domain[6], FloatGrid& distance, FloatGrid& secondDistance,
                      FloatGrid& separation, BoolGrid& valid, PointGrid& gradient, PointGrid& closestPoint,
                      IntGrid& closestFace);
    // Builds the b-rep from vertexCount float triples and triangleCount int triples with the stored domain
    // and maximum distance. False, with the message in error(), for a triangle naming a missing vertex.
    bool CptSetBRep3D(const float* vertices, int vertexCount, const int* triangles, int triangleCount);
    // Makes the passes read the given b-rep (built with the same domain and maximum distance) in place of
    // one of their own, so that several transforms over parts of a lattice share it. It must outlive the
    // calls and stay unchanged.
    void CptUseBRep3D(const BRep& brep)
    {
        m_shared = &brep;
        m_brepSet = true;
    }
    // The state report.
    void CptPrintInfo3D(std::ostream& out) const;
    // Resets the grids and scans faces, interior edges and vertices; open boundary edges (two records each)
    // and boundary vertices whose reach meets the layers are appended to the lists. Unsigned flag: only its
    // low byte counts. False when the poll asked to stop (the grids then hold part of the transform).
    bool CptCompute3D(int unsignedFlag, std::vector<Edge>& boundaryEdges, std::vector<int>& boundaryVertices);
    // Gives the grid points around the listed boundary elements unsigned distances where they are strictly
    // nearer than what is stored. False when the poll asked to stop.
    bool CptBoundaryUnsigned3D(const std::vector<Edge>& boundaryEdges,
                               const std::vector<int>& boundaryVertices);

    const BRep& brep() const { return m_shared ? *m_shared : m_brep; }
    const std::string& error() const { return brep().error(); }

private:
    template <typename Element> void scanInto(const Element& element, int mode)
    {
        const auto& extents = m_grid.lattice().getExtents();
        m_scan.scan(m_polyhedron, extents[0], extents[1], extents[2], m_zFirst, m_zLast,
                    [&](int i, int j, int k) { m_grid.update(i, j, k, element, m_maximumDistance, mode); });
    }
    bool goOn();
    // Whether an element of the given reach can give a grid point of the layers a value.
    bool reaches(const ZSpan& span) const { return !span.misses(m_zFrom, m_zTo); }
    void findLayerSpan();
    bool scanFaces(int mode, const ElementReach& reach);
    bool scanEdges(int mode, const ElementReach& reach, std::vector<Edge>& boundaryEdges);
    bool scanVertices(int mode, const ElementReach& reach, std::vector<int>& boundaryVertices);
    // The pyramids of a vertex's convex and concave sides (those it has).
    void scanVertex(Vertex& vertex, int mode);

    std::ostream m_null{nullptr};
    std::ostream* m_log;
    CProgressPoll* m_poll = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
    int m_zFirst = 0;
    int m_zLast = std::numeric_limits<int>::max();
    // The Cartesian z of the first and the last layer written, as the lattice places their grid points.
    float m_zFrom = 0;
    float m_zTo = 0;
    float m_maximumDistance = 0;
    float m_domain[6] = {0, 0, 0, 0, 0, 0};
    Grid m_grid;
    BRep m_brep;
    const BRep* m_shared = nullptr;
    Polyhedron m_polyhedron;
    PolyhedronScan m_scan;
    bool m_parametersSet = false;
    bool m_gridSet = false;
    bool m_brepSet = false;
    bool m_computed = false;
};

} // namespace cpt
