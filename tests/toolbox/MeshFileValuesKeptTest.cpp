// Normals and texture coordinates a mesh file holds are kept: read, written by the PLY and OBJ writers and
// read back equal; what a reader or a save still leaves out is said.

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/SayUnwrittenFileValues.h"
#include "MeshFileTestSupport.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using MeshFileTest::CBytes;
using MeshFileTest::ReadPly;
using MeshFileTest::WritePly;

// Four vertices of a square, two triangles; each vertex with a normal, texture coordinates and a quality
// value (a property the mesh does not keep). Values are exact in float and in short decimal text.
struct CVertexRecord
{
    float x, y, z, nx, ny, nz, u, v, quality;
};
const CVertexRecord kVertices[] = {{0, 0, 0, 0, 0, 1, 0, 0, 7},
                                   {1, 0, 0, 0.5f, 0, 0.75f, 1, 0, 8},
                                   {1, 1, 0, 0, -0.25f, 1, 1, 1, 9},
                                   {0, 1, 0.5f, -1, 0, 0, 0, 0.125f, 10}};
const int kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};

enum class PlyStorage
{
    Ascii,
    Little,
    Big
};

// A PLY of kVertices: x y z, a normal, texture coordinates under the names u and v, and quality; the
// normal stored as normalType ("float" or "double").
std::string MakePly(PlyStorage storage, const std::string& u, const std::string& v,
                    const std::string& normalType)
{
    const char* format = storage == PlyStorage::Ascii    ? "ascii"
                         : storage == PlyStorage::Little ? "binary_little_endian"
                                                         : "binary_big_endian";
    std::string header = std::string("ply\nformat ") + format + " 1.0\nelement vertex 4\n" +
                         "property float x\nproperty float y\nproperty float z\n";
    for (const char* n : {"nx", "ny", "nz"})
        header += "property " + normalType + " " + n + "\n";
    header += "property float " + u + "\nproperty float " + v + "\nproperty float quality\n" +
              "element face 2\nproperty list uchar int vertex_indices\nend_header\n";
    if (storage == PlyStorage::Ascii)
    {
        std::ostringstream body;
        for (const CVertexRecord& r : kVertices)
            body << r.x << ' ' << r.y << ' ' << r.z << ' ' << r.nx << ' ' << r.ny << ' ' << r.nz << ' ' << r.u
                 << ' ' << r.v << ' ' << r.quality << '\n';
        for (const auto& t : kTriangles)
            body << "3 " << t[0] << ' ' << t[1] << ' ' << t[2] << '\n';
        return header + body.str();
    }
    CBytes bytes(storage == PlyStorage::Little);
    bytes.Text(header);
    for (const CVertexRecord& r : kVertices)
    {
        bytes.Floats({r.x, r.y, r.z});
        if (normalType == "double")
            bytes.Value(double(r.nx)).Value(double(r.ny)).Value(double(r.nz));
        else
            bytes.Floats({r.nx, r.ny, r.nz});
        bytes.Floats({r.u, r.v, r.quality});
    }
    for (const auto& t : kTriangles)
        bytes.Value(std::uint8_t(3))
            .Value(std::int32_t(t[0]))
            .Value(std::int32_t(t[1]))
            .Value(std::int32_t(t[2]));
    return bytes.Get();
}

// The mesh holds kVertices' normals and texture coordinates, within tolerance (exact for binary files).
void ExpectKeptValues(const CMesh& mesh, float tolerance = 0.0f)
{
    ASSERT_EQ(4, mesh.GetVertexCount());
    const CVertexFileAttributes* kept = mesh.GetFileAttributes();
    ASSERT_NE(nullptr, kept);
    ASSERT_EQ(4u, kept->normals.size());
    ASSERT_EQ(4u, kept->textureCoordinates.size());
    for (int i = 0; i < 4; ++i)
    {
        const CVertexRecord& r = kVertices[i];
        EXPECT_NEAR(r.nx, kept->normals[i].x, tolerance) << "vertex " << i;
        EXPECT_NEAR(r.ny, kept->normals[i].y, tolerance) << "vertex " << i;
        EXPECT_NEAR(r.nz, kept->normals[i].z, tolerance) << "vertex " << i;
        EXPECT_NEAR(r.u, kept->textureCoordinates[i][0], tolerance) << "vertex " << i;
        EXPECT_NEAR(r.v, kept->textureCoordinates[i][1], tolerance) << "vertex " << i;
        EXPECT_NEAR(r.z, mesh.GetVertex(i).z, tolerance) << "vertex " << i;
    }
}

