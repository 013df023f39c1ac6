// Face colours of PLY files: read from ASCII and both binary orders (bytes or fractions), shared by the
// triangles of a polygon, kept through a save, and given up only where the triangles change.
#include "toolbox/CPlyFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/OpenedMeshFileOf.h"
#include "toolbox/SayUnwrittenFileValues.h"
#include "MeshFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using MeshFileTest::CBytes;

namespace
{

CMesh LoadBunny()
{
    CPlyFile file;
    CMesh mesh;
    std::string error;
    EXPECT_TRUE(file.Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", mesh, CProgressManager(), error)) << error;
    return mesh;
}

// The known colour of triangle t of the bunny: its first corner's height band in red, its index in green
// and blue.
CMesh::Color KnownColor(const CMesh& bunny, int t)
{
    const float y = bunny.GetVertex(bunny.GetTriangle(t).GetVertex(0)).y;
    return {static_cast<std::uint8_t>(static_cast<int>(y * 40.0f) & 0xFF),
            static_cast<std::uint8_t>(t & 0xFF), static_cast<std::uint8_t>((t >> 8) & 0xFF)};
}

enum class Storage
{
    Ascii,
    Little,
    Big
};

// The bunny as a PLY whose faces carry red, green and blue of `type` ("uchar" or "float", a float being the
// byte / 255) and an alpha the mesh does not keep. After the first 100 triangles come a face of two vertices
// (left out) and a quad over vertices 0, 1, 2, 3 (two triangles); the rest follow.
// Out: expected - the colour of each triangle the reader makes, in order.
std::string BunnyWithFaceColors(const CMesh& bunny, Storage storage, const std::string& type,
                                std::vector<CMesh::Color>& expected)
{
    const int triangles = bunny.GetTriangleCount();
    const bool fraction = type == "float";
    std::string header = std::string("ply\nformat ") +
                         (storage == Storage::Ascii    ? "ascii"
                          : storage == Storage::Little ? "binary_little_endian"
                                                       : "binary_big_endian") +
                         " 1.0\nelement vertex " + std::to_string(bunny.GetVertexCount()) +
                         "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                         std::to_string(triangles + 2) +
                         "\nproperty list uchar int vertex_indices\nproperty " + type + " red\nproperty " +
                         type + " green\nproperty " + type + " blue\nproperty uchar alpha\nend_header\n";
    CBytes bytes(storage != Storage::Big);
    bytes.Text(header);
    for (int v = 0; v < bunny.GetVertexCount(); ++v)
    {
        const Toolbox::CPoint<float>& p = bunny.GetVertex(v);
        if (storage == Storage::Ascii)
        {
            char line[96];
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", p.x, p.y, p.z);
            bytes.Text(line);
        }
        else
        {
            bytes.Floats({p.x, p.y, p.z});
        }
    }
    const auto face = [&](const std::vector<int>& corners, const CMesh::Color& color)
    {
        if (storage == Storage::Ascii)
        {
            std::string line = std::to_string(corners.size());
            for (int corner : corners)
                line += " " + std::to_string(corner);
            for (std::uint8_t c : color)
                line += " " + (fraction ? std::to_string(c / 255.0) : std::to_string(c));
            bytes.Text(line + " 128\n");
            return;
        }
        bytes.Value(static_cast<std::uint8_t>(corners.size()));
        for (int corner : corners)
            bytes.Value(static_cast<std::int32_t>(corner));
        for (std::uint8_t c : color)
            fraction ? bytes.Value(static_cast<float>(c) / 255.0f) : bytes.Value(c);
        bytes.Value(std::uint8_t{128});
    };
    expected.clear();
    for (int t = 0; t < triangles; ++t)
    {
        if (t == 100)
        {
            face({5, 6}, {1, 2, 3});
            face({0, 1, 2, 3}, {250, 5, 99});
            expected.insert(expected.end(), 2, CMesh::Color{250, 5, 99});
        }
        const TRI& triangle = bunny.GetTriangle(t);
        face({triangle.GetVertex(0), triangle.GetVertex(1), triangle.GetVertex(2)}, KnownColor(bunny, t));
        expected.push_back(KnownColor(bunny, t));
    }
    return bytes.Get();
}

std::string HeaderOf(const std::string& ply)
{
    return ply.substr(0, ply.find("end_header"));
}

} // namespace

// Face colours of every storage and type are kept by the reader, a polygon's triangles sharing its colour
// and a face left out taking its colour with it; the writer stores them after the vertex list and they read
// back the same in both byte orders.
TEST(PlyFaceColorsTest, FaceColoursAreKeptThroughASave)
{
    const CMesh bunny = LoadBunny();
    ASSERT_EQ(3674, bunny.GetTriangleCount());
    const struct
    {
        Storage storage;
        const char* type;
    } cases[] = {{Storage::Ascii, "uchar"},  {Storage::Ascii, "float"}, {Storage::Little, "uchar"},
                 {Storage::Little, "float"}, {Storage::Big, "uchar"},   {Storage::Big, "float"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.storage)) + " " + c.type);
        std::vector<CMesh::Color> expected;
        CMesh mesh;
        std::string note;
        ASSERT_TRUE(
            MeshFileTest::ReadPly(BunnyWithFaceColors(bunny, c.storage, c.type, expected), mesh, note))
            << note;
        EXPECT_NE(std::string::npos, note.find("1 face with fewer than 3 vertices was left out")) << note;
        ASSERT_EQ(static_cast<int>(expected.size()), mesh.GetTriangleCount());
        const CMesh::ColorSet* read = mesh.GetFileFaceColors();
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(expected, *read);
        EXPECT_FALSE(mesh.IsColored()) << "face colours are no vertex colours";

