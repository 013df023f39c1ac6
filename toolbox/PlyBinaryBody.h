#pragma once

#include <cstddef>
#include <string>

struct CMeshFileData;
struct PlyHeader;

// Decodes the body of a binary PLY file (either byte order) described by header.
// In:  header - parsed by ParsePlyHeader with a binary format; body, size - the bytes after the header;
//      name - the file name for messages.
// Out: data - vertices (converted to float whatever their stored type), colours when the vertex element
//      has red, green and blue, and the faces as triangles (polygons as fans around their first vertex);
//      faces of fewer than three vertices are counted in droppedFaces. Unchanged on failure.
//      consumed - the bytes the elements took (bytes after them are ignored); unchanged on failure.
//      error - one sentence naming the file, the record and what was expected, on failure.
// Elements and properties other than the vertex positions, colours and face indices are skipped by their
// sizes. The counts of the header are checked against the bytes present before anything is allocated.
// Returns false when the body is shorter than the header announces, a list length is negative, or a face
// uses a vertex index outside 0 .. vertex count - 1.
bool DecodePlyBinaryBody(const PlyHeader& header, const unsigned char* body, std::size_t size,
                         const std::string& name, CMeshFileData& data, std::size_t& consumed,
                         std::string& error);