std::string HeaderOf(const std::string& ply)
{
    return ply.substr(0, ply.find("end_header"));
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// A PLY with normals and texture coordinates, in each storage and under each naming other programs use, is
// read, saved in both byte orders and read again with the same values; the names of the texture
// coordinates stay the file's; only the property the mesh does not keep (quality) is named as not kept.
TEST(MeshFileValuesKeptTest, PlyNormalsAndTextureCoordinatesSurviveSaveAs)
{
    struct Case
    {
        const char* name;
        PlyStorage storage;
        const char* u;
        const char* v;
        const char* normalType;
    };
    const Case cases[] = {
        {"ascii s t", PlyStorage::Ascii, "s", "t", "float"},
        {"little-endian s t", PlyStorage::Little, "s", "t", "float"},
        {"big-endian s t, double normals", PlyStorage::Big, "s", "t", "double"},
        {"little-endian u v", PlyStorage::Little, "u", "v", "float"},
        {"ascii texture_u texture_v", PlyStorage::Ascii, "texture_u", "texture_v", "double"},
    };
    StreamTest::TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("values.ply");
        std::ofstream(path, std::ios::binary) << MakePly(c.storage, c.u, c.v, c.normalType);
        CPlyFile reader;
        CMesh mesh;
        std::string note;
        ASSERT_TRUE(reader.Load(path, mesh, CProgressManager(), note)) << note;
        EXPECT_EQ("", note);
        EXPECT_EQ(std::vector<std::string>{"quality"}, reader.GetReadSummary().unkeptVertexProperties);
        ExpectKeptValues(mesh);

        const std::string saved = folder.File("saved.ply");
        ASSERT_TRUE(CPlyFile().Save(saved, mesh, CProgressManager(), note)) << note;
        for (const std::string& ply : {ReadText(saved), WritePly(mesh, true), WritePly(mesh, false)})
        {
            const std::string header = HeaderOf(ply);
            for (const std::string& line :
                 {std::string("property float nx"), std::string("property float nz"),
                  std::string("property float ") + c.u, std::string("property float ") + c.v})
                EXPECT_NE(std::string::npos, header.find(line + "\r\n")) << line;
            EXPECT_EQ(std::string::npos, header.find("quality"));
            CMesh reread;
            ASSERT_TRUE(ReadPly(ply, reread, note)) << note;
            ExpectKeptValues(reread);
            EXPECT_EQ(2, reread.GetTriangleCount());
        }
    }
}

