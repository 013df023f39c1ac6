/*
 * Turns landmarks or matched points into anchors and passes them, with the stored Laplacian
 * weights, to the solve of the base class. Anchors and Laplacian weights persist between passes,
 * while the anchor weights are supplied anew for each one.
 */
#include "transfer/BlobLandmark.h"

#include "toolbox/CMesh.h"

void BlobLandmark::SetUpLandmarks(const CMesh& templateMesh, const CMesh& target,
                                  const std::vector<LandmarkInput>& landmarks, std::map<int, int>& indexMap,
                                  const std::vector<float>& laplacianWeights)
{
    // Has to run first, because it fills the index map that the landmarks are looked up in.
    InitialiseFromMeshes(templateMesh, target, indexMap, laplacianWeights);
    if (landmarks.empty())
        return;
    std::vector<SmoothingAnchor> anchors;
    anchors.reserve(landmarks.size());
    for (const LandmarkInput& landmark : landmarks)
    {
        const auto found = indexMap.find(landmark.vertex);
        // A skipped landmark leaves no gap: if the second of three is missing, the third becomes
        // anchor 1, and anchor weights follow that numbering.
        if (found == indexMap.end())
            continue;
        anchors.push_back(
            SmoothingAnchor{found->second, {landmark.point[0], landmark.point[1], landmark.point[2]}});
    }
    m_anchors.swap(anchors);
}

bool BlobLandmark::InitialiseFromMeshes(const CMesh& templateMesh, const CMesh& target,
                                        std::map<int, int>& indexMap,
                                        const std::vector<float>& laplacianWeights)
{
    m_laplacianWeights = laplacianWeights;
    BuildFromMesh(templateMesh, indexMap);
    SetTarget(target);
    // Succeeds because the build above has just cleared the seeded flag.
    return SeedFronts();
}

void BlobLandmark::SetAnchors(const std::vector<int>& handles, const std::vector<float>& points)
{
    // The shorter list decides: 5 handles with 7 floats give 2 anchors, and the seventh float is
    // ignored.
    const std::size_t count = std::min(handles.size(), points.size() / 3);
    std::vector<SmoothingAnchor> anchors(count);
    for (std::size_t j = 0; j < count; ++j)
    {
        anchors[j].vertex = handles[j];
        for (int c = 0; c < 3; ++c)
            anchors[j].target[c] = points[3 * j + c];
    }
    m_anchors.swap(anchors);
}

bool BlobLandmark::SmoothPass(const std::vector<float>& anchorWeights)
{
    return SolveAnchored(m_anchors, m_laplacianWeights, anchorWeights, true);
}

bool BlobLandmark::CopyToMesh(CMesh& mesh, const std::map<int, int>& indexMap) const
{
    return CopyPointsToMesh(mesh, indexMap);
}
