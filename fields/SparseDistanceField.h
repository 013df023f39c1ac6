#pragma once

#include "fields/LatticeWinding.h"
#include "fields/SparseGridHash.h"
#include "toolbox/CVector.h"
#include "toolbox/OrientTriangles.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class CMesh;
class CProgressPoll;

// The distance fields of one triangle mesh on a regular lattice over a box: for every lattice node within
// a band around the surface, the unsigned distance, the vector to the closest surface point, the separation
// between that closest point and the runner-up's, and the colour of the nearest triangle (coloured meshes).
// Only the band is stored. A lattice of one layer (nz = 1) reads the mesh as a curve in the x-y plane (each
// triangle's first side is an edge) and gives distances only.
//
// Each field owns its transform state, so fields may be computed on several threads at once. Progress and
// statistics go to the log stream given by SetLog (none by default), numbers in the C locale.
class SparseDistanceField
{
public:
    using Color = CByteColor;

    // Far value of an unset distance.
    static constexpr float kFarDistance = 1e8f;

    SparseDistanceField();
    SparseDistanceField(const SparseDistanceField&) = delete;
    SparseDistanceField& operator=(const SparseDistanceField&) = delete;

    void SetLog(std::ostream* log) { m_log = log; }
    // Asked all along Compute whether to go on (null, the default: always); a stop
    // answer ends them with false and the error "Stopped.". The poll must outlive those calls.
    void SetPoll(CProgressPoll* poll) { m_poll = poll; }

    // The threads one 3-D transform works on (at least 1, the default). Every thread count gives the same
    // grids.
    void SetThreadCount(int threadCount) { m_threadCount = std::max(1, threadCount); }

    // Most lattice nodes along an axis; a larger count is clamped to it.
    static constexpr int kMaxNodes = CPTSparseGrid<float>::kMaxSize;

    // Stores the size, each count clamped to 0..kMaxNodes, and empties the four transform grids at that
    // size. A clamp is said in GetClampNotice (and the log) and not silent: the nodes of a clamped axis lie
    // farther apart than asked. False when memory runs out.
    bool SetSize(int nx, int ny, int nz);
    // box: xmin, xmax, ymin, ymax, zmin, zmax; the corners of the four transform grids.
    void SetBounds(const float box[6]);

    // Fills the transform grids with unsigned distances, closest-point vectors, separations (default
    // wallHalfHeight) and, for a coloured mesh, nearest-face colours. maximumDistance <= 0 uses a tenth of
    // the box diagonal. Triangles with a non-finite corner, a repeated corner or zero area are left out.
    // False, with GetError(), for a triangle naming a missing vertex, when memory runs out or when the poll
    // asked to stop.
    bool Compute(const CMesh& mesh, const float box[6], const int size[3], float maximumDistance,
                 float wallHalfHeight);
    // Compute of the mesh with its parts turned to face outward (OrientClosedParts, said in
    // GetOrientation) and its open rims capped (CapOpenRims: a scan open at its base is read as closed
    // across the opening, in the plane of its rim), with the sides (GetSideGrid). The blend reads the
    // transform grids themselves: the squared distance, the separation and the offset to the closest point
    // at each node of the band. GetCapGrid marks the nodes whose side the cap decided. False, with
    // GetError() saying why, also when a part of the mesh faces both ways and no rule tells its outside.
    bool ComputeForBlending(const CMesh& mesh, const float box[6], const int size[3], float maximumDistance,
                            float wallHalfHeight);

    const std::string& GetError() const { return m_error; }
    // Whether the last computation failed because memory ran out.
    bool RanOutOfMemory() const { return m_outOfMemory; }
    // How the last ComputeForBlending oriented the mesh's triangles (nothing turned after Compute).
    const CTriangleOrientation& GetOrientation() const { return m_orientation; }
    // One sentence naming the asked and the clamped size when the last SetSize (or Compute) clamped an
    // axis to kMaxNodes; empty otherwise.
    const std::string& GetClampNotice() const { return m_clampNotice; }
    const int* GetSize() const { return m_size; }
    const float* GetBounds() const { return m_bounds; }
    const float* GetErrorTolerances() const { return m_errorTolerances; }
    const float* GetProportions() const { return m_proportions; }
    double GetMaximumDistance() const { return m_maximumDistance; }