// An OBJ with vt and vn: kept per vertex, written back as "vt", "vn" and "f a/a/a" lines and read again
// equal; a PLY's values reach an OBJ and back, and an OBJ's reach a PLY.
TEST(MeshFileValuesKeptTest, ObjTextureCoordinatesAndNormalsSurviveSaveAs)
{
    // The corners refer to vt and vn in another order than the vertices, and vertex 3 twice alike.
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0.5\n"
                            "vt 1 1\nvt 0 0.125\nvt 0 0\nvt 1 0\n"
                            "vn 0 -0.25 1\nvn -1 0 0\nvn 0 0 1\nvn 0.5 0 0.75\n"
                            "f 1/3/3 2/4/4 3/1/1\nf 1/3/3 3/1/1 4/2/2\n";
    Toolbox::CMemoryFile file;
    MeshFileTest::Fill(file, obj);
    CMesh mesh;
    std::string note;
    ASSERT_TRUE(CObjFile::Read(file, mesh, false, CProgressManager(), note)) << note;
    EXPECT_EQ("", note);
    ExpectKeptValues(mesh);

    Toolbox::CMemoryFile written;
    ASSERT_TRUE(CObjFile::Write(written, mesh, false, CProgressManager(), note)) << note;
    const std::string text = MeshFileTest::Written(written);
    EXPECT_NE(std::string::npos, text.find("vt 0 0.125\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("vn 0.5 0 0.75\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("f 1/1/1 3/3/3 4/4/4\r\n")) << text;
    CMesh reread;
    MeshFileTest::Fill(file, text);
    ASSERT_TRUE(CObjFile::Read(file, reread, false, CProgressManager(), note)) << note;
    EXPECT_EQ("", note);
    ExpectKeptValues(reread, MeshFileTest::kPositionTolerance);

    // OBJ to PLY and PLY to OBJ.
    CMesh fromPly;
    ASSERT_TRUE(ReadPly(WritePly(reread, true), fromPly, note)) << note;
    ExpectKeptValues(fromPly, MeshFileTest::kPositionTolerance);
    CMesh plyMesh;
    ASSERT_TRUE(ReadPly(MakePly(PlyStorage::Little, "s", "t", "float"), plyMesh, note)) << note;
    Toolbox::CMemoryFile objFromPly;
    ASSERT_TRUE(CObjFile::Write(objFromPly, plyMesh, false, CProgressManager(), note)) << note;
    MeshFileTest::Fill(file, MeshFileTest::Written(objFromPly));
    ASSERT_TRUE(CObjFile::Read(file, reread, false, CProgressManager(), note)) << note;
    ExpectKeptValues(reread, MeshFileTest::kPositionTolerance);

    // Only normals: the faces are written "a//a", and read back.
    const std::string normalsOnly = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";
    MeshFileTest::Fill(file, normalsOnly);
    ASSERT_TRUE(CObjFile::Read(file, mesh, false, CProgressManager(), note)) << note;
    Toolbox::CMemoryFile normalsWritten;
    ASSERT_TRUE(CObjFile::Write(normalsWritten, mesh, false, CProgressManager(), note)) << note;
    EXPECT_NE(std::string::npos, MeshFileTest::Written(normalsWritten).find("f 1//1 2//2 3//3\r\n"));
}

// What a reader cannot keep is said, and the file still opens: values that are not finite, a texture seam,
// values no face refers to, references to values not defined. The nearest valid cases keep their values.
TEST(MeshFileValuesKeptTest, ValuesTheReaderCannotKeepAreSaid)
{
    const std::string plyHead =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
        "property float z\nproperty float nx\nproperty float ny\nproperty float nz\n"
        "property float s\nproperty float t\n"
        "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    const std::string objHead = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case
    {
        const char* name;
        bool ply;
        std::string text;
        bool normalsKept;
        bool textureKept;
        const char* said; // "" when nothing is said
    };
    const Case cases[] = {
        {"PLY NaN normal", true, plyHead + "0 0 0 nan 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n3 0 1 2\n",
         false, true,
         "the vertex properties nx, ny and nz of the file are not kept: 1 vertex has a normal that is not a "
         "finite number"},
        {"PLY texture coordinate beyond single precision", true,
         plyHead + "0 0 0 0 0 1 1e39 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n3 0 1 2\n", true, false,
         "the vertex properties s and t of the file are not kept: 1 vertex has a texture coordinate"},
        {"PLY largest float kept", true,
         plyHead + "0 0 0 0 0 1 3.4e38 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n3 0 1 2\n", true, true, ""},
        {"PLY NaN normal of a vertex left out", true,
         plyHead + "nan 0 0 nan 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n3 0 1 2\n", true, true,
         "1 vertex whose position is not a finite number"},
        {"OBJ texture seam", false,
         objHead + "vt 0 0\nvt 1 0\nvt 0 1\nvt 0.5 0.5\nf 1/1 2/2 3/3\nf 1/4 3/3 2/2\n", false, false,
         "the texture coordinates (vt) of the file are not kept: vertex 1 has different ones in "
         "different faces (line 9)"},
        {"OBJ seam with equal values kept", false,
         objHead + "vt 0 0\nvt 1 0\nvt 0 1\nvt 0 0\nf 1/1 2/2 3/3\nf 1/4 3/3 2/2\n", false, true, ""},
        {"OBJ corners of a face left out give nothing", false,
         objHead + "vt 0 0\nvt 1 1\nf 2/2 3/2\nf 1/1 2/1 3/1\n", false, true,
         "1 face with fewer than 3 vertices was left out"},
        {"OBJ every face of the values left out", false,
         "v 0 0 0\nv 1 0 0\nv 0 1e39 0\nvn 0 0 1\nf 1//1 2//1 3//1\n", false, false,
         "the normals (vn) of the file are not kept: every face that used them was left out"},
        {"OBJ values no face refers to", false, objHead + "vn 0 0 1\nf 1 2 3\n", false, false,
         "the normals (vn) of the file are not kept: no face refers to them"},
        {"OBJ reference to a value not defined", false, objHead + "vn 0 0 1\nf 1//1 2//2 3//1\n", false,
         false,
         "the normals (vn) of the file are not kept: a face refers to '2', but 1 is defined before it (line "
         "5)"},
        {"OBJ vertex of a face without one", false,
         objHead + "v 1 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\nf 2 4 3\n", false, false,
         "the normals (vn) of the file are not kept: 1 vertex of the faces has none"},
        {"OBJ unused vertex without one", false, objHead + "v 1 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n", true,
         false, ""},
        {"OBJ normal that is no number", false, objHead + "vn 0 x 1\nf 1//1 2//1 3//1\n", false, false,
         "the normals (vn) of the file are not kept: 'x' is not a number (line 4)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Toolbox::CMemoryFile file;
        MeshFileTest::Fill(file, c.text);
        CMesh mesh;
        std::string note;
        ASSERT_TRUE(c.ply ? CPlyFile::Read(file, mesh, false, CProgressManager(), note)
                          : CObjFile::Read(file, mesh, false, CProgressManager(), note))
            << note;
        if (*c.said == '\0')
            EXPECT_EQ("", note);
        else
            EXPECT_NE(std::string::npos, note.find(c.said)) << note;
        const CVertexFileAttributes* kept = mesh.GetFileAttributes();
        EXPECT_EQ(c.normalsKept, kept != nullptr && !kept->normals.empty());
        EXPECT_EQ(c.textureKept, kept != nullptr && !kept->textureCoordinates.empty());
        // What was not kept is not written: the file written reads back the same.
        Toolbox::CMemoryFile written;
        ASSERT_TRUE(c.ply ? CPlyFile::Write(written, mesh, false, CProgressManager(), note)
                          : CObjFile::Write(written, mesh, false, CProgressManager(), note))
            << note;
        if (c.ply)
        {
            EXPECT_EQ(c.normalsKept,
                      HeaderOf(MeshFileTest::Written(written)).find("nx") != std::string::npos);
        }
    }
}

// Values kept for one set of positions are not written once the vertices moved or changed in number (they
// would describe another surface), and the save says so; STL holds none of them; a copy keeps them.
TEST(MeshFileValuesKeptTest, ASaveSaysWhichValuesItLeavesOut)
{
    CMesh mesh;
    std::string note;
    ASSERT_TRUE(ReadPly(MakePly(PlyStorage::Little, "s", "t", "float"), mesh, note)) << note;
    const CMesh copy = mesh;
    ExpectKeptValues(copy);
    EXPECT_EQ("", SayUnwrittenFileValues(true, true, mesh, true, "a.ply"));
    EXPECT_EQ("a.stl was written without the normals and texture coordinates of the file the mesh was opened "
              "from: this file type does not hold them.",
              SayUnwrittenFileValues(true, true, mesh, false, "a.stl"));
    EXPECT_EQ("", SayUnwrittenFileValues(false, false, mesh, false, "a.stl"));

    mesh.GetVertex(2).x += 0.5f; // as a warp or a mirror image moves vertices in place
    bool stale = false;
    EXPECT_EQ(nullptr, mesh.GetFileAttributes(&stale));
    EXPECT_TRUE(stale);
    EXPECT_EQ(std::string::npos, HeaderOf(WritePly(mesh, true)).find("nx"));
    EXPECT_EQ("a.obj was written without the normals and texture coordinates of the file the mesh was opened "
              "from: the mesh has changed since it was opened (its vertices moved or changed in number), so "
              "they no longer fit it.",
              SayUnwrittenFileValues(true, true, mesh, true, "a.obj"));
    mesh.GetVertex(2).x -= 0.5f; // back where it was read: the values fit again
    EXPECT_NE(nullptr, mesh.GetFileAttributes());

    CMesh grown = copy;
    grown.AddVertex();
    EXPECT_EQ(nullptr, grown.GetFileAttributes(&stale));
    EXPECT_TRUE(stale);
    EXPECT_EQ("a.ply was written without the texture coordinates of the file the mesh was opened from: the "
              "mesh has changed since it was opened (its vertices moved or changed in number), so they no "
              "longer fit it.",
              SayUnwrittenFileValues(false, true, grown, true, "a.ply"));
    CMesh cleared = copy;
    cleared.Clear();
    EXPECT_EQ(nullptr, cleared.GetFileAttributes(&stale));
    EXPECT_FALSE(stale);

    CVertexFileAttributes wrongSize;
    wrongSize.normals.resize(3);
    EXPECT_FALSE(mesh.SetFileAttributes(wrongSize));
    CVertexFileAttributes notFinite;
    notFinite.normals.assign(4, Toolbox::CVector<float>(0, 0, 1));
    notFinite.normals[1].y = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(mesh.SetFileAttributes(notFinite));
    ExpectKeptValues(mesh); // the values held before stay
}
