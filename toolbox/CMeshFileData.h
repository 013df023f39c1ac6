#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVertexFileAttributes.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

// What a mesh file reader decodes before any mesh is touched: positions, optional per-vertex colours and
// triangles whose corners are checked vertex indices. A reader fills one completely and only then hands
// it to a mesh, so that a file that fails part-way leaves the caller's mesh as it was.
struct CMeshFileData
{
    std::vector<Toolbox::CPoint<float>> vertices;
    // One red, green, blue triple per vertex, or empty when the file gave no colours.
    std::vector<std::array<unsigned char, 3>> colors;
    // Normals and texture coordinates, each empty or one per vertex (the mesh keeps them for its writers).
    CVertexFileAttributes attributes;
    // Corners 0, 1, 2; every index lies in 0 .. vertices.size() - 1.
    std::vector<std::array<int, 3>> triangles;
    // One red, green, blue triple per triangle (the colour of the face it was cut from), or empty when the
    // file gave no face colours (the mesh keeps them for its writers).
    std::vector<std::array<unsigned char, 3>> faceColors;
    // The file stored the face colours as floating-point numbers (0 to 1); the mesh keeps them as bytes.
    bool floatFaceColors = false;
    // Faces with fewer than three vertices that the reader left out.
    std::size_t droppedFaces = 0;
    // Triangles and vertices left out because a position was not a finite number (NaN or infinite).
    std::size_t nonFiniteTriangles = 0;
    std::size_t nonFiniteVertices = 0;
    // Vertices with a colour component that was not a number (NaN); each such component reads as 0.
    std::size_t nanColorVertices = 0;
    // Faces with a colour component that was not a number (NaN); each such component reads as 0.
    std::size_t nanColorFaces = 0;
    // Vertices far out of the rest of the mesh (FindStrayVertices); kept, and said. strayExample is the
    // first of them, at strayPosition (kept here: the note is written after the data went into a mesh).
    std::size_t strayVertices = 0;
    std::size_t strayExample = 0;
    Toolbox::CPoint<float> strayPosition;
    // Names of the vertex properties the file holds and the mesh does not keep (a quality, a confidence,
    // normals that are not finite ...), in the file's order.
    std::vector<std::string> unkeptVertexProperties;
    // Names of the face properties the file holds besides the vertex list and the colours the mesh keeps.
    std::vector<std::string> unkeptFaceProperties;
    // Why the reader did not keep normals or texture coordinates the file has, one phrase each ("the
    // normals (vn) are not kept: ..."), for the reader's note.
    std::vector<std::string> unkeptValueNotes;
};

// A coordinate read from a file as a single-precision number: a value beyond single precision becomes an
// infinity of its sign, so that it is left out like any other value that is not finite.
inline float ToFileCoordinate(double value)
{
    if (std::isfinite(value) && std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}
