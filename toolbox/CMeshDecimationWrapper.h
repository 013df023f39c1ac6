#pragma once

#include "toolbox/CDecimationMetric.h"
#include "toolbox/CPlaneQuadric.h"
#include "toolbox/CPoint.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CQuadric.h"
#include "toolbox/CVector.h"

#include <array>
#include <string>
#include <vector>

class CMesh;

// Tunables of a decimation run.
struct CMeshDecimationOptions
{
    // A collapse is refused when it turns a surviving triangle's normal so that the cosine between the old
    // and the new normal falls below this (0.8: about 36.9 degrees).
    float minNormalCosine = 0.8f;
    // Weight of the plane through each boundary edge, perpendicular to its triangle, added to the quadrics
    // of the edge's ends, so that open boundaries keep their outline. 0 leaves boundaries free.
    float boundaryWeight = 10.0f;
    // Number of progress steps of a run; the last one is reported after the export.
    int progressSteps = 20;
};

// One decimation run: a working copy of a mesh reduced by quadric-error edge collapses, cheapest first.
// Every vertex starts with the sum of the plane quadrics of its triangles, each weighted by the triangle's
// area (boundary edges add planes across them, weighted by the squared edge length); a collapse gives the
// kept vertex the sum of both ends' quadrics, so that the error is measured against the original surface.
// An edge's cost is the value of its ends' summed quadric at its replacement vertex: the quadric's minimum
// with a slight pull towards the edge's midpoint (so that it exists also where the neighbourhood is nearly
// flat) when that lies near the edge, or else the point on the edge found by two bisection steps (at 1/8,
// 3/8, 5/8 or 7/8 of the way), whichever is lower. The replacement vertex takes
// the mean of the two ends' colours.
// A collapse is refused when it would make the surface non-manifold (the two ends must share no neighbour
// but the corners opposite the edge, an inner edge must not join two boundary vertices, and a collapse must
// not fold two triangles onto each other) or turn a surviving triangle's normal too far. Refused edges
// wait until a number of collapses later. Triangles that are not set in the source are left out.
// Vertices at one position (as an STL mesh has at every corner) are one vertex of the working copy, so the
// result is the surface as the user sees it: whole and closed where the source surface is.
// Vertex slots are 1-based: the first distinct position lives in slot 1; slot 0 belongs to no triangle.
// A run is deterministic: the same mesh and target always give the same result.
class CMeshDecimationWrapper
{
public:
    // Replacement vertex of an edge and the value of the edge's quadric there.
    struct COptimalVertex
    {
        float cost = 0.0f;
        Toolbox::CPoint<float> position;
    };

    // Builds the working copy of source (positions, colours, triangles): after it the source is no longer
    // read, so a caller may build the wrapper where the source is safe from changes and decimate on another
    // thread. Cost: linear in the mesh.
    explicit CMeshDecimationWrapper(const CMesh& source, const CMeshDecimationOptions& options = {});

    // Builds the quadric caches and one candidate per edge (O(n log n) for n triangles), then collapses
    // edges until at most target triangles remain (one fewer is possible), no valid candidate is
    // left, or the progress callback answers false at a step boundary; then writes the result.
    // In:  target - triangle count to reach; progress - steps 1..progressSteps, and a text naming each
    //      phase ("Measuring the edges...", "Collapsing edges...", "Writing the decimated mesh...").
    // Out: output - cleared and filled with the result (ExportMesh).
    // Returns the answer of the last progress call.
    bool Decimate(CMesh& output, int target, const CProgressManager& progress);

    // Writes the surviving vertices (renumbered in slot order), triangles (in order) and colour sets into
    // mesh, which is allocated through its virtual slot; colours are rounded and clamped to bytes.
    void ExportMesh(CMesh& mesh) const;

    // The number of triangles not yet removed.
    int GetLiveTriangleCount() const { return m_liveTriangles; }

private:
    using Triangle = std::array<int, 3>;

    // Copies positions, colours (as floats 0..255) and set triangles into the slots: one slot per distinct
    // position, numbered from 1 in the order of the position's first vertex.
    void ImportMesh(const CMesh& source);
    // Colour of each slot: the mean of its vertices' colours; names only when the source is not coloured.
    void ImportColors(const CMesh& source, const std::vector<int>& slotOf);
    // Triangles in slot corners; triangles that are not set or lose a corner to a coincident one are left
    // out.
    void ImportTriangles(const CMesh& source, const std::vector<int>& slotOf);
    // The quadric caches and one candidate per edge; run once, by the first Decimate.
    void BuildCandidates();
    // Out: neighbours - the vertices below i that share a triangle with i, ascending.
    void GetLowerNeighbours(int i, std::vector<int>& neighbours) const;
    // The starting quadric of every vertex.
    void InitialiseCaches();
    // weight times the quadric of the plane through point with the direction of normal (normalised here).
    static CQuadric PlaneQuadric(Toolbox::CVector<float> normal, const Toolbox::CPoint<float>& point,
                                 double weight);
    // (B - A) x (C - A) of the current corner positions, not normalised.
    Toolbox::CVector<float> GetTriangleNormal(int t) const;
    // Adds the weighted planes across the boundary edges at v to sum.
    void AddBoundaryPlanes(int v, CQuadric& sum);
    // The replacement vertex of edge (i, j) on the summed quadric: its minimum or a bisection point.
    COptimalVertex ComputeOptimalVertex(int i, int j);
    // Whether collapsing (i, j) into position keeps the surface manifold and no normal turns too far.
    bool IsCollapseValid(int i, int j, const Toolbox::CPoint<float>& position);
    bool IsTopologyValid(int i, int j, const std::vector<int>& shared);
    bool IsBoundaryVertex(int v);
    bool AreNormalsValid(int i, int j, const Toolbox::CPoint<float>& position) const;
    // Merges j's triangles into i's, removes the triangles on the edge and sums the quadrics into i.
    // Returns the number of triangles removed.
    int CollapseEdge(int i, int j);
    // Takes triangle t out of the list of its corner v.
    void UnlinkTriangle(int v, int t);
    // Moves i to position with the mean colours of i and j, collapses (i, j) and refreshes the candidates
    // at i. Returns the number of triangles removed.
    int ApplyCollapse(int i, int j, const Toolbox::CPoint<float>& position);
    // New replacement vertices for every edge at v.
    void RefreshCandidatesAround(int v);

    CMeshDecimationOptions m_options;
    std::vector<CQuadric> m_quadrics;
    CDecimationMetric m_metric;
    std::vector<Toolbox::CPoint<float>> m_positions;
    // Colours per set and slot, as floats 0..255; empty when the source is not coloured.
    std::vector<std::vector<Toolbox::CVector<float>>> m_attributes;
    std::vector<std::string> m_attributeNames;
    // Triangles by their slot corners; a removed triangle has corners 0.
    std::vector<Triangle> m_triangles;
    // The triangles at each vertex as a list of corners (corner k of triangle t is 3 t + k): the first
    // corner at each vertex, or -1 when it has no triangle, and the next corner at the same vertex, or -1.
    std::vector<int> m_firstCorner;
    std::vector<int> m_nextCorner;
    bool m_colored = false;
    bool m_candidatesBuilt = false;
    int m_liveTriangles = 0;
    // Reused working lists of the collapse loop.
    std::vector<int> m_scratchShared;
    std::vector<int> m_scratchNeighbours;
    std::vector<int> m_scratchCorners;
    std::vector<int> m_scratchEntries;
    std::vector<std::pair<int, int>> m_scratchPairs;
};
