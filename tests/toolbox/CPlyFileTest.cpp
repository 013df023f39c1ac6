/*
 * Checks CPlyFile from three sides: round trips through its own writer, hand-made files in the
 * variants other programs produce, and damaged files that must be refused. Input is put together
 * as text or, through CBytes, as raw values in a chosen byte order, then read from memory; the
 * last two tests use the disk. A refused read must give a reason and leave the target mesh
 * untouched, which is why many tests fill the mesh beforehand. A read can also succeed with a
 * notice in the error string.
 */
#include "toolbox/CPlyFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshFileData.h"
#include "MeshFileTestSupport.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using MeshFileTest::CBytes;
using MeshGenerator::CGeneratedMesh;

namespace
{

using MeshFileTest::ReadPly;
using MeshFileTest::WritePly;

const char kHeaderStart[] = "ply\nformat ascii 1.0\n";

} // namespace

TEST(CPlyFileTest, WriteThenReadGivesTheSameMeshInBothByteOrders)
{
    const std::vector<CGeneratedMesh> meshes = {MeshGenerator::MakeSphere(7, 11, 2.5f),
                                                MeshGenerator::MakeTorus(13, 6, 3.0f, 0.75f),
                                                MeshGenerator::MakeColoredCube()};
    // Each shape is written and read in four ways, with either byte order and with or without
    // colours. The trace below names the combination that failed.
    for (const CGeneratedMesh& generated : meshes)
    {
        for (bool littleEndian : {true, false})
        {
            for (bool colored : {true, false})
            {
                SCOPED_TRACE(std::string(littleEndian ? "little" : "big") +
                             (colored ? " coloured" : " plain"));
                CMesh original;
                MeshGenerator::ToMesh(generated, original, colored);
                const std::string bytes = WritePly(original, littleEndian);
                CMesh read;
                // The old text must vanish when the read succeeds without a notice.
                std::string error = "stale";
                ASSERT_TRUE(ReadPly(bytes, read, error)) << error;
                EXPECT_EQ("", error);
                MeshFileTest::ExpectMeshMatches(generated, read, colored);
                // A file without colour properties has to give a mesh that is not marked as
                // coloured.
                EXPECT_EQ(colored, read.IsColored());
                std::string why;
                EXPECT_TRUE(read.IsValid(&why)) << why;
                EXPECT_EQ(0, read.GetUpdateFlags()) << "Read runs the update";
            }
        }
    }
}

// Decoded data is written without a mesh in between, byte for byte as the mesh made from it.
TEST(CPlyFileTest, DecodedDataIsWrittenAsTheMeshMadeFromIt)
{
    for (bool littleEndian : {true, false})
    {
        for (bool colored : {true, false})
        {
            SCOPED_TRACE(std::string(littleEndian ? "little" : "big") + (colored ? " coloured" : " plain"));
            const CGeneratedMesh generated = MeshGenerator::MakeTorus(13, 6, 3.0f, 0.75f);
            CMeshFileData data;
            data.vertices = generated.vertices;
            data.triangles = generated.triangles;
            // Leaving the colours empty is what makes the data plain; there is no separate flag to
            // set.
            if (colored)
                data.colors = generated.colors;
            CMesh mesh;
            // The mesh takes over the vertex and colour vectors by move, while the data itself is
            // still needed for the write below. Only the copy may be emptied.
            CMeshFileData copy = data;
            ASSERT_TRUE(
                mesh.AssignGeometry(std::move(copy.vertices), std::move(copy.colors), copy.triangles));
            Toolbox::CMemoryFile file;
            // The byte order belongs to the stream and must be set before writing, since Write has
            // no argument for it.
            file.SetLittleEndian(littleEndian);
            std::string error;
            ASSERT_TRUE(CPlyFile::Write(file, data, true, CProgressManager(), error)) << error;
            // Compares complete files, so a difference in the header, the order of elements or a
            // single byte of the body fails.
            EXPECT_EQ(WritePly(mesh, littleEndian), MeshFileTest::Written(file));
        }
    }
}

