/*
 * Turns a triangle mesh into sparse grids of distances, closest points, separations, sides and
 * colours on a lattice over a box. Both public computations run through ComputeUnchecked, which
 * sizes and places the grids, derives the band width and then takes the 2-D or the 3-D path by the
 * node count along z. On the 3-D path the triangles are copied, oriented and capped when blending
 * asks for it, then transformed; the local grid of closest faces carries the result on to the
 * sides and the colours. Failures travel up as false with m_error set, while memory failures
 * travel as std::bad_alloc until Compute turns them into an error. A run that ends with false can
 * leave the grids partly filled.
 */
#include "fields/SparseDistanceField.h"

#include "fields/CapOpenRims.h"
#include "fields/SideGrid.h"
#include "fields/GridConversions.h"
#include "fields/RunInParts.h"
#include "fields/cpt/ClosestPointTransform2D.h"
#include "fields/cpt/ClosestPointTransform3D.h"
#include "fields/cpt/TransformInSlabs.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressPoll.h"
#include "toolbox/OrientTriangles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The colour of each triangle (corners: three per triangle, cap triangles included): the integer mean of
// its corners' colours per channel.
std::vector<CByteColor> FaceColors(const CMesh& mesh, const std::vector<int>& corners)
{
    // One colour per triangle of the list that was transformed, caps at its end, so a face index
    // from the closest-face grid indexes this vector directly.
    std::vector<CByteColor> colors(corners.size() / 3);
    const int vertexCount = mesh.GetVertexCount();
    for (std::size_t t = 0; t < colors.size(); ++t)
    {
        int sum[3] = {0, 0, 0};
        for (int corner = 0; corner < 3; ++corner)
        {
            const int v = corners[3 * t + corner];
            // Keeps GetVertexColor within the mesh's vertices. A skipped corner adds nothing to
            // the sums, and the divisor below stays 3.
            if (v < 0 || v >= vertexCount)
                continue;
            const std::uint8_t* c = mesh.GetVertexColor(v);
            for (int k = 0; k < 3; ++k)
                sum[k] += c[k];
        }
        // Three channels of at most 255 sum to at most 765, so the quotient fits a byte. Integer
        // division drops the remainder: 10, 20 and 31 sum to 61 and give 20.
        colors[t] = CByteColor{static_cast<std::uint8_t>(sum[0] / 3), static_cast<std::uint8_t>(sum[1] / 3),
                               static_cast<std::uint8_t>(sum[2] / 3)};
    }
    return colors;
}

// Allocates a grid at the given size keeping its corners.
template <typename Grid> void Reallocate(Grid& grid, int nx, int ny, int nz)
{
    // The corners are copied out before Allocate and set again after it, so the box survives
    // whatever Allocate does to them.
    float lower[3], upper[3];
    std::copy(grid.GetLower(), grid.GetLower() + 3, lower);
    std::copy(grid.GetUpper(), grid.GetUpper() + 3, upper);
    // Turning the false into an exception lets callers allocate several grids in a row without a
    // test after each; SetSize and Compute catch it.
    if (!grid.Allocate(nx, ny, nz))
        throw std::bad_alloc();
    grid.SetCorners(lower, upper);
}

} // namespace

SparseDistanceField::SparseDistanceField()
{
    // Gives every transform grid one node, so the getters have an allocated grid to return before
    // the first SetSize. m_size stays at zero until then.
    const float zero[3] = {0, 0, 0};
    m_distanceGrid.Allocate(1, 1, 1);
    m_separationGrid.Allocate(1, 1, 1);
    m_closestPointGrid.Allocate(1, 1, 1);
    m_colorGrid.Allocate(1, 1, 1);
    m_distanceGrid.SetCorners(zero, zero);
}

