// Mesh files exchanged with OpenMesh: files it writes are read by our readers, files our writers make are
// read by it, and positions, triangles and colours are compared with the generated originals.

// gcc's maybe-uninitialised analysis trips over OpenMesh's property containers when they are instantiated.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"
#include "toolbox/MeshFileTestSupport.h"
#include "toolbox/MeshGenerator.h"
#include "toolbox/StreamTestSupport.h"

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <gtest/gtest.h>

#include <cstdio>
#include <array>
#include <set>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using MeshGenerator::CGeneratedMesh;
using OpenMeshTriangles = OpenMesh::TriMesh_ArrayKernelT<>;
using OpenMeshOptions = OpenMesh::IO::Options;

namespace
{

constexpr float kTolerance = MeshFileTest::kPositionTolerance;
// OpenMesh writes ASCII PLY coordinates with six significant digits.
constexpr float kAsciiTolerance = 1e-5f;

std::vector<CGeneratedMesh> TestMeshes()
{
    return {MeshGenerator::MakeSphere(9, 14, 3.0f), MeshGenerator::MakeTorus(12, 7, 2.0f, 0.6f),
            MeshGenerator::MakeColoredCube()};
}

// Adds the vertices in generated order, so a handle's idx() equals the index in the generated
// mesh; the comparisons below look up expected values by that index. The generated mesh must have
// a colour for every vertex, as colors[i] is read without a check.
OpenMeshTriangles ToOpenMesh(const CGeneratedMesh& generated)
{
    OpenMeshTriangles mesh;
    // OpenMesh stores vertex colours only once they are requested, so this has to come before
    // set_color.
    mesh.request_vertex_colors();
    std::vector<OpenMeshTriangles::VertexHandle> handles;
    for (std::size_t i = 0; i < generated.vertices.size(); ++i)
    {
        const Toolbox::CPoint<float>& p = generated.vertices[i];
        handles.push_back(mesh.add_vertex(OpenMeshTriangles::Point(p.x, p.y, p.z)));
        const MeshGenerator::Color& c = generated.colors[i];
        mesh.set_color(handles.back(), OpenMeshTriangles::Color(c[0], c[1], c[2]));
    }
    // OpenMesh refuses a face that would make an edge non-manifold and returns an invalid handle,
    // which is not looked at here. The generated triangles therefore have to be consistently
    // oriented for face j to be triangle j.
    for (const MeshGenerator::Triangle& t : generated.triangles)
        mesh.add_face(handles[t[0]], handles[t[1]], handles[t[2]]);
    return mesh;
}

// Checks an OpenMesh mesh against the generated one: same vertices in order, same faces in order (corners
// may start at another vertex of the face), colours when asked.
void ExpectOpenMeshMatches(const CGeneratedMesh& expected, const OpenMeshTriangles& actual, bool colors)
{
    // The counts are asserted first because the loops index the expected vertices and triangles
    // with the indices of the actual mesh.
    ASSERT_EQ(expected.vertices.size(), actual.n_vertices());
    ASSERT_EQ(expected.triangles.size(), actual.n_faces());
    for (const auto& vertex : actual.vertices())
    {
        const OpenMeshTriangles::Point& p = actual.point(vertex);
        const Toolbox::CPoint<float>& e = expected.vertices[vertex.idx()];
        ASSERT_NEAR(e.x, p[0], kTolerance) << "vertex " << vertex.idx();
        ASSERT_NEAR(e.y, p[1], kTolerance) << "vertex " << vertex.idx();
        ASSERT_NEAR(e.z, p[2], kTolerance) << "vertex " << vertex.idx();
        if (colors)
        {
            const OpenMeshTriangles::Color& c = actual.color(vertex);
            const MeshGenerator::Color& ec = expected.colors[vertex.idx()];
            // Colours are compared exactly, as both sides hold them as whole channel values. The
            // parentheses around the braced colour keep its commas from being taken as separators
            // of macro arguments.
            ASSERT_EQ(ec, (MeshGenerator::Color{c[0], c[1], c[2]})) << "colour of vertex " << vertex.idx();
        }
    }
    for (const auto& face : actual.faces())
    {
        MeshGenerator::Triangle corners;
        int k = 0;
        // The array has room for three corners, which is enough because a TriMesh holds triangles
        // only.
        for (const auto& vertex : face.vertices())
            corners[k++] = vertex.idx();
        ASSERT_EQ(MeshFileTest::Canonical(expected.triangles[face.idx()]), MeshFileTest::Canonical(corners))
            << "face " << face.idx();
    }
}

// STL keeps no shared vertices: compares the corner positions of every facet in order.
template <typename CornerPosition>
void ExpectSameFacets(const CGeneratedMesh& expected, int facetCount, const CornerPosition& corner)
{
    // The facet count has to match before the loop, which uses j both for the expected triangle
    // and for the callback. Corner order matters too: the callback must return for k the corner
    // that the generated triangle lists at k, so a facet starting elsewhere has to be turned back
    // by the callback.
    ASSERT_EQ(static_cast<int>(expected.triangles.size()), facetCount);
    for (int j = 0; j < facetCount; ++j)
    {
        for (int k = 0; k < 3; ++k)
        {
            const Toolbox::CPoint<float> got = corner(j, k);
            const Toolbox::CPoint<float>& want = expected.vertices[expected.triangles[j][k]];
            ASSERT_NEAR(want.x, got.x, kTolerance) << "facet " << j << " corner " << k;
            ASSERT_NEAR(want.y, got.y, kTolerance) << "facet " << j << " corner " << k;
            ASSERT_NEAR(want.z, got.z, kTolerance) << "facet " << j << " corner " << k;
        }
    }
}

// One way of having OpenMesh write a file. The extension selects OpenMesh's writer and, in the
// test, our reader; the options are kept as raw flag bits so that they can be combined with |. The
// colors field says whether the file carries colours to compare.
struct OpenMeshWrite
{
    const char* name;
    const char* extension;
    OpenMeshOptions::value_type options;
    bool colors;
    float tolerance;
};

} // namespace