TEST(CPlyFileTest, WrittenHeaderAndBodyHaveTheDocumentedLayout)
{
    CMesh cube;
    MeshGenerator::ToMesh(MeshGenerator::MakeColoredCube(), cube);
    const std::string bytes = WritePly(cube, false);
    const std::string header = "ply\r\n"
                               "format binary_big_endian 1.0\r\n"
                               "comment Created by Pembrick's PLY file interface\r\n"
                               "element vertex 8\r\n"
                               "property float x\r\n"
                               "property float y\r\n"
                               "property float z\r\n"
                               "property uchar red\r\n"
                               "property uchar green\r\n"
                               "property uchar blue\r\n"
                               "element face 12\r\n"
                               "property list uchar int vertex_indices\r\n"
                               "end_header\r\n";
    ASSERT_EQ(header, bytes.substr(0, header.size()));
    // A vertex takes 3 * 4 bytes of coordinates and 3 of colour, 15 in all; a face takes one byte
    // for its count and 3 * 4 for its indices, 13 in all. The body is thus 8 * 15 + 12 * 13 = 276
    // bytes. The size is settled first because the offsets below rely on it.
    ASSERT_EQ(header.size() + 8 * 15 + 12 * 13, bytes.size());
    // Vertex 7 is (1, 1, 1) in white; the last face is 3, then 1, 7, 5 as big-endian int32.
    const std::string vertex7 = CBytes(false).Floats({1, 1, 1}).Text("\xff\xff\xff").Get();
    EXPECT_EQ(vertex7, bytes.substr(header.size() + 7 * 15, 15));
    // The type is named for the count because it is a single byte; the plain integers after it are
    // written as four bytes each.
    const std::string lastFace = CBytes(false).Value<std::uint8_t>(3).Value(1).Value(7).Value(5).Get();
    EXPECT_EQ(lastFace, bytes.substr(bytes.size() - 13));
}

TEST(CPlyFileTest, WriterLeavesOutTrianglesWithUnsetCorners)
{
    CMesh mesh;
    // Triangle 0 never gets its corners and only triangle 1 is filled in. An unset triangle in
    // front shows that the writer goes on past it.
    mesh.Allocate(3, 2);
    mesh.GetVertex(1) = Toolbox::CPoint<float>(1, 0, 0);
    mesh.GetVertex(2) = Toolbox::CPoint<float>(0, 1, 0);
    for (int k = 0; k < 3; ++k)
        mesh.GetTriangle(1).SetCorner(k, &mesh.GetKnot(k));
    const std::string bytes = WritePly(mesh, true);
    // The header has to announce the triangles really written. With the allocated count of 2, a
    // reader would look for a face that is not there.
    EXPECT_NE(std::string::npos, bytes.find("element face 1\r\n"));
    CMesh read;
    std::string error;
    ASSERT_TRUE(ReadPly(bytes, read, error)) << error;
    ASSERT_EQ(1, read.GetTriangleCount());
    EXPECT_EQ(2, read.GetTriangle(0).GetVertex(2));
}

TEST(CPlyFileTest, ReadsAsciiWithCapitalKeywordsExtraPropertiesAndPolygons)
{
    // Each vertex line has eight values: x, y, z, one normal component, three colours and the
    // confidence. The reader must find its columns by property name and pass over the rest.
    // Keywords and type names appear in capitals, a blank line stands between two vertices, and
    // the last face line has a 99 beyond its announced five indices.
    const std::string text = "PLY\r\n"
                             "FORMAT ASCII 1.0\r\n"
                             "Comment written by hand\r\n"
                             "obj_info scanner 3\r\n"
                             "ELEMENT VERTEX 5\r\n"
                             "PROPERTY FLOAT32 x\r\n"
                             "property float y\r\n"
                             "property double z\r\n"
                             "property float nx\r\n"
                             "property uchar red\r\n"
                             "property uint8 green\r\n"
                             "property uchar blue\r\n"
                             "property float confidence\r\n"
                             "element face 3\r\n"
                             "property list uchar int vertex_indices\r\n"
                             "end_header\r\n"
                             "0 0 0   0.5  255 0 0 1\r\n"
                             "1\t0 0 0.5 0 255 0 1\r\n"
                             "\r\n"
                             "1 1 0 0.5 0 0 255 1\r\n"
                             "0 1 0 0.5 10 20 30 1\r\n"
                             "0.5 2 -1.5e-1 0.5 1 2 3 1\r\n"
                             "3 0 1 2\r\n"
                             "4 0 1 2 3\r\n"
                             "5 0 1 4 3 2 99\r\n";
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadPly(text, mesh, error)) << error;
    CGeneratedMesh expected;
    expected.name = "ascii";
    expected.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 2, -0.15f}};
    expected.colors = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}, {1, 2, 3}};
    // A face of n corners gives n - 2 triangles around its first corner. The three faces give 1 +
    // 2 + 3 = 6, the last one, 0 1 4 3 2, becoming (0, 1, 4), (0, 4, 3) and (0, 3, 2).
    expected.triangles = {{0, 1, 2}, {0, 1, 2}, {0, 2, 3}, {0, 1, 4}, {0, 4, 3}, {0, 3, 2}};
    MeshFileTest::ExpectMeshMatches(expected, mesh, true);
}