bool SparseDistanceField::SetSize(int nx, int ny, int nz)
{
    // The one place where a size is clamped: every grid and both variants of Compute use m_size.
    const int asked[3] = {nx, ny, nz};
    // A negative count becomes 0 without a notice; only a count above kMaxNodes produces one.
    for (int k = 0; k < 3; ++k)
        m_size[k] = std::clamp(asked[k], 0, kMaxNodes);
    // Cleared on each call, so the notice speaks of the latest size only.
    m_clampNotice.clear();
    if (std::max({nx, ny, nz}) > kMaxNodes)
        m_clampNotice = "The lattice of " + std::to_string(nx) + " x " + std::to_string(ny) + " x " +
                        std::to_string(nz) + " nodes is clamped to " + std::to_string(m_size[0]) + " x " +
                        std::to_string(m_size[1]) + " x " + std::to_string(m_size[2]) + " (at most " +
                        std::to_string(kMaxNodes) + " per axis): its nodes lie farther apart than asked.";
    try
    {
        // m_size already holds the new counts here. When memory runs out part way, some grids have
        // the new size and others the old one, and the caller gets false.
        Reallocate(m_distanceGrid, m_size[0], m_size[1], m_size[2]);
        m_distanceGrid.SetDefault(kFarDistance);
        Reallocate(m_separationGrid, m_size[0], m_size[1], m_size[2]);
        Reallocate(m_closestPointGrid, m_size[0], m_size[1], m_size[2]);
        Reallocate(m_colorGrid, m_size[0], m_size[1], m_size[2]);
        m_colorGrid.SetDefault(Color{127, 127, 127});
        // These two grids are freed rather than resized because only ComputeSideGrid fills them,
        // at the end of a 3-D run. After SetSize alone, or a 2-D run, they are empty, and so is
        // the blend geometry.
        m_sideGrid.Free();
        m_capGrid.Free();
        m_blendGeometry = BlendGeometry();
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    SetBounds(m_bounds);
    return true;
}

void SparseDistanceField::SetBounds(const float box[6])
{
    std::copy(box, box + 6, m_bounds);
    // The box lists minimum and maximum axis by axis, while the grids take a lower and an upper
    // corner: 0, 4, 0, 2, 0, 1 becomes (0, 0, 0) and (4, 2, 1).
    const float lower[3] = {box[0], box[2], box[4]};
    const float upper[3] = {box[1], box[3], box[5]};
    m_distanceGrid.SetCorners(lower, upper);
    m_separationGrid.SetCorners(lower, upper);
    m_closestPointGrid.SetCorners(lower, upper);
    m_colorGrid.SetCorners(lower, upper);
}

bool SparseDistanceField::Compute(const CMesh& mesh, const float box[6], const int size[3],
                                  float maximumDistance, float wallHalfHeight)
{
    // Both are reset first, so GetError and RanOutOfMemory describe this run and not an earlier
    // one.
    m_error.clear();
    m_outOfMemory = false;
    try
    {
        return ComputeUnchecked(mesh, box, size, maximumDistance, wallHalfHeight);
    }
    catch (const std::bad_alloc& failure)
    {
        m_outOfMemory = true;
        m_error =
            std::string("ERROR: SparseDistanceField: Couldn't allocate enough memory - ") + failure.what();
        return false;
    }
}

// Asks the poll whether to go on; says "Stopped." as the error when it answers no.
bool SparseDistanceField::Stopped()
{
    // True means stop. StopAnswered runs only after the poll said no, and its constant false is
    // negated to true, so the error text is written exactly when this returns true.
    return !CProgressPoll::GoOn(m_poll) && !StopAnswered();
}

// For places where a callee has already had the poll's no: it records the error without asking
// again, and its false can be returned directly.
bool SparseDistanceField::StopAnswered()
{
    m_error = "Stopped.";
    return false;
}

bool SparseDistanceField::ComputeUnchecked(const CMesh& mesh, const float box[6], const int size[3],
                                           float maximumDistance, float wallHalfHeight)
{
    // A stream without a buffer discards what is written to it, so the code below logs without
    // testing m_log each time.
    std::ostream null(nullptr);
    std::ostream& log = m_log ? *m_log : null;
    for (int k = 0; k < 3; ++k)
    {
        // Only an axis of more than one node needs an extent, so a one-layer lattice may have a
        // flat z range. The test is written as a negation so that NaN, which fails every
        // comparison, is refused along with zero, negative and infinite extents.
        const float extent = box[2 * k + 1] - box[2 * k];
        if (size[k] > 1 && !(extent > 0 && std::isfinite(extent)))
        {
            m_error = "The box of the distance field is empty or not finite.";
            return false;
        }
    }
    const Clock::time_point start = Clock::now();
    if (mesh.IsColored())
        log << "Preparing colors.\n" << std::flush;
    // SetSize reports lack of memory as false; throwing again here lets Compute set m_outOfMemory
    // and the message in one place.
    if (!SetSize(size[0], size[1], size[2]))
        throw std::bad_alloc();
    if (!m_clampNotice.empty())
        log << m_clampNotice << "\n" << std::flush;
    // Must follow SetSize, which puts the previous box back on the grids. The later Reallocate
    // calls keep the corners set here.
    SetBounds(box);
    Reallocate(m_separationGrid, m_size[0], m_size[1], m_size[2]);
    // Set once here; the reallocations further on do not set it again, so they count on the
    // default outliving Allocate. The far distance set in SetSize counts on the same.
    m_separationGrid.SetDefault(wallHalfHeight);
    const float ex = box[1] - box[0], ey = box[3] - box[2], ez = box[5] - box[4];
    // Without a positive maximum, the band is a tenth of the box diagonal: a box of 30 x 40 x 0
    // has the diagonal 50 and gives 5.
    m_maximumDistance = maximumDistance > 0 ? maximumDistance : 0.1 * std::sqrt(ex * ex + ey * ey + ez * ez);
    const int nx = m_size[0], ny = m_size[1], nz = m_size[2];
    // Node density of each axis relative to x. With 100 nodes over a length of 10 in x and 50 over
    // 10 in y, the y value is 5 / 10 = 0.5. A lattice of fewer than two layers takes 1 for z.
    m_proportions[0] = 1;
    m_proportions[1] = (ny / ey) / (nx / ex);
    m_proportions[2] = nz >= 2 ? (nz / ez) / (nx / ex) : 1;
    log << "Proportions: " << 1 << ", " << m_proportions[1] << ", " << m_proportions[2] << "\n";
    // The node spacing of each axis (0 for an axis of one node) widened by a thousandth.
    const float extents[3] = {ex, ey, ez};
    // The spacing divides by the gaps between nodes, one fewer than the nodes: 11 nodes over a
    // length of 10 lie 1 apart and give 1.001.
    for (int k = 0; k < 3; ++k)
        m_errorTolerances[k] = m_size[k] > 1 ? extents[k] / static_cast<float>(m_size[k] - 1) * 1.001f : 0.0f;
    log << "Error tolerances: " << m_errorTolerances[0] << ", " << m_errorTolerances[1];
    if (nz > 1)
        log << ", " << m_errorTolerances[2];
    log << "\n" << std::flush;
    log << "\n\n\n----- Beginning partition #" << 0 << ".\n\n\n" << std::flush;
    // A z count of 0 also takes the 2-D path, which then stores no distances.
    const bool done = nz < 2 ? Compute2D(mesh, log) : Compute3D(mesh, log);
    if (done)
        log << "Total time used for calculation: " << SecondsSince(start) << "\n" << std::flush;
    return done;
}

bool SparseDistanceField::Compute3D(const CMesh& mesh, std::ostream& log)
{
    log << "Running 3d code\n" << std::flush;
    const int vertexCount = mesh.GetVertexCount(), triangleCount = mesh.GetTriangleCount();
    // Orienting and capping rewrite the triangle list, so they work on flat copies and the
    // caller's mesh stays as it was.
    std::vector<float> vertices(static_cast<std::size_t>(vertexCount) * 3);
    for (int i = 0; i < vertexCount; ++i)
        for (int k = 0; k < 3; ++k)
            vertices[3 * i + k] = mesh.GetVertex(i)[k];
    std::vector<int> triangles(static_cast<std::size_t>(triangleCount) * 3);
    for (int t = 0; t < triangleCount; ++t)
        for (int k = 0; k < 3; ++k)
            triangles[3 * t + k] = mesh.GetTriangle(t).GetVertex(k);
    // For blending, inside and outside must not depend on which way a scan's triangles face: its parts are
    // turned to face outward first, and a scan with a part facing both ways whose outside no rule tells is
    // refused.
    // The poll is asked between the phases before the transform (a tenth of a second or more each at a
    // hundred thousand triangles on a busy core).
    m_orientation = CTriangleOrientation();
    const Clock::time_point orientStart = Clock::now();
    // The order matters: the poll is asked before and after orienting, and orienting runs only for
    // blending. Whichever operand ends the run has already written its own m_error, so a plain
    // false is enough.
    if (Stopped() || (m_capOpenRims && !OrientForBlending(vertices, triangles, log)) || Stopped())
        return false;
    std::vector<CapPlane> capPlanes;
    // The caps go to the end of the triangle list, so the mesh's own triangles keep their indices.
    // The transform below must therefore be given triangleCount + capCount, and capPlanes goes
    // with those last triangles.
    const int capCount = m_capOpenRims ? CapOpenRims(vertices, triangles, capPlanes) : 0;
    if (capCount > 0)
        log << "Capped the open rims with " << capCount << " triangles.\n";
    log << "Orienting and capping took " << SecondsSince(orientStart) << " seconds.\n";
    if (Stopped())
        return false;
    // The transform's lattice is the field's own: node (i, j, k) at lower + (i, j, k) * spacing.
    const float domain[6] = {m_bounds[0], m_bounds[2], m_bounds[4], m_bounds[1], m_bounds[3], m_bounds[5]};
    const int nx = m_size[0], ny = m_size[1], nz = m_size[2];
    log << "Allocating memory for the grid..." << std::flush;
    Reallocate(m_distanceGrid, nx, ny, nz);
    Reallocate(m_separationGrid, nx, ny, nz);
    cpt::FloatGrid secondDistance(kFarDistance);
    cpt::BoolGrid valid;
    cpt::PointGrid gradient;
    // A node that no triangle reaches reads -1, which the side and colour steps take as no face.
    cpt::IntGrid closestFace(-1);
    Reallocate(secondDistance, nx, ny, nz);
    Reallocate(valid, nx, ny, nz);
    Reallocate(closestFace, nx, ny, nz);
    Reallocate(m_closestPointGrid, nx, ny, nz);
    m_closestPointGrid.SetDefault({{0, 0, 0}});
    log << "done\n" << std::flush;

    // The slabs are limited by the grid's block count along z, so a thin lattice uses fewer
    // threads than were set. One slab or none goes to the single-thread path.
    const int slabs = std::min(m_threadCount, m_distanceGrid.GetBlocks(2));
    if (slabs > 1)
    {
        log << "Starting the closest point transform on " << slabs << " threads...\n" << std::flush;
        const Clock::time_point start = Clock::now();
        switch (cpt::TransformInSlabs(slabs, domain, static_cast<float>(m_maximumDistance), vertices.data(),
                                      vertexCount, triangles.data(), triangleCount + capCount, m_distanceGrid,
                                      secondDistance, m_separationGrid, valid, m_closestPointGrid, closestFace,
                                      m_poll, &log, m_error))
        {
        // TransformInSlabs was handed m_error for its message, so a failure only needs returning;
        // a stop gets its text from StopAnswered.
        case cpt::SlabsOutcome::kFailed:
            return false;
        case cpt::SlabsOutcome::kStopped:
            return StopAnswered();
        case cpt::SlabsOutcome::kDone:
            log << "Finished.\n"
                << "Closest point transform took " << SecondsSince(start) << " seconds.\n"
                << std::flush;
            break;
        }
    }
    else if (!TransformOnOneThread(vertices, vertexCount, triangles, triangleCount + capCount, domain, secondDistance, valid,
                                   closestFace, log))
        return false;
    // The side grid takes its lattice from this grid's corners, and a local grid has not had the
    // field's box yet.
    closestFace.SetCorners(m_distanceGrid.GetLower(), m_distanceGrid.GetUpper());
    // Must come before ComputeSideGrid, which writes the winding numbers into this same object;
    // assigning it afterwards would discard them. The lists are copied, not moved, because the
    // sides and the colours still read them.
    if (m_capOpenRims)
        m_blendGeometry = BlendGeometry{vertices, triangles, capCount, {}};
    const Clock::time_point sidesStart = Clock::now();
    if (!ComputeSideGrid(vertices, triangles, closestFace, m_closestPointGrid, m_sideGrid, m_poll, capPlanes,
                         &m_capGrid, m_threadCount, m_capOpenRims ? &m_blendGeometry.winding : nullptr))
        return StopAnswered(); // the side grid stops only when the poll says so
    log << "Sides took " << SecondsSince(sidesStart) << " seconds.\n";

    if (mesh.IsColored())
    {
        log << "Setting colors... " << std::flush;
        // Built from the oriented and capped list, the one closestFace indexes, and not from the
        // mesh's own triangles.
        const std::vector<Color> faceColors = FaceColors(mesh, triangles);
        Reallocate(m_colorGrid, nx, ny, nz);
        if (!MapSetCellsInParts(m_colorGrid, closestFace, m_threadCount, m_poll,
                                [&](int x, int y, int z, int face, SparseGridHash<Color>& out)
                                {
                                    // Nodes outside the band hold -1 and are left unwritten, so
                                    // the colour grid stays as sparse as the band.
                                    if (face >= 0 && face < static_cast<int>(faceColors.size()))
                                        out.GetRef(x, y, z) = faceColors[face];
                                }))
            return StopAnswered();
        log << "done.\n" << std::flush;
    }
    return true;
}

bool SparseDistanceField::TransformOnOneThread(const std::vector<float>& vertices, int vertexCount,
                                               const std::vector<int>& triangles, int triangleCount,
                                               const float domain[6], cpt::FloatGrid& secondDistance,
                                               cpt::BoolGrid& valid, cpt::IntGrid& closestFace, std::ostream& log)
{
    // Passed on without being allocated; nothing here reads it afterwards.
    cpt::PointGrid gradient;
    log << "Initializing the grid and the b-rep..." << std::flush;
    cpt::ClosestPointTransform3D transform;
    transform.setLog(&log);
    transform.CptSetParameters3D(static_cast<float>(m_maximumDistance));
    transform.CptSetGrid3D(domain, m_distanceGrid, secondDistance, m_separationGrid, valid, gradient,
                           m_closestPointGrid, closestFace);
    // A refused triangle list is reported in the transform's own words, before any distance is
    // computed.
    if (!transform.CptSetBRep3D(vertices.data(), vertexCount, triangles.data(), triangleCount))
    {
        m_error = transform.error();
        return false;
    }
    log << "done.\n";
    if (Stopped())
        return false;
    // From here the transform asks the poll itself, so a false from the calls below means a stop.
    transform.setPoll(m_poll);
    transform.CptPrintInfo3D(log);
    log << std::flush;

    std::vector<cpt::Edge> boundaryEdges;
    std::vector<int> boundaryVertices;
    log << "Starting the closest point transform...\n" << std::flush;
    const Clock::time_point start = Clock::now();
    // Both lists start empty and pass through CptCompute3D before the boundary step takes them, so
    // the two calls cannot be swapped. When the first one stops, the boundary step is skipped.
    if (!transform.CptCompute3D(1, boundaryEdges, boundaryVertices) ||
        !transform.CptBoundaryUnsigned3D(boundaryEdges, boundaryVertices))
        return StopAnswered(); // the transform stops only when the poll says so
    log << "Finished.\n"
        << "Closest point transform took " << SecondsSince(start) << " seconds.\n"
        << std::flush;
    return true;
}

bool SparseDistanceField::OrientForBlending(const std::vector<float>& vertices, std::vector<int>& triangles,
                                            std::ostream& log)
{
    // Changes the triangles in place. The result is stored before the verdict is tested, so
    // GetOrientation can describe a refused mesh too.
    m_orientation = OrientClosedParts(vertices, triangles);
    if (m_orientation.turned > 0)
        log << "Turned " << m_orientation.turned << " of " << m_orientation.triangles
            << " triangles to face outward.\n";
    if (!m_orientation.Undecided())
        return true;
    m_error = std::to_string(m_orientation.mixedOpen) + " of the surface's " +
              std::to_string(m_orientation.triangles) + " triangles face both ways (" +
              std::to_string(m_orientation.mixedAgainst) +
              " face against their neighbours) where lines cast from outside reach both their sides alike: which "
              "side is their inside cannot be told.";
    return false;
}

// Only the distance grid receives values on this path. The separation, closest-point and colour
// grids are allocated at the lattice size but left without set cells.
bool SparseDistanceField::Compute2D(const CMesh& mesh, std::ostream& log)
{
    log << "Running 2D code.\n";
    const int vertexCount = mesh.GetVertexCount(), triangleCount = mesh.GetTriangleCount();
    std::vector<double> points(static_cast<std::size_t>(vertexCount) * 2);
    for (int i = 0; i < vertexCount; ++i)
    {
        points[2 * i] = mesh.GetVertex(i).x;
        points[2 * i + 1] = mesh.GetVertex(i).y;
    }
    // Each triangle stands for the edge from its first to its second corner; the third corner is
    // not read.
    std::vector<int> edges(static_cast<std::size_t>(triangleCount) * 2);
    for (int t = 0; t < triangleCount; ++t)
    {
        edges[2 * t] = mesh.GetTriangle(t).GetVertex(0);
        edges[2 * t + 1] = mesh.GetTriangle(t).GetVertex(1);
    }
    const double domain[4] = {m_bounds[0], m_bounds[2], m_bounds[1], m_bounds[3]};
    const int nx = m_size[0], ny = m_size[1], nz = m_size[2];
    log << "Allocating memory for the grid..." << std::flush;
    // Starts every node at the same far value as kFarDistance, which the copy at the end uses to
    // recognise nodes the transform did not reach.
    cpt2d::DistanceArray distances(nx, ny, 1e8);
    cpt2d::ClosestPointArray closestPoints;
    cpt2d::ClosestEdgeArray closestEdges;
    log << "done\n" << std::flush;

    log << "Initializing the grid and the b-rep..." << std::flush;
    cpt2d::ClosestPointTransform2D transform;
    transform.setLog(&log);
    transform.CptSetParameters2D(m_maximumDistance, 0, 0, 10);
    transform.CptSetGrid2D(domain, distances, closestPoints, closestEdges);
    if (!transform.CptSetBRep2D(points.data(), vertexCount, edges.data(), triangleCount))
    {
        m_error = transform.error();
        return false;
    }
    log << "done.\n";
    transform.CptPrintInfo2D(log);
    log << std::flush;
    log << "Starting the closest point transform...\n" << std::flush;
    const Clock::time_point start = Clock::now();
    transform.CptCompute2D(1);
    log << "Finished.\n"
        << "Closest point transform took " << SecondsSince(start) << " seconds.\n"
        << std::flush;

    Reallocate(m_colorGrid, nx, ny, nz);
    Reallocate(m_distanceGrid, nx, ny, nz);
    Reallocate(m_separationGrid, nx, ny, nz);
    Reallocate(m_closestPointGrid, nx, ny, nz);
    // The distances fill the one layer z = 0, which a lattice of no layer lacks.
    for (int j = 0; nz > 0 && j < ny; ++j)
        for (int i = 0; i < nx; ++i)
        {
            // Copying only reached nodes keeps the grid sparse; the others read as its far
            // default.
            const double d = distances(i, j);
            if (d < 1e8)
                m_distanceGrid.GetRef(i, j, 0) = static_cast<float>(d);
        }
    return true;
}

bool SparseDistanceField::ComputeForBlending(const CMesh& mesh, const float box[6], const int size[3],
                                             float maximumDistance, float wallHalfHeight)
{
    // The flag switches on orienting, capping and keeping the blend geometry inside Compute3D.
    // Compute catches std::bad_alloc itself, so running out of memory still comes back here and
    // the flag is reset for the next plain Compute.
    m_capOpenRims = true;
    const bool computed = Compute(mesh, box, size, maximumDistance, wallHalfHeight);
    m_capOpenRims = false;
    // The poll is asked once more after a finished field, so a late stop also returns false. A
    // failed computation skips the question and keeps its own error text.
    return computed && !Stopped();
}
