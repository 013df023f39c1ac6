#pragma once

#include "transfer/BlobGrid.h"

#include <vector>

// A blob surface whose vertices are grouped into fronts: lists of vertices solved together.
class BlobFront : public BlobGrid
{
public:
    // One front: its place in the front list and its vertex handles in the order they were pushed.
    struct Front
    {
        int index = 0;
        std::vector<int> vertices;
    };

    BlobFront();
    ~BlobFront() override;

    // The first front without vertices, or else a new empty front appended to the list; its index.
    int NewFront();

    // Appends vertex v to front `front` and records the front and the place in it on the vertex.
    void PushFront(OpenMesh::VertexHandle v, int front);

    const std::vector<Front>& GetFronts() const { return m_fronts; }
    int GetFrontIndex(OpenMesh::VertexHandle v) const { return property(m_frontIndex, v); }
    int GetFrontPosition(OpenMesh::VertexHandle v) const { return property(m_frontPosition, v); }

protected:
    // Marks v as in no front.
    void ClearFrontOf(OpenMesh::VertexHandle v);
    // Empties the front list.
    void ClearFronts() { m_fronts.clear(); }

private:
    std::vector<Front> m_fronts;
    OpenMesh::VPropHandleT<int> m_frontIndex;
    OpenMesh::VPropHandleT<int> m_frontPosition;
};