// A binary file as another program might write it: double coordinates, normals, colours with alpha,
// confidence, signed 8- and 16-bit properties, an edge element with a list between vertices and faces,
// faces as vertex_index with int counts and uint items followed by a per-face property.
std::string OtherProgramsBinaryPly(bool littleEndian)
{
    CBytes bytes(littleEndian);
    bytes.Text("ply\nformat ")
        .Text(littleEndian ? "binary_little_endian" : "binary_big_endian")
        .Text(" 1.0\ncomment from a scanner\nelement vertex 4\n"
              "property double x\nproperty double y\nproperty double z\n"
              "property float nx\nproperty float ny\nproperty float nz\n"
              "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
              "property float confidence\nproperty int8 flag\nproperty int16 label\n"
              "element edge 2\nproperty list uint16 int vertex_pair\nproperty short weight\n"
              "element face 2\nproperty list int uint vertex_index\nproperty ushort group\n"
              "end_header\n");
    // All of these are exact in binary, so narrowing them from double to float loses nothing and
    // the expected coordinates can be written as plain floats.
    const double positions[4][3] = {{0, 0, 0}, {1.25, 0, 0}, {1, 1, 0.5}, {0, 1, -0.125}};
    for (int i = 0; i < 4; ++i)
    {
        // Values follow in the order of the header's properties, without padding: 24 bytes of
        // position, 12 of normal, 4 of colour with alpha, 4 of confidence, 1 of flag and 2 of
        // label. Each vertex thus takes 47 bytes, and a wrong size for a single skipped type would
        // shift everything after it.
        bytes.Value(positions[i][0]).Value(positions[i][1]).Value(positions[i][2]);
        bytes.Floats({0, 0, 1});
        // Red differs from vertex to vertex (0, 10, 20, 30), so colours given to the wrong vertex
        // are noticed.
        bytes.Value<std::uint8_t>(static_cast<std::uint8_t>(10 * i))
            .Value<std::uint8_t>(200)
            .Value<std::uint8_t>(7);
        bytes.Value<std::uint8_t>(255).Value(0.5f).Value<std::int8_t>(-3).Value<std::int16_t>(-300);
    }
    // The two edge records have lists of different lengths and take 2 + 8 + 2 = 12 and 2 + 12 + 2
    // = 16 bytes. The element cannot be skipped with a fixed record size; each list's count must
    // be read to find where the faces begin.
    bytes.Value<std::uint16_t>(2).Value(0).Value(1).Value<std::int16_t>(5);
    bytes.Value<std::uint16_t>(3).Value(1).Value(2).Value(3).Value<std::int16_t>(6);
    // The count is a four-byte integer here and the group follows the indices. The reader must
    // step over that group to reach the second face.
    bytes.Value(3)
        .Value<std::uint32_t>(0)
        .Value<std::uint32_t>(1)
        .Value<std::uint32_t>(2)
        .Value<std::uint16_t>(9);
    bytes.Value(4)
        .Value<std::uint32_t>(0)
        .Value<std::uint32_t>(1)
        .Value<std::uint32_t>(2)
        .Value<std::uint32_t>(3);
    bytes.Value<std::uint16_t>(9);
    return bytes.Get();
}

