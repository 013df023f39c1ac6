#pragma once

#include "transfer/BlobFit.h"
#include "transfer/LandmarkInput.h"
#include "transfer/SmoothingAnchor.h"

#include <map>
#include <vector>

class CMesh;

// The blob surface of a transfer: built from the template, bound to the target, smoothed towards its
// anchors and copied back into a CMesh. Calling order: construct, SetUpLandmarks or
// InitialiseFromMeshes, then any number of SetAnchors, SmoothPass and CopyToMesh.
class BlobLandmark : public BlobFit
{
public:
    BlobLandmark() = default;
    ~BlobLandmark() override = default;

    // Keeps the Laplacian weights, builds the surface from the template (filling indexMap), copies the
    // target and seeds the one front. A non-empty landmark list replaces the anchors: anchor i on the
    // handle of landmark i's vertex with its point; an empty list keeps the anchors as they were.
    // Landmarks on vertices the template does not have are skipped.
    void SetUpLandmarks(const CMesh& templateMesh, const CMesh& target,
                        const std::vector<LandmarkInput>& landmarks, std::map<int, int>& indexMap,
                        const std::vector<float>& laplacianWeights);

    // SetUpLandmarks without landmarks; answers the result of seeding.
    bool InitialiseFromMeshes(const CMesh& templateMesh, const CMesh& target, std::map<int, int>& indexMap,
                              const std::vector<float>& laplacianWeights);

    // Replaces the anchors: one per point, on handles[j] with points[j] (three floats) widened.
    // In: handles - at least as many as points; extra handles are ignored.
    void SetAnchors(const std::vector<int>& handles, const std::vector<float>& points);

    // One anchored smoothing of every front with the given anchor weights, keeping the surface's own shape
    // (the anchors pull it; its detail is not smoothed away), then fresh vertex normals.
    // Returns false when a front could not be solved (its vertices keep their positions).
    bool SmoothPass(const std::vector<float>& anchorWeights);

    // CopyPointsToMesh.
    bool CopyToMesh(CMesh& mesh, const std::map<int, int>& indexMap) const;

    const std::vector<SmoothingAnchor>& GetAnchors() const { return m_anchors; }
    const std::vector<float>& GetLaplacianWeights() const { return m_laplacianWeights; }

private:
    std::vector<SmoothingAnchor> m_anchors;
    std::vector<float> m_laplacianWeights;
};