// Each of the three meshes is written in each of the seven variants and read back by our reader,
// so a failure is traced to one mesh and one variant by its scope message.
TEST(MeshFileInteropTest, PlyAndObjFilesWrittenByOpenMeshReadTheSame)
{
    const OpenMeshWrite writes[] = {
        {"PlyAscii", ".ply", OpenMeshOptions::VertexColor, true, kAsciiTolerance},
        {"PlyAsciiWithNormalsAndAlpha", ".ply",
         OpenMeshOptions::VertexColor | OpenMeshOptions::VertexNormal | OpenMeshOptions::ColorAlpha, true,
         kAsciiTolerance},
        {"PlyBinary", ".ply", OpenMeshOptions::Binary | OpenMeshOptions::VertexColor, true, kTolerance},
        {"PlyBinaryBigEndian", ".ply",
         OpenMeshOptions::Binary | OpenMeshOptions::MSB | OpenMeshOptions::VertexColor, true, kTolerance},
        {"PlyBinaryFloatColours", ".ply",
         OpenMeshOptions::Binary | OpenMeshOptions::VertexColor | OpenMeshOptions::ColorFloat |
             OpenMeshOptions::VertexNormal,
         true, kTolerance},
        {"PlyWithoutColours", ".ply", OpenMeshOptions::Binary, false, kTolerance},
        {"Obj", ".obj", OpenMeshOptions::Default, false, kTolerance},
    };
    StreamTest::TempFolder folder;
    for (const CGeneratedMesh& generated : TestMeshes())
    {
        OpenMeshTriangles source = ToOpenMesh(generated);
        // OpenMesh computes vertex normals from the face normals, so both are requested before
        // update_normals. The variants with VertexNormal need them in the source mesh.
        source.request_vertex_normals();
        source.request_face_normals();
        source.update_normals();
        for (const OpenMeshWrite& write : writes)
        {
            SCOPED_TRACE(generated.name + " " + write.name);
            // The name depends on the variant alone, so the next mesh overwrites the file. Each
            // file is therefore read and compared before the loop moves on.
            const std::string path = folder.File(std::string(write.name) + write.extension);
            ASSERT_TRUE(OpenMesh::IO::write_mesh(source, path, OpenMeshOptions(write.options)));
            CMesh mesh;
            std::string error;
            // The extension is a plain character pointer; with a std::string on the other side the
            // comparison is between texts and not between addresses.
            const bool read = write.extension == std::string(".ply")
                                  ? CPlyFile().Load(path, mesh, CProgressManager(), error)
                                  : CObjFile().Load(path, mesh, CProgressManager(), error);
            ASSERT_TRUE(read) << error;
            MeshFileTest::ExpectMeshMatches(generated, mesh, write.colors, true, write.tolerance);
        }
    }
}

