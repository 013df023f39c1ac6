#pragma once

#include "transfer/TexturedMesh.h"

class BlobMesh;

// Mirrors a blob surface in a TexturedMesh for the textured fit: copies the blob in, fits and deforms
// the copy, and writes the result back into the blob.
class TexturedFitter
{
public:
    // parameters - read for the smoothing scale at every DeformToTargets; may be null (scale 0).
    explicit TexturedFitter(const TransferParameters* parameters = nullptr);

    // Binds the blob (not owned; it must outlive the fitter), copies its vertices (handle order) and
    // faces, stores scale as the fit scale and computes normals.
    void BuildFromBlob(BlobMesh& blob, float scale);

    // Copies the blob's current vertex positions in and recomputes the normals.
    void PullFromBlob();

    // Keeps the weight lists and fits to the targets (TexturedMesh::PrepareTargets).
    // Returns false when the fit cannot be set up; deform calls then do nothing until a later Fit succeeds.
    bool Fit(const std::vector<TargetPoint>& targets, const std::vector<float>& orientationWeights,
             const std::vector<float>& positionWeights);

    // TexturedMesh::DeformToTargets, then PushToBlob.
    void DeformToTargets(const std::vector<TargetPoint>& targets,
                         const std::vector<TargetOrientation>& orientations);

    // TexturedMesh::DeformByOrientations, then PushToBlob.
    void DeformByOrientations(const std::vector<TargetOrientation>& orientations);

    // Writes every vertex of the mesh (widened) as the position of the blob vertex with the same handle.
    void PushToBlob();

    TexturedMesh& GetMesh() { return m_mesh; }
    const TexturedMesh& GetMesh() const { return m_mesh; }

private:
    BlobMesh* m_blob = nullptr;
    TexturedMesh m_mesh;
};
