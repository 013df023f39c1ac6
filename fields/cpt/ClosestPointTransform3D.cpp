/*
 * Turns the faces, interior edges and vertices of the b-rep into polyhedra and scan-converts them,
 * so that the grid points inside each one are offered to the grid with that element. The b-rep is
 * built from the stored domain and maximum distance, so both have to be set before it. The passes
 * share one polyhedron, which each element rebuilds just before its scan. Elements on an open
 * border are collected in the caller's lists instead, and a second call scans those lists on top
 * of the grids as they then stand.
 */
#include "fields/cpt/ClosestPointTransform3D.h"

#include "fields/cpt/PassProgress.h"
#include "toolbox/CProgressPoll.h"

#include <algorithm>
#include <new>

namespace cpt
{

ClosestPointTransform3D::ClosestPointTransform3D() : m_log(&m_null)
{
}

void ClosestPointTransform3D::setLog(std::ostream* log)
{
    // A stream without a buffer stands in for null, so the passes can write to *m_log without
    // testing it.
    m_log = log ? log : &m_null;
}

void ClosestPointTransform3D::CptSetParameters3D(float maximumDistance)
{
    m_maximumDistance = maximumDistance;
    m_parametersSet = true;
}

void ClosestPointTransform3D::CptSetGrid3D(const float domain[6], FloatGrid& distance,
                                           FloatGrid& secondDistance, FloatGrid& separation, BoolGrid& valid,
                                           PointGrid& gradient, PointGrid& closestPoint, IntGrid& closestFace)
{
    // Kept as a copy because CptSetBRep3D and the state report read it later.
    std::copy(domain, domain + 6, m_domain);
    const geom::RegularGrid<3, float> lattice(
        {{distance.GetSizeX(), distance.GetSizeY(), distance.GetSizeZ()}},
        {{domain[0], domain[1], domain[2]}}, {{domain[3], domain[4], domain[5]}});
    m_grid = Grid(lattice, distance, secondDistance, separation, valid, gradient, closestPoint, closestFace);
    m_gridSet = true;
}

bool ClosestPointTransform3D::CptSetBRep3D(const float* vertices, int vertexCount, const int* triangles,
                                           int triangleCount)
{
    m_brepSet = true;
    // Drops a b-rep handed over by CptUseBRep3D; otherwise brep() would go on answering that one
    // instead of the one built here.
    m_shared = nullptr;
    // Takes the domain and distance as they are stored now; changing either later does not reach
    // this b-rep until it is built again.
    return m_brep.make(vertices, vertexCount, triangles, triangleCount,
                       {{m_domain[0], m_domain[1], m_domain[2]}}, {{m_domain[3], m_domain[4], m_domain[5]}},
                       m_maximumDistance);
}

void ClosestPointTransform3D::CptPrintInfo3D(std::ostream& out) const
{
    if (m_parametersSet)
        out << "The parameters have been initialized" << std::endl
            << "The distance transform will be computed up to " << m_maximumDistance << std::endl;
    else
        out << "The parameters have not been initialized" << std::endl;
    if (m_gridSet)
    {
        out << "The grid has been initialized." << std::endl
            << "The Cartesian domain is " << m_domain[0] << " " << m_domain[1] << " " << m_domain[2] << " "
            << m_domain[3] << " " << m_domain[4] << " " << m_domain[5] << std::endl;
        m_grid.printInformation(out);
    }
    else
        out << "The grid has not been initialized." << std::endl;
    if (m_brepSet)
    {
        out << "The b-rep has been initialized." << std::endl;
        // Goes through brep(), so a shared b-rep is reported when one is in use.
        brep().printInformation(out);
    }
    else
        out << "The b-rep has not been initialized." << std::endl;
    out << (m_computed ? "The closest point transform has been computed."
                       : "The closest point transform has not been computed.")
        << std::endl;
}

bool ClosestPointTransform3D::CptCompute3D(int unsignedFlag, std::vector<Edge>& boundaryEdges,
                                           std::vector<int>& boundaryVertices)
{
    // Having no grid counts as success, but m_computed is left as it was.
    if (!m_grid.isSet())
        return true;
    if (!m_grid.reset())
        throw std::bad_alloc();
    // 1 and 257 both give mode 1, while 256 has a zero low byte and gives mode 0.
    const int mode = (unsignedFlag & 0xff) ? 1 : 0;
    // Must precede the passes, because reaches() compares each element with the z span found here.
    findLayerSpan();
    const ElementReach reach(brep(), m_grid.lattice(), m_maximumDistance);
    // The chain ends at the first pass that is stopped: later passes do not start, and this call
    // does not set m_computed.
    if (!scanFaces(mode, reach) || !scanEdges(mode, reach, boundaryEdges) ||
        !scanVertices(mode, reach, boundaryVertices))
        return false;
    m_computed = true;
    return true;
}

bool ClosestPointTransform3D::goOn()
{
    // Relaxed order is enough because only the flag's own value matters here. A raised flag
    // answers at once, without asking the poll.
    return !(m_stop && m_stop->load(std::memory_order_relaxed)) && CProgressPoll::GoOn(m_poll);
}

void ClosestPointTransform3D::findLayerSpan()
{
    const geom::RegularGrid<3, float>& lattice = m_grid.lattice();
    // The default layers run from 0 to the largest int; on a lattice of 50 layers they become 0
    // and 49.
    const int first = std::max(m_zFirst, 0), last = std::min(m_zLast, lattice.getExtents()[2] - 1);
    m_zFrom = lattice.location({{0, 0, first}})[2];
    m_zTo = lattice.location({{0, 0, last}})[2];
}

bool ClosestPointTransform3D::scanFaces(int mode, const ElementReach& reach)
{
    const int count = brep().getFaceCount();
    PassProgress progress(*m_log, "\tCalculating cpt for faces... ", count, "\t\t");
    for (int j = 0; j < count; ++j)
    {
        if (reaches(reach.face(j)))
        {
            const Face face = brep().makeFace(j);
            face.buildPolyhedron(m_polyhedron, m_maximumDistance, m_grid.lattice());
            scanInto(face, mode);
        }
        // Stepping and asking also happen for faces that were passed over, so a stop is noticed
        // even where no face meets the layers.
        progress.step(j);
        if (!goOn())
            return false;
    }
    progress.finish();
    return true;
}

bool ClosestPointTransform3D::scanEdges(int mode, const ElementReach& reach, std::vector<Edge>& boundaryEdges)
{
    const int count = brep().getEdgeCount();
    PassProgress progress(*m_log, "\n\tCalculating cpt for edges... ", count, "\t\t");
    Edge first, second;
    for (int k = 0; k < count; ++k)
    {
        // An edge out of reach gets zero records and so falls through both branches below.
        const int records = reaches(reach.edge(k)) ? brep().makeEdge(k, first, second) : 0;
        if (records == 2)
        {
            // Open edges are not scanned here in either mode; they wait in the list for
            // CptBoundaryUnsigned3D.
            boundaryEdges.push_back(first);
            boundaryEdges.push_back(second);
        }
        else if (records == 1 && first.sign() != 0)
        {
            first.buildPolyhedron(m_polyhedron, m_maximumDistance, m_grid.lattice());
            scanInto(first, mode);
        }
        progress.step(k);
        if (!goOn())
            return false;
    }
    progress.finish();
    return true;
}

bool ClosestPointTransform3D::scanVertices(int mode, const ElementReach& reach,
                                           std::vector<int>& boundaryVertices)
{
    const int count = brep().getVertexCount();
    PassProgress progress(*m_log, "\n\tCalculating cpt for vertices... ", count, "\t");
    Vertex vertex;
    std::vector<Point> scratch;
    for (int i = 0; i < count; ++i)
    {
        if (reaches(reach.vertex(i)))
        {
            // A vertex for which makeVertex answers false is listed by its index and left
            // unscanned.
            if (brep().makeVertex(i, vertex, scratch))
                scanVertex(vertex, mode);
            else
                boundaryVertices.push_back(i);
        }
        progress.step(i);
        if (!goOn())
            return false;
    }
    progress.finish();
    return true;
}

// A vertex that is neither all above nor all below gets both regions. Each is scanned before the
// next is built, since both use m_polyhedron.
void ClosestPointTransform3D::scanVertex(Vertex& vertex, int mode)
{
    if (!vertex.isAllAbove())
    {
        vertex.buildConvexPolyhedron(m_polyhedron, m_maximumDistance, m_grid.lattice());
        scanInto(vertex, mode);
    }
    if (!vertex.isAllBelow())
    {
        vertex.buildConcavePolyhedron(m_polyhedron, m_maximumDistance, m_grid.lattice());
        scanInto(vertex, mode);
    }
}

// Belongs after CptCompute3D, whose reset would wipe what is written here. The layer limits still
// hold because scanInto hands them to the scan, but the reach is not tested again.
bool ClosestPointTransform3D::CptBoundaryUnsigned3D(const std::vector<Edge>& boundaryEdges,
                                                    const std::vector<int>& boundaryVertices)
{
    if (!m_grid.isSet())
        return true;
    *m_log << "\n\n\tBoundary actions: "
           << "Computing unsigned distances... "
           << "\n";
    const int edgeCount = static_cast<int>(boundaryEdges.size());
    PassProgress edges(*m_log, "\tDealing with boundary edges... ", edgeCount, "\t\t");
    for (int k = 0; k < edgeCount; ++k)
    {
        const Edge& edge = boundaryEdges[k];
        // A flat edge would only produce an empty polyhedron.
        if (edge.sign() != 0)
        {
            edge.buildPolyhedron(m_polyhedron, m_maximumDistance, m_grid.lattice());
            // The mode is fixed at 1 here, whatever flag the compute call was given.
            scanInto(edge, 1);
        }
        edges.step(k);
        if (!goOn())
            return false;
    }
    edges.finish();
    const int vertexCount = static_cast<int>(boundaryVertices.size());
    PassProgress vertices(*m_log, "\n\tDealing with boundary vertices... ", vertexCount, "\t", "  ");
    for (int k = 0; k < vertexCount; ++k)
    {
        // Made from the position alone, so the region is a cube around the point and not a pyramid
        // bounded by neighbouring faces.
        const Vertex vertex(brep().getVertex(boundaryVertices[k]));
        vertex.buildCube(m_polyhedron, m_maximumDistance, m_grid.lattice());
        scanInto(vertex, 1);
        vertices.step(k);
        if (!goOn())
            return false;
    }
    vertices.finish();
    return true;
}

} // namespace cpt
