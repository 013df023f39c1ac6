#pragma once

#include "transfer/CDeformationEngine.h"
#include "transfer/LandmarkTransfer.h"

#include "toolbox/CMesh.h"

#include <string>
#include <vector>

// Mesh-level steps of the template-projection operations.

// Scales mesh about its centroid so that the mean squared vertex distance from it becomes 1.
// Returns false, changing nothing, for a mesh without vertices or of zero spread.
bool NormaliseMesh(CMesh& mesh);

// Moves a rigidly onto b, pairing vertex i with vertex i (Horn's fit). Returns false, leaving a where it
// is, when the vertex counts differ or the fit fails.
bool AlignMeshRigidly(CMesh& a, const CMesh& b);

// Aligns mesh rigidly by the pairs (source[i] -> target[i]), then warps it with the thin-plate spline
// that carries the aligned source points onto the target points. With fewer than four pairs only the
// rigid alignment is applied. Returns whether the warp was applied.
bool WarpMeshByThinPlateSpline(CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& source,
                               const std::vector<Toolbox::CPoint<float>>& target);

// The template deformed onto one target (both as converted), steered by the landmarks that share names,
// with its control landmarks, in the target's own frame.
struct ProjectionOutcome
{
    TransferOutcome::Status status = TransferOutcome::Status::Failed;
    std::string why;
    CMesh mesh;
    std::vector<Toolbox::CPoint<float>> landmarks;
    std::string notes; // what the passes could not do as asked (counts), "" when nothing
};

// Runs the refinement pipeline on a copy of the template. The target is scaled in place while it runs.
ProjectionOutcome ProjectTemplate(const CMesh& templateMesh,
                                  const std::vector<TransferLandmark>& templateLandmarks, CMesh& targetMesh,
                                  const std::vector<TransferLandmark>& targetLandmarks,
                                  const std::vector<std::string>& meshNames,
                                  const CDeformationEngine::Progress& progress = {});
