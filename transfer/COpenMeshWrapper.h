#pragma once

#include "transfer/BlobLandmark.h"
#include "transfer/LandmarkInput.h"
#include "transfer/MatchRecord.h"
#include "transfer/TargetOrientation.h"
#include "transfer/TargetPoint.h"
#include "transfer/TexturedFitter.h"

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <map>
#include <memory>
#include <vector>

class CMesh;
struct TransferParameters;

// The deformable copy of a template through which a transfer works: a blob surface built from the
// template and bound to the target, and (second form) a textured fitter mirroring it. Template vertex i
// is reached through the index map filled while the blob is built. It also turns a list of match records
// into the targets, orientations and weights of the textured fit.
// Operations of the second form (SetPoint, SyncTexturedMesh, BuildCorrespondences, RunTexturedFit,
// DeformToTargets, DeformByOrientations) do nothing (or answer 0/false) on a first-form wrapper, and an
// index outside the template is ignored.
class COpenMeshWrapper
{
public:
    using Points = std::vector<Toolbox::CPoint<float>>;

    // First form: a blob set up with the landmarks and Laplacian weights; no fitter.
    COpenMeshWrapper(const CMesh& templateMesh, const CMesh& targetMesh,
                     const std::vector<LandmarkInput>& landmarks, const std::vector<float>& laplacianWeights);

    // Second form: the blob initialised from the meshes and a textured fitter built from it with fitScale.
    // parameters - the transfer's record the fitter reads its smoothing scale from (not owned; may be null).
    COpenMeshWrapper(const CMesh& templateMesh, const CMesh& targetMesh,
                     const std::vector<float>& laplacianWeights, float fitScale,
                     const TransferParameters* parameters);

    COpenMeshWrapper(const COpenMeshWrapper&) = delete;
    COpenMeshWrapper& operator=(const COpenMeshWrapper&) = delete;

    // The number of template vertices the wrapper holds.
    int GetCount() const { return static_cast<int>(m_indexMap.size()); }
    bool HasFitter() const { return m_fitter != nullptr; }

    // The blob-surface position and normal of template vertex i (narrowed to float).
    // Returns false, leaving out untouched, for an index outside the template.
    bool GetVertexPosition(Toolbox::CPoint<float>& out, int i) const;
    bool GetVertexNormal(Toolbox::CVector<float>& out, int i) const;

    // Moves template vertex i on the blob surface and in the fitter's mesh (whose normals around it are
    // refreshed). Second form only.
    void SetPoint(int i, const Toolbox::CPoint<float>& point);

    // Replaces the blob's anchors: template vertex vertices[j] held at points[j] (pairs up to the shorter
    // list; vertices outside the template are skipped).
    void SetAnchors(const std::vector<int>& vertices, const Points& points);

    // One anchored smoothing of the blob with one weight per anchor. Returns false when a front could not
    // be solved (its vertices keep their positions).
    bool Smooth(const std::vector<float>& anchorWeights);

    // Writes the blob's positions into mesh (template vertex order).
    bool CopyToMesh(CMesh& mesh) const;

    // Fresh blob normals, then the blob's positions copied into the fitter's mesh.
    void SyncTexturedMesh();

    // Moves every template vertex to its position in mesh (template vertex order) on the blob surface,
    // then SyncTexturedMesh: the same result as SetPoint for each vertex followed by SyncTexturedMesh,
    // without refreshing the fitter's normals vertex by vertex. Second form only.
    void SetPointsAndSync(const CMesh& mesh);

    // Builds the fit's targets from one record per template vertex (record k is vertex k): kinds -2 and 1
    // are targets without a position (identity orientation), the others take their current candidate and
    // weights. Out: modelPoints/matchedPoints - fitter position and candidate of each kind-0 record;
    // innerAnchorPoints - fitter positions of kind -2; anchorPoints - of kind -1. All replaced.
    // Returns the number of records.
    int BuildCorrespondences(const std::vector<MatchRecord>& records, Points& modelPoints,
                             Points& matchedPoints, Points& innerAnchorPoints, Points& anchorPoints);

    // Sets up the textured fit for the last correspondences. False when it cannot be set up.
    bool RunTexturedFit();
    void DeformToTargets();
    void DeformByOrientations();

    const std::vector<TargetPoint>& GetTargetPoints() const { return m_targetPoints; }
    const std::vector<TargetOrientation>& GetTargetOrientations() const { return m_targetOrientations; }
    const std::vector<float>& GetOrientationWeights() const { return m_orientationWeights; }
    const std::vector<float>& GetPositionWeights() const { return m_positionWeights; }

private:
    int Handle(int i) const;
    Toolbox::CPoint<float> FitterPosition(int i) const;

    std::unique_ptr<BlobLandmark> m_blob;
    float m_fitScale = 0;
    std::unique_ptr<TexturedFitter> m_fitter;
    std::map<int, int> m_indexMap;
    std::vector<TargetPoint> m_targetPoints;
    std::vector<TargetOrientation> m_targetOrientations;
    std::vector<float> m_orientationWeights;
    std::vector<float> m_positionWeights;
};
