#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CVertexFileAttributes;

namespace Toolbox
{
class CTextScanner;
}

// The scalar types of PLY, each known under two spellings (char/int8, uchar/uint8, short/int16,
// ushort/uint16, int/int32, uint/uint32, float/float32, double/float64).
enum class PlyType
{
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Float32,
    Float64
};

enum class PlyFormat
{
    Ascii,
    BinaryLittleEndian,
    BinaryBigEndian
};

// One property line: a scalar of `type`, or a list whose length is a `countType` and whose items are
// `type`s.
struct PlyProperty
{
    std::string name;
    bool isList = false;
    PlyType type = PlyType::Float32;
    PlyType countType = PlyType::UInt8;
};

// One element line with its property lines. count is at most INT_MAX.
struct PlyElement
{
    std::string name;
    std::int64_t count = 0;
    std::vector<PlyProperty> properties;
};

// Where the mesh lives in the header's elements. -1 marks a property the file lacks.
struct PlyLayout
{
    int vertexElement = -1;
    int faceElement = -1;
    int x = -1, y = -1, z = -1;
    int red = -1, green = -1, blue = -1; // all three or none are set
    int nx = -1, ny = -1, nz = -1;       // the normal: all three or none are set
    int texU = -1, texV = -1;            // texture coordinates s t, u v or texture_u texture_v: both or none
    int textureNaming = 0;               // which of those pairs (CVertexFileAttributes::TextureNaming)
    int faceIndices = -1;                // the vertex_indices (or vertex_index) list of the face element
    int faceRed = -1, faceGreen = -1, faceBlue = -1; // colours of the face element: all three or none
};

// The whole header, parsed before any body byte is looked at.
struct PlyHeader
{
    PlyFormat format = PlyFormat::Ascii;
    std::vector<PlyElement> elements;
    PlyLayout layout;
    // Offset of the first body byte (just after the LF of "end_header") from the start of the data.
    std::size_t bodyOffset = 0;
    // Number of the last header line; ASCII body lines are numbered on from it.
    std::size_t lastHeaderLine = 0;
};

// Size in bytes of one value of the type.
int PlyTypeSize(PlyType type);
// True for the two floating-point types.
bool IsPlyFloatType(PlyType type);
// Finds the type named by word in either spelling, without regard to case; false for any other word.
bool FindPlyType(std::string_view word, PlyType& type);

// How a record of the element is named in messages: "vertex 12", "face 7", "element 'edge' record 3".
std::string PlyRecordName(const PlyElement& element, std::int64_t index);

// A colour component stored as type, as a byte: integer types are clamped to 0 .. 255, floating-point
// types are taken as 0 .. 1 and scaled (rounded, clamped).
unsigned char PlyColorByte(double value, PlyType type);
// The two property names of texture coordinates stored under naming (a CVertexFileAttributes::TextureNaming).
const char* const* PlyTextureNames(int naming);
// The names of the vertex element's properties other than the positions and colours the reader keeps, and
// the normals and texture coordinates when kept says they were not kept (left out as not finite).
std::vector<std::string> GetUnkeptPlyVertexProperties(const PlyHeader& header,
                                                      const CVertexFileAttributes& kept);
// The names of the face element's properties other than its vertex list and the colours the reader keeps.
std::vector<std::string> GetUnkeptPlyFaceProperties(const PlyHeader& header);
// Whether any of a vertex's red, green and blue values is not a number (each then reads as 0).
bool HasNanColor(const double* rgb);

// Reads the header of a PLY file from the scanner's first line to "end_header" into a table and finds the
// vertex positions, colours, normals, texture coordinates, face lists and face colours in it (see PlyLayout).
// In:  scanner - positioned before the first line of the data; name - the file name for messages.
// Out: header - the table; unchanged on failure. error - one sentence naming the file, the header line
//      and what was expected, on failure.
// Keywords, type words and the names of elements and roles are compared without regard to case;
// "comment" and "obj_info" lines, and lines that begin with no PLY keyword, are skipped wherever they
// stand. Returns false for a first line other than "ply", a format other than ascii, binary_little_endian
// and binary_big_endian or a version other than 1.0, a keyword line that breaks its form, an unknown type, a
// count that is not a whole number in 0 .. 2^31 - 1, a missing "end_header", no vertex element with x, y and
// z, or no face element with an integer vertex_indices (or vertex_index) list.
bool ParsePlyHeader(Toolbox::CTextScanner& scanner, const std::string& name, PlyHeader& header,
                    std::string& error);