TEST(MeshFileInteropTest, StlFilesWrittenByOpenMeshReadTheSame)
{
    StreamTest::TempFolder folder;
    for (const CGeneratedMesh& generated : TestMeshes())
    {
        const OpenMeshTriangles source = ToOpenMesh(generated);
        for (bool binary : {false, true})
        {
            SCOPED_TRACE(generated.name + (binary ? " binary" : " ASCII"));
            const std::string path = folder.File(binary ? "binary.stl" : "ascii.stl");
            // Without the Binary flag OpenMesh writes the text form of STL.
            ASSERT_TRUE(OpenMesh::IO::write_mesh(
                source, path, binary ? OpenMeshOptions(OpenMeshOptions::Binary) : OpenMeshOptions()));
            CMesh mesh;
            std::string error;
            ASSERT_TRUE(CStlFile().Load(path, mesh, CProgressManager(), error)) << error;
            // The facets' corners are joined as the other library joins them when it reads the file.
            OpenMeshTriangles theirs;
            ASSERT_TRUE(OpenMesh::IO::read_mesh(theirs, path));
            EXPECT_EQ(static_cast<int>(theirs.n_vertices()), mesh.GetVertexCount());
            // Each STL facet carries its own three corner positions, so n facets bring 3n of them.
            // Joining equal positions has to restore the generated vertex count, which requires
            // test meshes without two vertices in the same place.
            EXPECT_EQ(static_cast<int>(generated.vertices.size()), mesh.GetVertexCount());
            ExpectSameFacets(generated, mesh.GetTriangleCount(),
                             [&](int j, int k) { return mesh.GetVertex(mesh.GetTriangle(j).GetVertex(k)); });
        }
    }
}

// A real scan's STL file: its facets' corners are joined into the same vertices as the other library makes
// of them, and the figure comes out as a connected surface instead of loose facets.
TEST(MeshFileInteropTest, ARealStlScanIsJoinedAsTheOtherLibraryJoinsIt)
{
    const std::string path = TESSOREL_TEST_DATA_DIR "/wuson.stl";
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(CStlFile().Load(path, mesh, CProgressManager(), error)) << error;
    OpenMeshTriangles theirs;
    ASSERT_TRUE(OpenMesh::IO::read_mesh(theirs, path));
    // This number belongs to the data file and has to change with it.
    EXPECT_EQ(3732, mesh.GetTriangleCount());
    // The other library splits a vertex where its surface is not a manifold, so it may hold one position
    // twice; the positions it holds are the ones joined here.
    std::set<std::array<float, 3>> positions;
    // The set compares coordinates by value without a tolerance, so just the vertices that
    // OpenMesh split, which have identical positions, fall together.
    for (const auto vertex : theirs.vertices())
    {
        const auto p = theirs.point(vertex);
        positions.insert({p[0], p[1], p[2]});
    }
    EXPECT_EQ(static_cast<int>(positions.size()), mesh.GetVertexCount());
    // A closed triangle surface has about half as many vertices as facets by Euler's formula. Left
    // unjoined, the 3732 facets would give 3 * 3732 = 11196 vertices and the comparison would
    // fail.
    EXPECT_LT(mesh.GetVertexCount(), mesh.GetTriangleCount()) << "about half as many vertices as facets";
    std::vector<std::vector<int>> components;
    mesh.FindConnectedComponents(components);
    // If no corners were shared, each facet would be a component of its own.
    EXPECT_LT(components.size(), 100u) << "the figure's parts, not thousands of loose facets";
    std::printf("wuson.stl: %d facets, %d vertices (the other library: %d), %zu components\n",
                mesh.GetTriangleCount(), mesh.GetVertexCount(), static_cast<int>(theirs.n_vertices()),
                components.size());
}