TEST(CPlyFileTest, ReadsOtherProgramsBinaryFilesInBothByteOrders)
{
    for (bool littleEndian : {true, false})
    {
        SCOPED_TRACE(littleEndian ? "little-endian" : "big-endian");
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(ReadPly(OtherProgramsBinaryPly(littleEndian), mesh, error)) << error;
        CGeneratedMesh expected;
        expected.name = "scanner";
        expected.vertices = {{0, 0, 0}, {1.25f, 0, 0}, {1, 1, 0.5f}, {0, 1, -0.125f}};
        expected.colors = {{0, 200, 7}, {10, 200, 7}, {20, 200, 7}, {30, 200, 7}};
        expected.triangles = {{0, 1, 2}, {0, 1, 2}, {0, 2, 3}};
        MeshFileTest::ExpectMeshMatches(expected, mesh, true);
    }
}

TEST(CPlyFileTest, ColoursOfOtherTypesAreClampedOrScaled)
{
    const std::string text = std::string(kHeaderStart) +
                             "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                             "property float red\nproperty short green\nproperty double blue\n"
                             "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                             "0 0 0 1 300 0\n1 0 0 0.5 -4 0.2\n0 1 0 2 17 -1\n3 0 1 2\n";
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadPly(text, mesh, error)) << error;
    // Floating-point colours are scaled by 255 and then clamped: 0.5 gives 127.5, rounded to 128,
    // 0.2 gives 51, 2 ends at 255 and -1 at 0. Integer colours are clamped without scaling, so 300
    // becomes 255, -4 becomes 0 and 17 stays 17.
    const std::uint8_t expected[3][3] = {{255, 255, 0}, {128, 0, 51}, {255, 17, 0}};
    for (int i = 0; i < 3; ++i)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(expected[i][c], mesh.GetVertexColor(i)[c]) << "vertex " << i << " channel " << c;
    }
}

TEST(CPlyFileTest, PartialColourPropertiesLeaveTheMeshUncoloured)
{
    // Blue is missing, so red and green alone do not count as a colour. Their values must still be
    // passed over, or the coordinates of the next vertex would be wrong.
    const std::string text = std::string(kHeaderStart) +
                             "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                             "property uchar red\nproperty uchar green\n"
                             "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                             "0 0 0 1 2\n1 0 0 3 4\n0 1 0 5 6\n3 0 1 2\n";
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadPly(text, mesh, error)) << error;
    EXPECT_FALSE(mesh.IsColored());
    EXPECT_FLOAT_EQ(1.0f, mesh.GetVertex(1).x);
}

TEST(CPlyFileTest, FacesOfFewerThanThreeVerticesAreLeftOutAndCounted)
{
    CBytes bytes;
    bytes.Text("ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
               "property float z\nelement face 5\nproperty list uchar int vertex_indices\nend_header\n");
    bytes.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // The lists have 0, 1, 3, 2 and 3 entries, so three of the five faces are too short. In a
    // binary body the indices of a short face still have to be consumed, otherwise the next count
    // would be read from the middle of them.
    bytes.Value<std::uint8_t>(0);
    bytes.Value<std::uint8_t>(1).Value(0);
    bytes.Value<std::uint8_t>(3).Value(0).Value(1).Value(2);
    bytes.Value<std::uint8_t>(2).Value(0).Value(1);
    bytes.Value<std::uint8_t>(3).Value(2).Value(1).Value(0);
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadPly(bytes.Get(), mesh, error));
    EXPECT_EQ("PLY data: 3 faces with fewer than 3 vertices were left out", error);
    ASSERT_EQ(2, mesh.GetTriangleCount());
    // Triangle 1 comes from the fifth face, 2 1 0. Starting at vertex 2 proves that the faces were
    // read in step after the short ones.
    EXPECT_EQ(2, mesh.GetTriangle(1).GetVertex(0));
}

