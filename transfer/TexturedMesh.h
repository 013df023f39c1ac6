#pragma once

#include "transfer/CholeskyFactor.h"
#include "transfer/NormalAssembler.h"
#include "transfer/SparseMatrix.h"
#include "transfer/TargetOrientation.h"
#include "transfer/TargetPoint.h"
#include "transfer/TransferParameters.h"
#include "transfer/Tripplet.h"

#include "toolbox/CPoint.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

// A light triangle mesh with float vertices that fits itself to target positions and orientations while
// keeping its local shape. Two linear least-squares stages share kept Cholesky factors:
// - frames: every constrained vertex carries an orthonormal frame (tangent, bitangent, normal); frames of
//   neighbours are tied by the rotation relating them on the undeformed surface, pinned frames keep their
//   orientation and frames of ordinary matches are pulled to their target orientation;
// - positions: every edge is rebuilt from its coordinates in its start vertex's frame, pinned vertices
//   stay and ordinary matches are pulled towards their targets.
// Fit (PrepareTargets) builds and factors the systems once; every deform call then only solves.
class TexturedMesh
{
public:
    // A sub-mesh edge of the position stage: its vertices (constraint numbers) and the weighted edge
    // vector p_i - p_j in i's frame (tangent, bitangent, normal).
    struct EdgeRecord
    {
        int i, j;
        float a[3];
    };

    using Point = Toolbox::CPoint<float>;
    using Vector = Toolbox::CVector<float>;

    // Mesh data. Adjacency is built by UpdateNormals when missing and dropped by Clear.
    std::vector<Point> vertices;
    std::vector<Tripplet> faces;
    std::vector<Vector> vertexNormals; // area-weighted sums of the faces' unit normals
    std::vector<Vector> faceNormals;   // unit normals (zero for a degenerate face)
    std::vector<std::vector<int>> vertexNeighbours;
    std::vector<std::vector<int>> vertexFaces;
    std::map<std::pair<int, int>, std::vector<int>> edgeFaces;
    std::vector<std::vector<int>> faceNeighbours;
    // Nine floats per entry: tangent, bitangent, normal. After a fit, indexed by constraint number.
    std::vector<float> frames;
    float fitScale = 1;

    TexturedMesh();
    TexturedMesh(const TexturedMesh&) = delete;
    TexturedMesh& operator=(const TexturedMesh&) = delete;

    // Empties the mesh, its adjacency, normals and fit.
    void Clear();

    // The smoothing scale is read from these parameters at every DeformToTargets (0 without them).
    void SetParameters(const TransferParameters* parameters) { m_parameters = parameters; }

    // Stores the point at vertex i (ignored for an invalid i); when face normals exist, refreshes the
    // (unnormalised) normals of i's faces and the vertex normals of i and its neighbours.
    void SetVertex(int i, const Point& point);

    // Builds the missing adjacency, then the unit face normals and the area-weighted vertex normals.
    // Returns false (adjacency left empty) when a face repeats a corner or names a missing vertex.
    bool UpdateNormals();

    void GetTriangle(int face, Point& p0, Point& p1, Point& p2) const;
    float TriangleArea(int face) const;
    bool BuildVertexNeighbours();
    void BuildVertexFaces();
    bool BuildEdgeFaces();
    void BuildFaceNeighbours();
    int CountEdges() const;

    // A vector perpendicular to v: zero in v's component of smallest magnitude c, with component c+1
    // (mod 3) = v[c+2] and component c+2 = -v[c+1].
    static Vector PerpendicularVector(const Vector& v);

    // Builds the constraint tables from the targets and sets up and factors the systems.
    // In: targets - one per match; `match` is the vertex. Kinds: 0 and above constrained (0 with a target),
    //     -1 pinned, below -1 left out. orientationWeights, positionWeights - one per target whose kind
    //     is neither -2 nor 1, in list order; a kind-0 target uses its own entry.
    // Returns false when a target names a missing vertex or one already constrained, the weight lists are
    // too short, nothing is constrained, an edge has zero length, or a system cannot be made or factored.
    bool PrepareTargets(const std::vector<TargetPoint>& targets, const std::vector<float>& orientationWeights,
                        const std::vector<float>& positionWeights);

