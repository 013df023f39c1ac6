#pragma once

#include "toolbox/CPoint.h"

#include <array>
#include <cstddef>
#include <vector>

// What a mesh file reader decodes before any mesh is touched: positions, optional per-vertex colours and
// triangles whose corners are checked vertex indices. A reader fills one completely and only then hands
// it to a mesh, so that a file that fails part-way leaves the caller's mesh as it was.
struct CMeshFileData
{
    std::vector<Toolbox::CPoint<float>> vertices;
    // One red, green, blue triple per vertex, or empty when the file gave no colours.
    std::vector<std::array<unsigned char, 3>> colors;
    // Corners 0, 1, 2; every index lies in 0 .. vertices.size() - 1.
    std::vector<std::array<int, 3>> triangles;
    // Faces with fewer than three vertices that the reader left out.
    std::size_t droppedFaces = 0;
    // Triangles and vertices left out because a position was not a finite number (NaN or infinite).
    std::size_t nonFiniteTriangles = 0;
    std::size_t nonFiniteVertices = 0;
};