TEST(CPlyFileTest, StreamPositionEndsAfterTheLastElement)
{
    CMesh cube;
    MeshGenerator::ToMesh(MeshGenerator::MakeColoredCube(), cube);
    const std::string binary = WritePly(cube, true);
    const std::string ascii = std::string(kHeaderStart) +
                              "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                              "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                              "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    for (const std::string& ply : {binary, ascii})
    {
        Toolbox::CMemoryFile file;
        // Puts foreign data directly behind the last element. A reader that takes in more than its
        // own data and does not step back would end past the size of the PLY part; the text
        // variant must stop just after its last line break.
        const std::string bytes = ply + "NEXT";
        file.Assign(bytes.data(), bytes.size());
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(CPlyFile::Read(file, mesh, false, CProgressManager(), error)) << error;
        EXPECT_EQ(static_cast<long>(ply.size()), file.Tell());
    }
}

namespace
{

struct BadPlyCase
{
    const char* name;
    // A std::string because binary bodies contain zero bytes, at which a C string would end.
    std::string bytes;
    const char* why;
};

// The optional argument names two types, that of the list's count and that of its items, so a case
// can declare unsuitable ones. The counts are only announced; the caller appends a body that may
// not match them.
std::string BinaryHeader(int vertices, int faces, const char* faceList = "uchar int")
{
    return "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
           "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(faces) +
           "\nproperty list " + faceList + " vertex_indices\nend_header\n";
}

std::string AsciiFile(const std::string& vertexCount, const std::string& body)
{
    return std::string(kHeaderStart) + "element vertex " + vertexCount +
           "\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 1\nproperty list uchar int vertex_indices\nend_header\n" +
           body;
}

// Nine floats make 36 bytes, the full body of three vertices. The binary cases append their faces
// to it.
const std::string kTriangleVertices = CBytes().Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Get();

// Each case is meant to fail at one particular check, so it has to pass the ones before it. For
// TruncatedInsideFace the least possible size is 36 + 2 = 38 bytes and the data has 36 + 13 + 5 =
// 54, so the size check lets it through and face 1 runs out. TruncatedVertices has 30 of the 36
// bytes its vertices need and already fails on size.
std::vector<BadPlyCase> BadPlyCases()
{
    // The least sizes in the messages come from the header: 2000000000 vertices of 12 bytes and
    // one byte for a face's count make 24000000001. As text, a vertex needs at least six
    // characters and a face two, so 100000000 vertices and one face need 600000002. AsciiEndsEarly
    // needs 3 * 6 + 2 = 20 characters, and its three vertex lines have only 18. The five
    // additional line breaks raise that to 23, so that the missing face is reported and not the
    // size.
    return {
        {"NotPly", "plx\nformat ascii 1.0\n", "PLY data: not a PLY file"},
        {"Empty", "", "not a PLY file"},
        {"UnknownFormat", "ply\nformat binary_middle_endian 1.0\nend_header\n",
         "header line 2: unknown PLY format 'binary_middle_endian'"},
        {"UnknownVersion", "ply\nformat ascii 2.0\nend_header\n", "unsupported PLY version '2.0'"},
        {"UnknownType", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float128 x\nend_header\n",
         "header line 4: unknown property type 'float128'"},
        {"MisspeltElementIsSkippedAsText", "ply\nformat ascii 1.0\nelemnt vertex 1\nend_header\n",
         "declares no vertex element"},
        {"NegativeCount", AsciiFile("-3", ""), "the count -3 of element 'vertex' is outside 0 .. 2147483647"},
        {"CountNotANumber", AsciiFile("many", ""),
         "the count 'many' of element 'vertex' is not a whole number"},
        {"NoEndHeader", "ply\nformat ascii 1.0\nelement vertex 0\n", "without an \"end_header\" line"},
        {"NoFaceElement", "ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\nend_header\n",
         "declares no face element"},
        {"NoVertexElement", "ply\nformat ascii 1.0\nelement face 0\nend_header\n",
         "declares no vertex element"},
        {"MissingZ",
         "ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\nproperty float y\nelement face 0\n"
         "property list uchar int vertex_indices\nend_header\n",
         "lacks one of the properties x, y and z"},
        {"NoIndexList", BinaryHeader(0, 0).replace(BinaryHeader(0, 0).find("vertex_indices"), 14, "corners"),
         "the face element has no vertex_indices list"},
        {"FloatListLength", BinaryHeader(0, 0, "float int"), "must have an integer type"},
        {"FloatIndices", BinaryHeader(0, 0, "uchar float"),
         "the vertex indices of the faces must have an integer type"},
        {"HugeCountTinyBody", BinaryHeader(2000000000, 1) + kTriangleVertices,
         "the header announces 2000000000 vertices and 1 faces (at least 24000000001 bytes), but only 36 "
         "bytes"},
        {"TruncatedInsideFace",
         BinaryHeader(3, 2) + kTriangleVertices +
             CBytes().Value<std::uint8_t>(3).Value(0).Value(1).Value(2).Get() +
             CBytes().Value<std::uint8_t>(3).Value(0).Get(),
         "the data ends inside face 1 of the 2 the header announces"},
        {"TruncatedVertices", BinaryHeader(3, 0) + kTriangleVertices.substr(0, 30), "only 30 bytes"},
        {"IndexPastVertexCount",
         BinaryHeader(3, 1) + kTriangleVertices +
             CBytes().Value<std::uint8_t>(3).Value(0).Value(3).Value(1).Get(),
         "PLY data: face 0 uses vertex 3, but the file has 3 vertices"},
        {"UnsignedIndexPastEnd",
         BinaryHeader(3, 1, "uchar uint") + kTriangleVertices +
             CBytes().Value<std::uint8_t>(3).Value(0).Value(1).Value(0xFFFFFFFFu).Get(),
         "face 0 uses vertex 4294967295, but the file has 3 vertices"},
        {"NegativeListLength",
         BinaryHeader(3, 1, "int int") + kTriangleVertices +
             CBytes().Value(-1).Value(0).Value(1).Value(2).Get(),
         "face 0 has a list of negative length"},
        {"AsciiNegativeIndex", AsciiFile("3", "0 0 0\n1 0 0\n0 1 0\n3 0 -1 2\n"),
         "line 13: face 0 uses vertex -1, but the file has 3 vertices"},
        {"AsciiTooFewValues", AsciiFile("3", "0 0 0\n1 0\n0 1 0\n3 0 1 2\n"),
         "line 11: vertex 1 has 2 values, fewer than its properties need"},
        {"AsciiNotANumber", AsciiFile("3", "0 0 0\n1 zero 0\n0 1 0\n3 0 1 2\n"),
         "line 11: vertex 1: 'zero' is not a number"},
        {"AsciiIndexNotANumber", AsciiFile("3", "0 0 0\n1 0 0\n0 1 0\n3 0 1 two\n"),
         "line 13: face 0: 'two' is not a vertex index"},
        {"AsciiListLongerThanLine", AsciiFile("3", "0 0 0\n1 0 0\n0 1 0\n4 0 1 2\n"),
         "line 13: face 0 announces a list of 4 values, but the line has only 3 more"},
        {"AsciiEndsEarly", AsciiFile("3", "0 0 0\n1 0 0\n0 1 0\n\n\n\n\n\n"),
         "the text ends before face 0 of the 1 the header announces"},
        {"AsciiHugeCount", AsciiFile("100000000", "0 0 0\n"),
         "the header announces 100000000 vertices and 1 faces (at least 600000002 characters), but only 6"},
    };
}

} // namespace

