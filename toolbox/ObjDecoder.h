#pragma once

#include <cstddef>
#include <string>

struct CMeshFileData;

// The colour of OBJ vertices whose line gives none.
constexpr unsigned char kObjDefaultColor = 225;

// Decodes Wavefront OBJ text: vertex lines "v x y [z [w]]" or "v x y z r g b" (colours 0 .. 255, clamped
// and truncated to bytes) and face lines "f" with three or more vertex references of the forms i, i/t,
// i//n and i/t/n, where a negative i counts back from the last vertex defined before the line (-1 is that
// vertex). Polygons become fans around their first vertex. Texture coordinates (vt) and normals (vn) become
// one value per vertex where the faces allow it (see CObjVertexValues). Every other line (g, o, s, usemtl,
// comments ...) is ignored. Values are separated by runs of blanks or tabs; lines end at LF, CR is dropped.
// In:  text, size - the file's bytes; name - the file name for messages.
// Out: data - positions; one colour per vertex (kObjDefaultColor for every channel when the line gives no
//      colour, never the previous line's); texture coordinates and normals kept, or notes of why not;
//      triangles; faces of fewer than three vertices are counted in droppedFaces. Unchanged on failure.
//      error - "<name>: line <n>: ..." on failure.
// Vertices without faces (a point cloud) give data without triangles.
// Returns false when the text holds no vertex (no mesh), when a vertex line lacks x or y, a value is not a
// number, a face refers to vertex 0 or to a vertex not defined before its line or a reference is no number,
// or the text ends, without a line end, in a face of fewer than three vertices or in a face whose last
// reference has another form than its first ("922/1/918 93": a file cut in the middle of a face line).
bool DecodeObjText(const char* text, std::size_t size, const std::string& name, CMeshFileData& data,
                   std::string& error);