        for (const bool little : {true, false})
        {
            const std::string written = MeshFileTest::WritePly(mesh, little);
            EXPECT_NE(
                std::string::npos,
                HeaderOf(written).find("property list uchar int vertex_indices\r\nproperty uchar red\r\n"
                                       "property uchar green\r\nproperty uchar blue\r\n"));
            CMesh reread;
            ASSERT_TRUE(MeshFileTest::ReadPly(written, reread, note)) << note;
            ASSERT_NE(nullptr, reread.GetFileFaceColors());
            EXPECT_EQ(expected, *reread.GetFileFaceColors());
            ASSERT_EQ(mesh.GetTriangleCount(), reread.GetTriangleCount());
            for (int t = 0; t < mesh.GetTriangleCount(); t += 97)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(mesh.GetTriangle(t).GetVertex(k), reread.GetTriangle(t).GetVertex(k));
        }
    }
}

// Face colours a file held as fractions are kept as bytes, so a save writes bytes: that is said at open and
// asked or said at a save, as a loss of their floating-point values; a file of bytes, or the file a save
// wrote, loses nothing.
TEST(PlyFaceColorsTest, FloatFaceColoursAreSaidToBeWrittenAsBytes)
{
    const CMesh bunny = LoadBunny();
    for (const char* type : {"uchar", "float"})
    {
        SCOPED_TRACE(type);
        const bool fraction = std::string(type) == "float";
        std::vector<CMesh::Color> expected;
        const std::string ply = BunnyWithFaceColors(bunny, Storage::Little, type, expected);
        Toolbox::CMemoryFile file;
        file.Assign(ply.data(), ply.size());
        CPlyFile reader;
        CMesh mesh;
        std::string note;
        ASSERT_TRUE(reader.ReadStream(file, mesh, CProgressManager(), note)) << note;
        const COpenedMeshFile opened = OpenedMeshFileOf(mesh, &reader.GetReadSummary());
        EXPECT_TRUE(opened.faceColors);
        EXPECT_EQ(fraction, opened.floatFaceColors);
        EXPECT_EQ(std::vector<std::string>{"the face property alpha"}, opened.unkept);

        const std::string said =
            SayUnwrittenFileValues(ListSaveLosses(opened, mesh, SavedMeshKind::Ply), "b.ply");
        const std::string asBytes =
            "b.ply was written without the floating-point values of the face colours of "
            "the file the mesh was opened from: the mesh keeps colours as whole numbers "
            "from 0 to 255, and a save writes those.";
        EXPECT_EQ(fraction, said.find(asBytes) != std::string::npos) << said;
        EXPECT_EQ(fraction, SayOpenedFileValues(opened, expected.size(), "b.ply")
                                    .find("(as whole numbers from 0 to 255, not as the file's floating-point "
                                          "values)") != std::string::npos);
        EXPECT_TRUE(
            ListSaveLosses(KeptBySave(opened, mesh, SavedMeshKind::Ply), mesh, SavedMeshKind::Ply).empty());
        // An OBJ holds no face colours at all: said once, as that.
        const std::vector<CSaveLoss> asObj = ListSaveLosses(opened, mesh, SavedMeshKind::Obj);
        ASSERT_EQ(2u, asObj.size());
        EXPECT_EQ("the face colours", asObj[0].what);
    }
}