TEST(CPlyFileTest, RejectsBadFilesWithAReasonAndLeavesTheMeshAlone)
{
    for (const BadPlyCase& c : BadPlyCases())
    {
        SCOPED_TRACE(c.name);
        CMesh mesh;
        // A fresh mesh with known contents for each case, so that damage done by one case cannot
        // show up in another.
        MeshFileTest::MakeSentinelMesh(mesh);
        std::string error;
        EXPECT_FALSE(ReadPly(c.bytes, mesh, error));
        // Searches for the expected words anywhere in the message, since most cases leave out its
        // beginning or end.
        EXPECT_NE(std::string::npos, error.find(c.why)) << "message: " << error;
        MeshFileTest::ExpectSentinelMesh(mesh);
    }
}

TEST(CPlyFileTest, EveryTruncationOfAValidFileFails)
{
    CMesh torus;
    MeshGenerator::ToMesh(MeshGenerator::MakeTorus(5, 4, 2.0f, 0.5f), torus);
    const std::string bytes = WritePly(torus, true);
    // Goes through every proper prefix, from the empty file to the one lacking just its last byte.
    // The writer puts nothing behind the last face, so even one missing byte cuts into required
    // data. The checks are fatal, which stops the loop at the first length that fails.
    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        CMesh mesh;
        std::string error;
        ASSERT_FALSE(ReadPly(bytes.substr(0, length), mesh, error)) << "length " << length;
        ASSERT_FALSE(error.empty());
        // The mesh starts empty, so vertices in it would mean that a partial result had been
        // handed over.
        ASSERT_EQ(0, mesh.GetVertexCount());
    }
}

