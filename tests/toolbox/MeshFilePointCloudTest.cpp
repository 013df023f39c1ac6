// A mesh without triangles (a point cloud) through the three mesh formats: what a writer stores, its reader
// gives back, and what a reader refuses, its writer refuses before a file is touched. PLY and OBJ keep the
// points; STL, which holds nothing but facets, refuses both ways.

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"
#include "MeshFileTestSupport.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using MeshGenerator::CGeneratedMesh;

namespace
{

// Fills vertices and colours but leaves the triangle list empty, which is what makes the mesh a
// point cloud. Coordinates are multiples of 0.25, exact in float and in short decimal text: i = 2
// gives (1, 0.75, 1.5).
CGeneratedMesh MakePointCloud()
{
    CGeneratedMesh cloud;
    cloud.name = "cloud";
    for (int i = 0; i < 5; ++i)
    {
        cloud.vertices.emplace_back(0.5f * i, -1.25f + i, 3.0f - 0.75f * i);
        // One colour per vertex is required: ExpectMeshMatches asserts that both lists have the
        // same length before it compares colours.
        cloud.colors.push_back(MeshGenerator::ColorOfIndex(i));
    }
    return cloud;
}

// Saves and then loads through one File object. A failed save skips the load, so loaded is false
// and error still holds the save's message for the caller's assertion.
template <typename File>
void SaveAndLoad(const std::string& path, const CMesh& mesh, CMesh& read, std::string& error, bool& saved,
                 bool& loaded)
{
    File file;
    saved = file.Save(path, mesh, CProgressManager(), error);
    loaded = saved && file.Load(path, read, CProgressManager(), error);
}

// Turns text into the byte vector that ReadRawFile results are compared with.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

} // namespace

TEST(MeshFilePointCloudTest, PlyAndObjGiveBackThePointsOfAMeshWithoutTriangles)
{
    const CGeneratedMesh cloud = MakePointCloud();
    CGeneratedMesh objCloud = cloud; // OBJ stores no colours; the reader gives its default
    // The comparison below checks colours too, so the expected mesh needs this grey once for each
    // of its five vertices.
    objCloud.colors.assign(cloud.vertices.size(), {225, 225, 225});
    CMesh mesh;
    MeshGenerator::ToMesh(cloud, mesh);
    StreamTest::TempFolder folder;
    std::string error;
    bool saved = false, loaded = false;
    {
        SCOPED_TRACE("PLY");
        CMesh read;
        SaveAndLoad<CPlyFile>(folder.File("cloud.ply"), mesh, read, error, saved, loaded);
        ASSERT_TRUE(saved && loaded) << error;
        MeshFileTest::ExpectMeshMatches(cloud, read, true);
    }
    {
        SCOPED_TRACE("OBJ");
        CMesh read;
        SaveAndLoad<CObjFile>(folder.File("cloud.obj"), mesh, read, error, saved, loaded);
        ASSERT_TRUE(saved && loaded) << error;
        MeshFileTest::ExpectMeshMatches(objCloud, read, true);
    }
    {
        SCOPED_TRACE("OBJ of another program: points only, and a face of two vertices left out");
        CMesh read;
        Toolbox::CMemoryFile file;
        // The face has two corners, so no triangle can come from it. The read still succeeds with
        // both points, and error then carries a note, so a non-empty text does not by itself mean
        // failure.
        MeshFileTest::Fill(file, "# scan\nv 0 0 0\nv 1 0 0\nf 1 2\n");
        ASSERT_TRUE(CObjFile::Read(file, read, false, CProgressManager(), error)) << error;
        EXPECT_EQ("OBJ data: 1 face with fewer than 3 vertices was left out", error);
        EXPECT_EQ(2, read.GetVertexCount());
        EXPECT_EQ(0, read.GetTriangleCount());
    }
}