    // Solves the frames towards the target orientations and the positions towards the targets (each
    // kind-0 vertex asks for p + s (q - p), s the smoothing scale). A failed stage keeps what it would
    // have changed. Does nothing without a successful fit.
    // In: targets, orientations - the lists given to the fit, by list position.
    void DeformToTargets(const std::vector<TargetPoint>& targets,
                         const std::vector<TargetOrientation>& orientations);

    // As DeformToTargets with no position targets: only the edges and pinned vertices hold the positions.
    void DeformByOrientations(const std::vector<TargetOrientation>& orientations);

    bool HasFit() const { return m_fitted; }
    int GetConstraintCount() const { return static_cast<int>(m_constrainedVertices.size()); }
    const std::vector<int>& GetConstrainedVertices() const { return m_constrainedVertices; }
    const std::vector<double>& GetFrameSolution() const { return m_frameSolution; }

private:
    void ReleaseFit();
    bool SetUpSystems();
    // The elimination orders of this fit's systems, taken from one order of the whole mesh's vertex
    // graph (found at the first fit after Clear): both empty when none can be had.
    void FindFitOrders(std::vector<int>& positionOrder, std::vector<int>& frameOrder);
    void BuildSubMesh(TexturedMesh& sub) const;
    void ComputeVertexFrames(const TexturedMesh& sub);
    bool BuildFrameSystem(const TexturedMesh& sub);
    bool BuildPositionSystem(const TexturedMesh& sub);
    // Builds and factors the position system and its orientation-only form (label and components: the
    // sub-mesh's connected parts). Touches nothing the frame system uses.
    bool SetUpPositionSystems(const TexturedMesh& sub, const std::vector<int>& label, int components,
                              const std::vector<int>& order);
    void SetOrientationTargets(const std::vector<TargetOrientation>& orientations);
    bool SolveFrames();
    void BuildPositionRhs();
    void AddPositionTargets(const std::vector<TargetPoint>& targets);
    void SolvePositions(const CholeskyFactor& factor);
    void UpdateSubmeshNormals();
    void ComputeFaceNormal(int face, bool normalise);

    const TransferParameters* m_parameters = nullptr;

    // Constraint tables of the fit.
    std::vector<int> m_constrainedVertices; // constraint number -> vertex
    std::map<int, int> m_constraintOf;      // vertex -> constraint number
    std::vector<int> m_targetPosition;      // constraint number -> position in the target list
    std::vector<int> m_pinnedConstraints;   // kind -1, in list order
    std::vector<int> m_targetConstraints;   // kind 0, in list order
    std::vector<int> m_targetWeightIndex;   // per kind-0 constraint: its entry in the weight lists
    std::vector<float> m_orientationWeights;
    std::vector<float> m_positionWeights;

    // One fill-reducing order of all vertices (empty until a fit needs it), so that the fits of a
    // transfer, whose constrained vertices differ, share it instead of each ordering its own systems.
    std::vector<int> m_vertexOrder;

    std::vector<int> m_subMeshFaces;
    std::vector<EdgeRecord> m_edges;
    int m_positionRows = 0;

    // The normal matrices are assembled in place; the assemblers keep their patterns for the next fit.
    NormalAssembler m_frameAssembler;
    NormalAssembler m_positionAssembler;
    const SparseMatrix* m_frameNormal = nullptr;
    const SparseMatrix* m_positionNormal = nullptr;
    std::unique_ptr<SparseMatrix> m_orientationOnlyNormal;
    std::unique_ptr<SparseMatrix> m_positionTransposed;
    CholeskyFactor m_frameFactor;
    CholeskyFactor m_positionFactor;
    CholeskyFactor m_orientationOnlyFactor;

    std::vector<double> m_frameRhs, m_frameSolution;       // 9 c
    std::vector<double> m_positionRhs, m_positionSolution; // 3 c
    std::vector<double> m_edgeRowValues;                   // rows of the position equations
    bool m_fitted = false;
};