TEST(CPlyFileTest, SaveAndLoadNameTheFileAndReplaceItWhole)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("skull.ply");
    CMesh sphere;
    const CGeneratedMesh generated = MeshGenerator::MakeSphere(4, 6, 1.0f);
    MeshGenerator::ToMesh(generated, sphere);
    CPlyFile writer;
    std::string error;
    ASSERT_TRUE(writer.Save(path, sphere, CProgressManager(), error)) << error;
    // Once the save has succeeded, no file with this additional ending may remain beside the real
    // one.
    EXPECT_FALSE(std::filesystem::exists(path + ".partial~"));

    CPlyFile reader;
    CMesh read;
    ASSERT_TRUE(reader.Load(path, read, CProgressManager(), error)) << error;
    MeshFileTest::ExpectMeshMatches(generated, read, true);
    // The remembered name is without the folder, which is available separately.
    EXPECT_EQ("skull.ply", reader.GetFileName());
    EXPECT_EQ(folder.File(""), reader.GetDirectory());

    // A face that points past the vertices is named with the file's name.
    std::string bad = BinaryHeader(3, 2) + kTriangleVertices +
                      CBytes().Value<std::uint8_t>(3).Value(0).Value(1).Value(2).Get() +
                      CBytes().Value<std::uint8_t>(3).Value(0).Value(7).Value(2).Get();
    // Replaces the good file at the same path. Its second face uses vertex 7 of only 3, so the
    // load fails after the header, the vertices and the first face have proved valid.
    StreamTest::WriteRawFile(path, std::vector<unsigned char>(bad.begin(), bad.end()));
    EXPECT_FALSE(reader.Load(path, read, CProgressManager(), error));
    EXPECT_EQ("skull.ply: face 1 uses vertex 7, but the file has 3 vertices", error);
    EXPECT_EQ("", reader.GetFileName());
    // The mesh still holds the sphere from the earlier load, which shows that a failing load does
    // not touch its target.
    MeshFileTest::ExpectMeshMatches(generated, read, true);
}

TEST(CPlyFileTest, SaveAndLoadReportFilesThatCannotBeOpened)
{
    StreamTest::TempFolder folder;
    CMesh cube;
    MeshGenerator::ToMesh(MeshGenerator::MakeColoredCube(), cube);
    CPlyFile file;
    std::string error;
    // The folder "missing" does not exist and Save is expected to fail rather than create it.
    EXPECT_FALSE(file.Save(folder.File("missing/cube.ply"), cube, CProgressManager(), error));
    // Position 0 means that the message must begin with these words. What follows them is left
    // open.
    EXPECT_EQ(0u, error.find("cube.ply: the file cannot be created")) << error;
    EXPECT_FALSE(file.Load(folder.File("absent.ply"), cube, CProgressManager(), error));
    EXPECT_EQ(0u, error.find("absent.ply: the file cannot be opened")) << error;
    // The sentinel check is applied to a coloured cube built here by the generator, so the two
    // must keep describing the same mesh. It shows that neither failed call changed the cube.
    MeshFileTest::ExpectSentinelMesh(cube);
}