TEST(MeshFileInteropTest, PlyAndObjFilesWeWriteReadTheSameInOpenMesh)
{
    StreamTest::TempFolder folder;
    for (const CGeneratedMesh& generated : TestMeshes())
    {
        CMesh mesh;
        MeshGenerator::ToMesh(generated, mesh);
        for (bool littleEndian : {true, false})
        {
            SCOPED_TRACE(generated.name + (littleEndian ? " PLY little-endian" : " PLY big-endian"));
            const std::string path = folder.File("ours.ply");
            Toolbox::CFile file;
            ASSERT_TRUE(file.Open(path, Toolbox::CGenericFile::kAccessWrite));
            // The byte order is chosen after opening and before the first write, so that it holds
            // for the whole file.
            file.SetLittleEndian(littleEndian);
            std::string error;
            ASSERT_TRUE(CPlyFile::Write(file, mesh, true, CProgressManager(), error)) << error;
            // The file is closed before OpenMesh opens the same path, so that it finds the
            // complete contents.
            file.Close();
            OpenMeshTriangles read;
            read.request_vertex_colors();
            // The options work in both directions: on the call they ask for colours, and
            // afterwards they tell what the file delivered. The check below would therefore notice
            // a file without colours. The colour property also has to be requested on the mesh, or
            // the reader would have nowhere to put them.
            OpenMeshOptions options = OpenMeshOptions::VertexColor;
            ASSERT_TRUE(OpenMesh::IO::read_mesh(read, path, options));
            EXPECT_TRUE(options.check(OpenMeshOptions::VertexColor));
            ExpectOpenMeshMatches(generated, read, true);
        }
        SCOPED_TRACE(generated.name + " OBJ");
        const std::string path = folder.File("ours.obj");
        std::string error;
        ASSERT_TRUE(CObjFile().Save(path, mesh, CProgressManager(), error)) << error;
        OpenMeshTriangles read;
        ASSERT_TRUE(OpenMesh::IO::read_mesh(read, path));
        // No colour property was requested for this mesh, so the comparison must not ask for
        // colours.
        ExpectOpenMeshMatches(generated, read, false);
    }
}

TEST(MeshFileInteropTest, StlFilesWeWriteReadTheSameInOpenMesh)
{
    StreamTest::TempFolder folder;
    for (const CGeneratedMesh& generated : TestMeshes())
    {
        SCOPED_TRACE(generated.name);
        CMesh mesh;
        MeshGenerator::ToMesh(generated, mesh);
        const std::string path = folder.File("ours.stl");
        std::string error;
        ASSERT_TRUE(CStlFile().Save(path, mesh, CProgressManager(), error)) << error;
        OpenMeshTriangles read;
        OpenMeshOptions options = OpenMeshOptions::Binary;
        ASSERT_TRUE(OpenMesh::IO::read_mesh(read, path, options));
        ExpectSameFacets(
            generated, static_cast<int>(read.n_faces()),
            [&](int j, int k)
            {
                // Walks around the face in its orientation, so the three corners come in the
                // generated cyclic order, though possibly from another start.
                auto vertex = read.fv_begin(read.face_handle(j));
                // OpenMesh may start a face at another corner: find the rotation that puts corner 0 first.
                std::array<OpenMeshTriangles::Point, 3> corners;
                for (int c = 0; c < 3; ++c, ++vertex)
                    corners[c] = read.point(*vertex);
                const Toolbox::CPoint<float>& first = generated.vertices[generated.triangles[j][0]];
                // If no corner matches, start stays 0 and the position comparison in
                // ExpectSameFacets reports the difference.
                int start = 0;
                for (int c = 0; c < 3; ++c)
                {
                    if ((corners[c] - OpenMeshTriangles::Point(first.x, first.y, first.z)).norm() <=
                        kTolerance)
                        start = c;
                }
                // If OpenMesh lists the generated corners as 2, 0, 1, corner 0 is found at start =
                // 1, and k = 0, 1, 2 reads the places 1, 2, 0. This is a rotation only, so a facet
                // with reversed orientation still fails.
                const OpenMeshTriangles::Point& p = corners[(start + k) % 3];
                return Toolbox::CPoint<float>(p[0], p[1], p[2]);
            });
    }
}

