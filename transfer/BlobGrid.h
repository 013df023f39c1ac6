#pragma once

#include "transfer/BlobMesh.h"

#include <vector>

class CMesh;

// A blob surface that keeps a copy of its target mesh: vertex positions and normals as doubles.
class BlobGrid : public BlobMesh
{
public:
    BlobGrid() = default;
    ~BlobGrid() override = default;

    // Replaces the target copy by the mesh's vertex count, positions and vertex normals (widened).
    void SetTarget(const CMesh& target);

    int GetTargetCount() const { return m_targetCount; }
    const std::vector<double>& GetTargetPoints() const { return m_targetPoints; }
    const std::vector<double>& GetTargetNormals() const { return m_targetNormals; }

private:
    int m_targetCount = 0;
    std::vector<double> m_targetPoints;  // 3 per vertex
    std::vector<double> m_targetNormals; // 3 per vertex
};
