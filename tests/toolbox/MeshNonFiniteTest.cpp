// Positions that are not finite numbers (NaN, infinity): every reader leaves out the triangles that use them
// and says how many, and no writer puts such a number into a file.

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"
#include "MeshFileTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <limits>
#include <string>

namespace
{

using Reader = bool (*)(Toolbox::CGenericFile&, CMesh&, bool, const CProgressManager&, std::string&);
using Loader = bool (*)(const std::string&, CMesh&, std::string&);
using Writer = bool (*)(Toolbox::CGenericFile&, const CMesh&, bool, const CProgressManager&, std::string&);

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Four finite vertices making two triangles of a unit square, and one triangle each on a NaN and an
// infinite vertex.
const char kPlyAscii[] = "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\n"
                         "property float z\nelement face 4\nproperty list uchar int vertex_indices\n"
                         "end_header\n0 0 0\n1 0 0\n1 1 0\n0 1 0\nnan 2 0\n3 inf 0\n"
                         "3 0 1 2\n3 0 2 3\n3 1 2 4\n3 2 3 5\n";
// OBJ counts vertices from 1, so "f 2 3 5" is the same triangle as "3 1 2 4" in the PLY text.
const char kObj[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv nan 2 0\nv 3 -inf 0\n"
                    "f 1 2 3\nf 1 3 4\nf 2 3 5\nf 3 4 6\n";
// STL repeats positions in each facet. The two finite facets have six corners at four distinct
// positions, which is why the load test can expect 4 vertices here as well. The last facet also
// carries a NaN normal.
const char kStlAscii[] = "solid s\n"
                         "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"
                         "endloop\nendfacet\n"
                         "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
                         "endloop\nendfacet\n"
                         "facet normal 0 0 1\nouter loop\nvertex 1 0 0\nvertex 1 1 0\nvertex nan 2 0\n"
                         "endloop\nendfacet\n"
                         "facet normal nan nan nan\nouter loop\nvertex 1 1 0\nvertex 0 1 0\nvertex 3 inf 0\n"
                         "endloop\nendfacet\nendsolid s\n";

// The same six vertices and four triangles as the ASCII PLY. Each face is a one-byte corner count
// followed by three ints, matching the "list uchar int" property in the header.
std::string BinaryPly()
{
    MeshFileTest::CBytes bytes(true);
    bytes.Text("ply\nformat binary_little_endian 1.0\nelement vertex 6\nproperty float x\nproperty float y\n"
               "property float z\nelement face 4\nproperty list uchar int vertex_indices\nend_header\n");
    bytes.Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, kNaN, 2, 0, 3, kInf, 0});
    for (auto t : {std::array<int, 3>{0, 1, 2}, {0, 2, 3}, {1, 2, 4}, {2, 3, 5}})
        bytes.Value<unsigned char>(3).Value(t[0]).Value(t[1]).Value(t[2]);
    return bytes.Get();
}

// An 80-byte header and a 4-byte facet count, then 50 bytes per facet: twelve floats (normal and
// three corners) and a 2-byte attribute. Four facets make 84 + 4 * 50 = 284 bytes.
std::string BinaryStl()
{
    MeshFileTest::CBytes bytes(true);
    bytes.Text(std::string(80, ' ')).Value<unsigned>(4);
    const float corners[4][9] = {{0, 0, 0, 1, 0, 0, 1, 1, 0},
                                 {0, 0, 0, 1, 1, 0, 0, 1, 0},
                                 {1, 0, 0, 1, 1, 0, kNaN, 2, 0},
                                 {1, 1, 0, 0, 1, 0, 3, -kInf, 0}};
    for (const auto& facet : corners)
    {
        bytes.Floats({0, 0, 1});
        for (float v : facet)
            bytes.Value(v);
        bytes.Value<unsigned short>(0);
    }
    return bytes.Get();
}