    // Transform grids.
    const CPTSparseGrid<float>& GetDistanceGrid() const { return m_distanceGrid; }
    const CPTSparseGrid<float>& GetSeparationGrid() const { return m_separationGrid; }
    const CPTSparseGrid<ads::FixedArray<3, float>>& GetClosestPointGrid() const { return m_closestPointGrid; }
    const CPTSparseGrid<Color>& GetColorGrid() const { return m_colorGrid; }
    // Which side of the mesh each node lies on (3-D only; see ComputeSideGrid): the dot product of a set
    // cell with the node's closest-point vector is negative outside and positive inside.
    const SparseGridHashWithDefault<Toolbox::CVector<float>>& GetSideGrid() const { return m_sideGrid; }
    // The nodes whose side a cap across an open rim decided (ComputeForBlending of a mesh with open rims;
    // empty otherwise): nearest to the cap, or beyond the rim's plane. The mesh's own surface does not tell
    // there.
    const SparseGridHashWithDefault<bool>& GetCapGrid() const { return m_capGrid; }
    // The triangles the last ComputeForBlending computed the field of: the mesh's vertices (x, y, z per
    // vertex) and its triangles as oriented, followed by its caps' (capTriangles of them). Empty after
    // Compute, a 2-D field or a Take. winding: the winding numbers of all those triangles on the field's
    // lattice (told as the sides were), built only when they are closed and oriented.
    struct BlendGeometry
    {
        std::vector<float> vertices;
        std::vector<int> triangles;
        int capTriangles = 0;
        LatticeWinding winding;
    };
    const BlendGeometry& GetBlendGeometry() const { return m_blendGeometry; }
    // Moves the blend geometry out (it is then empty here).
    BlendGeometry TakeBlendGeometry() { return std::move(m_blendGeometry); }
private:
    bool Compute3D(const CMesh& mesh, std::ostream& log);
    bool Compute2D(const CMesh& mesh, std::ostream& log);
    // The 3-D transform and its boundary action on the calling thread; false, with the error, when the
    // b-rep refuses the triangles or the poll asked to stop.
    bool TransformOnOneThread(const std::vector<float>& vertices, int vertexCount, const std::vector<int>& triangles,
                              int triangleCount, const float domain[6], CPTSparseGrid<float>& secondDistance,
                              CPTSparseGrid<bool>& valid, CPTSparseGrid<int>& closestFace, std::ostream& log);
    // Turns the parts of the triangles outward; false, with the error, when a part faces both ways and no
    // rule tells its outside.
    bool OrientForBlending(const std::vector<float>& vertices, std::vector<int>& triangles, std::ostream& log);
    bool ComputeUnchecked(const CMesh& mesh, const float box[6], const int size[3], float maximumDistance,
                          float wallHalfHeight);

    int m_size[3] = {0, 0, 0};
    float m_errorTolerances[3] = {0, 0, 0};
    float m_bounds[6] = {0, 1, 0, 1, 0, 1};
    float m_proportions[3] = {1, 1, 1};
    double m_maximumDistance = 0;
    CPTSparseGrid<float> m_distanceGrid;
    CPTSparseGrid<float> m_separationGrid;
    CPTSparseGrid<ads::FixedArray<3, float>> m_closestPointGrid;
    CPTSparseGrid<Color> m_colorGrid;
    SparseGridHashWithDefault<Toolbox::CVector<float>> m_sideGrid;
    SparseGridHashWithDefault<bool> m_capGrid;
    bool m_capOpenRims = false;
    CTriangleOrientation m_orientation;
    BlendGeometry m_blendGeometry;
    bool Stopped();
    // Says "Stopped." as the error; false.
    bool StopAnswered();

    int m_threadCount = 1;
    std::ostream* m_log = nullptr;
    CProgressPoll* m_poll = nullptr;
    std::string m_error;
    bool m_outOfMemory = false;
    std::string m_clampNotice;
};