TEST(MeshFilePointCloudTest, AnEmptyMeshRoundTripsAsPlyAndIsNotWrittenAsObj)
{
    StreamTest::TempFolder folder;
    const CMesh empty;
    std::string error;
    bool saved = false, loaded = false;
    CMesh read;
    // Starting from a filled mesh gives the zero counts below their meaning: the load must have
    // replaced the cube, whereas a mesh that began empty would pass even if nothing was read into
    // it.
    MeshFileTest::MakeSentinelMesh(read);
    SaveAndLoad<CPlyFile>(folder.File("empty.ply"), empty, read, error, saved, loaded);
    ASSERT_TRUE(saved && loaded) << error;
    EXPECT_EQ(0, read.GetVertexCount());
    EXPECT_EQ(0, read.GetTriangleCount());

    // An OBJ file without vertex lines reads as no mesh, so none is written, not even over an older file.
    const std::string path = folder.File("empty.obj");
    StreamTest::WriteRawFile(path, Bytes("older"));
    EXPECT_FALSE(CObjFile().Save(path, empty, CProgressManager(), error));
    EXPECT_EQ("empty.obj: the mesh has no vertices, and an OBJ file without vertices holds no mesh", error);
    // The old bytes must be unchanged, which a save that truncated the file before refusing would
    // fail.
    EXPECT_EQ(Bytes("older"), StreamTest::ReadRawFile(path));
    Toolbox::CMemoryFile stream;
    EXPECT_FALSE(CObjFile::Write(stream, empty, false, CProgressManager(), error));
    // The cursor still at 0 shows that the refusal came before any output, such as a header, was
    // left in the stream.
    EXPECT_EQ(0, stream.Tell());
}

TEST(MeshFilePointCloudTest, StlRefusesAMeshWithoutTrianglesBeforeWritingAndAFileWithoutFacets)
{
    CMesh mesh;
    MeshGenerator::ToMesh(MakePointCloud(), mesh);
    StreamTest::TempFolder folder;
    const std::string path = folder.File("cloud.stl");
    // The message starts with the file name without its folder; the stream variant further down
    // starts with "STL data" instead.
    const std::string expected =
        "cloud.stl: the mesh has no triangles, and an STL file holds nothing but "
        "triangles; save a mesh without triangles as PLY or OBJ to keep its vertices";
    std::string error;
    EXPECT_FALSE(CStlFile().Save(path, mesh, CProgressManager(), error));
    EXPECT_EQ(expected, error);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Besides the target, a refused save must leave no file under the name with ".partial~"
    // appended.
    EXPECT_FALSE(std::filesystem::exists(path + ".partial~"));
    // The same refusal again, now with a file in place, whose content has to survive.
    StreamTest::WriteRawFile(path, Bytes("older"));
    EXPECT_FALSE(CStlFile().Save(path, mesh, CProgressManager(), error));
    EXPECT_EQ(Bytes("older"), StreamTest::ReadRawFile(path));
    Toolbox::CMemoryFile stream;
    EXPECT_FALSE(CStlFile::Write(stream, mesh, false, CProgressManager(), error));
    EXPECT_EQ("STL data: the mesh has no triangles, and an STL file holds nothing but triangles; save a mesh "
              "without triangles as PLY or OBJ to keep its vertices",
              error);
    EXPECT_EQ(0, stream.Tell());

    // The bytes are a std::string because the binary case contains zero bytes, at which a plain C
    // string would end.
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The binary case is an 80-byte header of spaces and a 32-bit facet count of 0, 84 bytes in
    // all; the ASCII case opens and closes a solid with nothing between.
    const Case files[] = {
        {"binary, no facets", MeshFileTest::CBytes().Text(std::string(80, ' ')).Value(std::int32_t{0}).Get()},
        {"ASCII, no facets", "solid empty\nendsolid empty\n"},
    };
    for (const Case& c : files)
    {
        SCOPED_TRACE(c.name);
        CMesh read;
        // The mesh holds the cube before the read, so the check at the end of the loop can show
        // that a refused file leaves the caller's mesh as it was.
        MeshFileTest::MakeSentinelMesh(read);
        Toolbox::CMemoryFile file;
        MeshFileTest::Fill(file, c.bytes);
        EXPECT_FALSE(CStlFile::Read(file, read, false, CProgressManager(), error));
        EXPECT_EQ("STL data: the file holds no facet, so there is no mesh to read", error);
        MeshFileTest::ExpectSentinelMesh(read);
    }
}