namespace
{

// Binary mode keeps every byte as it is, which the byte offsets and the rewriting of binary files
// depend on. A file that cannot be opened gives an empty string; the callers notice it when their
// search or size check fails.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the file is complete when a
// reader opens it next. An existing file is replaced.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

// Files as other programs leave them: a free-text line in a PLY header, an ASCII STL whose text ends after
// the last facet. OpenMesh and our readers must agree on them.
TEST(MeshFileInteropTest, FieldVariantsOfOpenMeshFilesReadTheSame)
{
    StreamTest::TempFolder folder;
    const CGeneratedMesh generated = MeshGenerator::MakeTorus(12, 7, 2.0f, 0.6f);
    const OpenMeshTriangles source = ToOpenMesh(generated);

    const std::string plyPath = folder.File("exported.ply");
    ASSERT_TRUE(OpenMesh::IO::write_mesh(source, plyPath, OpenMeshOptions(OpenMeshOptions::Binary)));
    std::string ply = ReadText(plyPath);
    // The header precedes the binary data, so the first match is the header's own line and not a
    // chance sequence in the body.
    const std::size_t element = ply.find("element vertex");
    ASSERT_NE(std::string::npos, element);
    // The inserted text ends in a newline and goes in at the start of the element line, so it
    // forms a line of its own. The vertex and face data move back by its length but are otherwise
    // unchanged.
    ply.insert(element, "Created by a surface scanner, version 3\n");
    WriteText(plyPath, ply);
    {
        SCOPED_TRACE("PLY with a free-text header line");
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(CPlyFile().Load(plyPath, mesh, CProgressManager(), error)) << error;
        OpenMeshTriangles theirs;
        ASSERT_TRUE(OpenMesh::IO::read_mesh(theirs, plyPath));
        // The file was written without the VertexColor option, so there are no colours to compare.
        ExpectOpenMeshMatches(generated, theirs, false);
        MeshFileTest::ExpectMeshMatches(generated, mesh, false);
    }

    const std::string stlPath = folder.File("exported.stl");
    ASSERT_TRUE(OpenMesh::IO::write_mesh(source, stlPath));
    std::string stl = ReadText(stlPath);
    const std::size_t end = stl.rfind("endsolid");
    ASSERT_NE(std::string::npos, end);
    // Keeps everything before the closing keyword, so the last facet is still complete and only
    // the end marker is gone.
    WriteText(stlPath, stl.substr(0, end));
    {
        SCOPED_TRACE("ASCII STL without endsolid");
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(CStlFile().Load(stlPath, mesh, CProgressManager(), error)) << error;
        OpenMeshTriangles theirs;
        ASSERT_TRUE(OpenMesh::IO::read_mesh(theirs, stlPath));
        EXPECT_EQ(static_cast<int>(theirs.n_faces()), mesh.GetTriangleCount());
        ExpectSameFacets(generated, mesh.GetTriangleCount(),
                         [&](int j, int k) { return mesh.GetVertex(mesh.GetTriangle(j).GetVertex(k)); });
    }
}

// OpenMesh does not read STL colours: the colour words we write are decoded here by the common layout
// (bit 15 set, red in bits 10-14, green in 5-9, blue in 0-4).
TEST(MeshFileInteropTest, StlColourWordsWeWriteHaveTheCommonLayout)
{
    StreamTest::TempFolder folder;
    const CGeneratedMesh generated = MeshGenerator::MakeColoredCube();
    CMesh mesh;
    MeshGenerator::ToMesh(generated, mesh);
    const std::string path = folder.File("coloured.stl");
    std::string error;
    ASSERT_TRUE(CStlFile().Save(path, mesh, CProgressManager(), error)) << error;
    const std::string bytes = ReadText(path);
    // A binary STL has an 80-byte header and a 4-byte facet count, 84 bytes together, then 50
    // bytes for each facet: twelve floats (48 bytes) and a 16-bit word. The exact size also
    // ensures that the reads below stay inside the string.
    ASSERT_EQ(84 + 50 * generated.triangles.size(), bytes.size());
    for (std::size_t j = 0; j < generated.triangles.size(); ++j)
    {
        std::uint16_t word = 0;
        // The word follows the 48 bytes of floats in its facet: for facet 1 it starts at 84 + 50 +
        // 48 = 182. Copying the bytes avoids reading characters through a pointer to another type.
        std::memcpy(&word, bytes.data() + 84 + 50 * j + 48, 2); // the test machine is little-endian
        ASSERT_TRUE(word & 0x8000) << "facet " << j;
        const int decoded[3] = {(word >> 10) & 31, (word >> 5) & 31, word & 31};
        for (int channel = 0; channel < 3; ++channel)
        {
            // A facet has room for a single colour, so the expected one is the mean of its three
            // vertex colours.
            float mean = 0.0f;
            for (int corner : generated.triangles[j])
                mean += generated.colors[corner][channel] / 3.0f;
            // Channels shrink from 0-255 to 0-31. A mean of 128 gives 15.56: the nearest value 16
            // is 0.44 away and passes, while a truncated 15 would be 0.56 away and fail. The 0.01
            // above half a step leaves room for float rounding.
            EXPECT_NEAR(mean / 255.0f * 31.0f, decoded[channel], 0.51f)
                << "facet " << j << " channel " << channel;
        }
    }
}

namespace
{

// A torus with a normal and texture coordinates at every vertex, built in OpenMesh.
OpenMeshTriangles TorusWithNormalsAndTextureCoordinates(const CGeneratedMesh& generated)
{
    OpenMeshTriangles mesh = ToOpenMesh(generated);
    mesh.request_vertex_normals();
    mesh.request_face_normals();
    // Like normals, texture coordinates need their property before set_texcoord2D can store them.
    mesh.request_vertex_texcoords2D();
    mesh.update_normals();
    for (const auto& vertex : mesh.vertices())
    {
        const OpenMeshTriangles::Point& p = mesh.point(vertex);
        // The coordinates follow from the vertex position, so values kept for a vertex with
        // another x or y show up in the comparison.
        mesh.set_texcoord2D(vertex, OpenMeshTriangles::TexCoord2D(0.25f * p[0] + 0.5f, 0.125f * p[1]));
    }
    return mesh;
}

// Our mesh keeps the other library's normals and texture coordinates, vertex by vertex.
void ExpectKeptFromOpenMesh(const OpenMeshTriangles& theirs, const CMesh& ours, float tolerance)
{
    const CVertexFileAttributes* kept = ours.GetFileAttributes();
    // The pointer may be null, so this has to stop the function before the sizes are read. The
    // size checks then make sure that both arrays have an entry for every vertex index used below.
    ASSERT_NE(nullptr, kept);
    ASSERT_EQ(theirs.n_vertices(), kept->normals.size());
    ASSERT_EQ(theirs.n_vertices(), kept->textureCoordinates.size());
    for (const auto& vertex : theirs.vertices())
    {
        const std::size_t i = static_cast<std::size_t>(vertex.idx());
        const auto& n = theirs.normal(vertex);
        const auto& uv = theirs.texcoord2D(vertex);
        // With a tolerance of 0 the check demands equal values.
        ASSERT_NEAR(n[0], kept->normals[i].x, tolerance) << "vertex " << i;
        ASSERT_NEAR(n[1], kept->normals[i].y, tolerance) << "vertex " << i;
        ASSERT_NEAR(n[2], kept->normals[i].z, tolerance) << "vertex " << i;
        ASSERT_NEAR(uv[0], kept->textureCoordinates[i][0], tolerance) << "vertex " << i;
        ASSERT_NEAR(uv[1], kept->textureCoordinates[i][1], tolerance) << "vertex " << i;
    }
}

} // namespace

// Normals and texture coordinates pass both ways: a PLY the other library writes with them is read and
// saved again by us, and the other library reads from our file the values it wrote.
TEST(MeshFileInteropTest, NormalsAndTextureCoordinatesPassBothWays)
{
    StreamTest::TempFolder folder;
    const CGeneratedMesh generated = MeshGenerator::MakeTorus(12, 7, 2.0f, 0.6f);
    const OpenMeshTriangles source = TorusWithNormalsAndTextureCoordinates(generated);
    // What the files carry, kept apart from the format flags in each case: it is combined with
    // them for writing and used alone to ask for the values when reading back.
    const OpenMeshOptions::value_type values =
        OpenMeshOptions::VertexNormal | OpenMeshOptions::VertexTexCoord;
    struct Write
    {
        const char* name;
        OpenMeshOptions::value_type options;
        float tolerance;
    };
    // Binary files hold the floats themselves in either byte order, so they must come back
    // unchanged; only the text form loses digits.
    for (const Write& write : {Write{"binary", OpenMeshOptions::Binary, 0.0f},
                               Write{"big-endian", OpenMeshOptions::Binary | OpenMeshOptions::MSB, 0.0f},
                               Write{"ASCII", 0, kAsciiTolerance}})
    {
        SCOPED_TRACE(write.name);
        const std::string theirsPath = folder.File("theirs.ply");
        ASSERT_TRUE(OpenMesh::IO::write_mesh(source, theirsPath, OpenMeshOptions(write.options | values)));
        CPlyFile reader;
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(reader.Load(theirsPath, mesh, CProgressManager(), error)) << error;
        ExpectKeptFromOpenMesh(source, mesh, write.tolerance);

        // Both formats are saved from the mesh just loaded, so the values compared at the end have
        // passed through OpenMesh's writer, our reader, our writer and OpenMesh's reader.
        for (const char* extension : {".ply", ".obj"})
        {
            SCOPED_TRACE(extension);
            const std::string oursPath = folder.File(std::string("ours") + extension);
            ASSERT_TRUE(std::string(extension) == ".ply"
                            ? CPlyFile().Save(oursPath, mesh, CProgressManager(), error)
                            : CObjFile().Save(oursPath, mesh, CProgressManager(), error))
                << error;
            OpenMeshTriangles read;
            read.request_vertex_normals();
            read.request_vertex_texcoords2D();
            // Starts as the request for normals and texture coordinates; after reading, the two
            // checks below use it to see that the file really had them.
            OpenMeshOptions options(values);
            ASSERT_TRUE(OpenMesh::IO::read_mesh(read, oursPath, options));
            EXPECT_TRUE(options.check(OpenMeshOptions::VertexNormal));
            EXPECT_TRUE(options.check(OpenMeshOptions::VertexTexCoord));
            ASSERT_EQ(source.n_vertices(), read.n_vertices());
            for (const auto& vertex : source.vertices())
            {
                // A handle is only an index, so the one with the same number in the other mesh is
                // the same vertex as long as reading and saving kept the order. The equal counts
                // asserted before keep it in range.
                const auto here = read.vertex_handle(static_cast<unsigned>(vertex.idx()));
                // The length of the difference covers all components at once. The ASCII tolerance
                // applies to the binary cases as well, since the OBJ file is text.
                ASSERT_NEAR(0.0f, (source.normal(vertex) - read.normal(here)).norm(), kAsciiTolerance)
                    << "vertex " << vertex.idx();
                ASSERT_NEAR(0.0f, (source.texcoord2D(vertex) - read.texcoord2D(here)).norm(), kAsciiTolerance)
                    << "vertex " << vertex.idx();
            }
        }
    }
}