// An empty mesh passes too, so this says nothing about how many vertices a reader kept.
bool AllFinite(const CMesh& mesh)
{
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
    {
        const auto& p = mesh.GetVertex(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    }
    return true;
}

// Wraps the member call on a temporary File in a plain function, so that the three file classes
// fit the one Loader pointer type in the table.
template <typename File> bool LoadWith(const std::string& path, CMesh& mesh, std::string& error)
{
    return File().Load(path, mesh, CProgressManager(), error);
}

// One format's entry points with a sample file. load goes through a path on disk, while read and
// write work on an open file object, so the tests can use memory for those.
struct FormatCase
{
    const char* name;
    Loader load;
    Reader read;
    Writer write;
    std::string bytes;
};

// The samples hold the same geometry in each format, so the tests can expect the same counts for
// each row: 4 of 6 vertices and 2 of 4 triangles survive.
const FormatCase kFormats[] = {
    {"PlyAscii", &LoadWith<CPlyFile>, &CPlyFile::Read, &CPlyFile::Write, kPlyAscii},
    {"PlyBinary", &LoadWith<CPlyFile>, &CPlyFile::Read, &CPlyFile::Write, BinaryPly()},
    {"Obj", &LoadWith<CObjFile>, &CObjFile::Read, &CObjFile::Write, kObj},
    {"StlAscii", &LoadWith<CStlFile>, &CStlFile::Read, &CStlFile::Write, kStlAscii},
    {"StlBinary", &LoadWith<CStlFile>, &CStlFile::Read, &CStlFile::Write, BinaryStl()},
};

// The bytes as a file in a fresh folder of the test's own; its path.
std::string AsFile(const std::string& bytes, const std::string& name)
{
    // The process id in the folder name keeps test processes running at the same time from
    // overwriting each other's files. Within one process, a repeated name replaces the earlier
    // file.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessorel-nonfinite-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    // The stream is a temporary that is closed at the end of this statement, so the bytes are
    // flushed before the caller opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace

TEST(MeshNonFiniteTest, FilesLoseTrianglesOnNonFiniteVerticesAndSayHowMany)
{
    for (const FormatCase& c : kFormats)
    {
        SCOPED_TRACE(c.name);
        CMesh mesh;
        std::string note;
        // The last argument carries text on success too: here it is the note about what was left
        // out, not an error.
        ASSERT_TRUE(c.load(AsFile(c.bytes, std::string("mesh-") + c.name), mesh, note)) << note;
        EXPECT_EQ(2, mesh.GetTriangleCount());
        EXPECT_EQ(4, mesh.GetVertexCount());
        EXPECT_TRUE(AllFinite(mesh));
        EXPECT_NE(std::string::npos, note.find("not a finite number (NaN or infinite)")) << note;
        EXPECT_NE(std::string::npos, note.find("with the 2 triangles that use them")) << note;

        // What the writer makes of the mesh read back is whole and finite, and reads without a note.
        Toolbox::CMemoryFile written;
        std::string error;
        ASSERT_TRUE(c.write(written, mesh, false, CProgressManager(), error)) << error;
        Toolbox::CMemoryFile again;
        MeshFileTest::Fill(again, MeshFileTest::Written(written));
        CMesh reread;
        ASSERT_TRUE(c.read(again, reread, false, CProgressManager(), error)) << error;
        // A successful read may still leave a note, so the empty string is checked separately from
        // the return value.
        EXPECT_EQ("", error);
        EXPECT_EQ(2, reread.GetTriangleCount());
    }
}

TEST(MeshNonFiniteTest, FileWithOnlyNonFiniteVerticesIsRefused)
{
    CMesh mesh;
    // The mesh starts with known content, so the check at the end can tell whether the refused
    // load touched it.
    MeshFileTest::MakeSentinelMesh(mesh);
    std::string error;
    // The bad number sits in x, y and z in turn, so a reader that looked at one coordinate alone
    // would keep some of these vertices.
    EXPECT_FALSE(CObjFile().Load(AsFile("v nan 0 0\nv 1 inf 0\nv 0 1 nan\nf 1 2 3\n", "nan.obj"), mesh,
                                 CProgressManager(), error));
    EXPECT_NE(std::string::npos, error.find("no vertex has a position of finite numbers")) << error;
    MeshFileTest::ExpectSentinelMesh(mesh);
}

TEST(MeshNonFiniteTest, WritersRefuseAMeshWithANonFiniteVertex)
{
    for (const FormatCase& c : kFormats)
    {
        SCOPED_TRACE(c.name);
        // No reader brings such a number in, so the mesh is poisoned after reading (as an edit could).
        Toolbox::CMemoryFile file;
        MeshFileTest::Fill(file, c.bytes);
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(c.read(file, mesh, false, CProgressManager(), error)) << error;
        EXPECT_TRUE(AllFinite(mesh)) << "the reader left the non-finite vertices out";
        // One NaN and one infinity, in different vertices and coordinates. The message must count
        // both, so a writer cannot stop at the first one it finds.
        mesh.GetVertex(0).x = kNaN;
        mesh.GetVertex(1).y = -kInf;
        Toolbox::CMemoryFile written;
        EXPECT_FALSE(c.write(written, mesh, false, CProgressManager(), error));
        EXPECT_NE(std::string::npos, error.find("2 vertices have a position that is not a finite number"))
            << error;
        // Nothing may have been written, not even a header, so the check has to come before any
        // output.
        EXPECT_EQ(0, written.Tell());
    }
}

TEST(MeshNonFiniteTest, StlNormalOfOverflowingFacetIsWrittenAsZero)
{
    // Finite corners whose cross product overflows float.
    MeshFileTest::CBytes bytes(true);
    bytes.Text(std::string(80, ' ')).Value<unsigned>(1);
    // The first edge already overflows: 3e38 - (-3e38) = 6e38, above the float maximum of about
    // 3.4e38. The stored normal is (0, 0, 1), so a writer that merely passed it through would fail
    // the z check below.
    bytes.Floats({0, 0, 1, -3e38f, -3e38f, 0, 3e38f, -3e38f, 0, 0, 3e38f, 0}).Value<unsigned short>(0);
    Toolbox::CMemoryFile file;
    MeshFileTest::Fill(file, bytes.Get());
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(CStlFile::Read(file, mesh, false, CProgressManager(), error)) << error;
    Toolbox::CMemoryFile written;
    ASSERT_TRUE(CStlFile::Write(written, mesh, false, CProgressManager(), error)) << error;
    const std::string out = MeshFileTest::Written(written);
    // 80 header bytes, 4 for the count and 50 for the one facet. This must be an ASSERT, because
    // the copy below reads 12 bytes from offset 84.
    ASSERT_EQ(84u + 50u, out.size());
    float normal[3];
    std::memcpy(normal, out.data() + 84, sizeof normal);
    EXPECT_EQ(0.0f, normal[0]);
    EXPECT_EQ(0.0f, normal[1]);
    EXPECT_EQ(0.0f, normal[2]);
}