// The colours belong to the triangles they were read with: moved vertices keep them, a copy shares them,
// a decimation or a cut drops them (the writer then writes none, and a save says so), Clear forgets them.
TEST(PlyFaceColorsTest, FaceColoursFollowTheTrianglesTheyWereReadWith)
{
    const CMesh bunny = LoadBunny();
    std::vector<CMesh::Color> expected;
    CMesh mesh;
    std::string note;
    ASSERT_TRUE(
        MeshFileTest::ReadPly(BunnyWithFaceColors(bunny, Storage::Little, "uchar", expected), mesh, note));
    COpenedMeshFile opened;
    opened.faceColors = true;

    CMesh moved = mesh;
    moved.GetVertex(7).y += 0.25f;
    ASSERT_NE(nullptr, moved.GetFileFaceColors());
    EXPECT_EQ(expected, *moved.GetFileFaceColors());
    EXPECT_TRUE(ListSaveLosses(opened, moved, SavedMeshKind::Ply).empty());

    CMesh decimated;
    decimated.DecimateFrom(mesh, mesh.GetTriangleCount() / 2, CProgressManager());
    EXPECT_EQ(nullptr, decimated.GetFileFaceColors());
    EXPECT_EQ(std::string::npos, HeaderOf(MeshFileTest::WritePly(decimated, true)).find("red"));
    EXPECT_EQ("d.ply was written without the face colours of the file the mesh was opened from: the mesh's "
              "triangles have changed since it was opened (decimated, cut or added to), so they no longer "
              "fit it.",
              SayUnwrittenFileValues(ListSaveLosses(opened, decimated, SavedMeshKind::Ply), "d.ply"));

    CMesh cut = mesh;
    CMesh clipboard;
    cut.CutSelection({3, 4}, clipboard);
    bool stale = false;
    EXPECT_EQ(nullptr, cut.GetFileFaceColors(&stale));
    EXPECT_TRUE(stale);

    CMesh cleared = mesh;
    cleared.Clear();
    EXPECT_EQ(nullptr, cleared.GetFileFaceColors(&stale));
    EXPECT_FALSE(stale);
    EXPECT_FALSE(mesh.SetFileFaceColors(CMesh::ColorSet(3))) << "one colour per triangle or none";
    EXPECT_NE(nullptr, mesh.GetFileFaceColors());
}

// A vertex that is not finite is left out with its triangles, and the other triangles keep their own
// colours.
TEST(PlyFaceColorsTest, TrianglesLeftOutTakeTheirColoursWithThem)
{
    const std::string ply =
        "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
        "property float z\nelement face 3\nproperty list uchar int vertex_indices\n"
        "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n"
        "0 0 0\n1 0 0\nnan 1 0\n0 0 1\n3 0 1 3 10 20 30\n3 0 1 2 40 50 60\n3 1 0 3 70 80 nan\n";
    CMesh mesh;
    std::string note;
    ASSERT_TRUE(MeshFileTest::ReadPly(ply, mesh, note));
    EXPECT_NE(std::string::npos, note.find("1 face has a colour value that is not a number")) << note;
    ASSERT_EQ(2, mesh.GetTriangleCount());
    ASSERT_NE(nullptr, mesh.GetFileFaceColors());
    EXPECT_EQ((CMesh::ColorSet{{10, 20, 30}, {70, 80, 0}}), *mesh.GetFileFaceColors());
}
