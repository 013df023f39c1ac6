#pragma once

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <array>
#include <mutex>
#include <string>

namespace CMeshBlend
{
class CBlobInterface;
}

// The shape of a tree edge at any position along it, read from the edge's blob: position 0 is step 0 and
// position 1 the last step. Between two stored steps the shape is their linear blend, so every position
// has its own shape even where a blob holds only its two end steps (the tree alignment leaves the steps
// between empty). The last steps read are kept, so moving along one stretch of an edge reads nothing again.
// Safe to call from several threads (one at a time).
class CEdgeShapeReader
{
public:
    struct CShape
    {
        CMesh mesh{CMesh::kUpdateVertexNormals};
        CSimplePointSet points;
        std::array<float, 3> centre{0, 0, 0};
        float scale = 1;
        std::array<int, 4> corners{0, 1, 2, 3};
    };

    // Fills shape with the blob's shape at position (clamped to 0..1) along an edge of steps steps, named
    // name for the cache. The stored steps either side of position * (steps - 1) are blended: meshes vertex
    // by vertex and landmark points point by point when their counts agree (else the nearer step's), centre
    // and scale linearly, the base-plane corners from the nearer step. A step that holds no mesh is passed
    // over for the next stored one outwards.
    // Returns false, shape unchanged, when no stored step is found or the blob cannot be read.
    bool Read(const std::string& name, CMeshBlend::CBlobInterface& blob, int steps, float position,
              CShape& shape);
    // Forgets the steps read.
    void Clear();

private:
    struct CEntry
    {
        std::string name;
        int step = -1;
        CShape shape;
    };
    // The stored step at or beyond step (direction -1 or +1) with its shape; null when none is.
    const CEntry* Fetch(const std::string& name, CMeshBlend::CBlobInterface& blob, int steps, int step,
                        int direction);

    std::mutex m_guard;
    std::array<CEntry, 2> m_entries;
    int m_next = 0;
};
