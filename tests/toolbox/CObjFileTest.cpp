#include "toolbox/CObjFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "MeshFileTestSupport.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using MeshGenerator::CGeneratedMesh;

namespace
{

bool ReadObj(const std::string& text, CMesh& mesh, std::string& error)
{
    Toolbox::CMemoryFile file;
    file.Assign(text.data(), text.size());
    return CObjFile::Read(file, mesh, false, CProgressManager(), error);
}

std::string WriteObj(const CMesh& mesh)
{
    Toolbox::CMemoryFile file;
    std::string error;
    EXPECT_TRUE(CObjFile::Write(file, mesh, true, CProgressManager(), error)) << error;
    return MeshFileTest::Written(file);
}

// The generated mesh with every colour replaced by the reader's default.
CGeneratedMesh WithDefaultColors(CGeneratedMesh mesh)
{
    mesh.colors.assign(mesh.vertices.size(), {225, 225, 225});
    return mesh;
}

} // namespace

TEST(CObjFileTest, WriteThenReadGivesTheSameMeshInDefaultColours)
{
    for (const CGeneratedMesh& generated :
         {MeshGenerator::MakeSphere(6, 9, 1.5f), MeshGenerator::MakeTorus(8, 5, 2.0f, 0.25f),
          MeshGenerator::MakeColoredCube()})
    {
        CMesh original;
        MeshGenerator::ToMesh(generated, original);
        CMesh read;
        std::string error = "stale";
        ASSERT_TRUE(ReadObj(WriteObj(original), read, error)) << error;
        EXPECT_EQ("", error);
        MeshFileTest::ExpectMeshMatches(WithDefaultColors(generated), read, true);
        std::string why;
        EXPECT_TRUE(read.IsValid(&why)) << why;
    }
}

TEST(CObjFileTest, WrittenTextHasTheDocumentedLines)
{
    CMesh mesh;
    mesh.Allocate(3, 2);
    mesh.GetVertex(0) = Toolbox::CPoint<float>(0.5f, -1.0f, 1e-8f);
    mesh.GetVertex(1) = Toolbox::CPoint<float>(1.0f / 3.0f, 1234.5f, 0.00390625f);
    mesh.GetVertex(2) = Toolbox::CPoint<float>(-0.0f, 2.0f, 3.0f);
    for (int k = 0; k < 3; ++k)
        mesh.GetTriangle(0).SetCorner(k, &mesh.GetKnot(2 - k)); // triangle 1 stays unset and is left out
    EXPECT_EQ("# Created Using Pembrick's OBJ Interface\r\n"
              "g default\r\n"
              "v 0.5000000 -1.0000000 0.0000000\r\n"
              "v 0.3333333 1234.5000000 0.0039062\r\n"
              "v -0.0000000 2.0000000 3.0000000\r\n"
              "f 3 2 1\r\n",
              WriteObj(mesh));
}

TEST(CObjFileTest, ReadsFilesOfOtherProgramsWithTextureNormalAndRelativeReferences)
{
    const std::string text = "# exported by hand\r\n"
                             "mtllib skull.mtl\r\n"
                             "o skull\r\n"
                             "v  0 0 0\r\n"
                             "v\t1   0\t0\r\n"
                             "v 1 1\r\n"
                             "v 0 1 0 1.0\r\n"
                             "vt 0.5 0.5\r\n"
                             "vn 0 0 1\r\n"
                             "g jaw\r\n"
                             "usemtl bone\r\n"
                             "s 1\r\n"
                             "f 1/1/1 2/1/1 3/1/1\r\n"
                             "f 1//1 3//1 4//1\r\n"
                             "f -4/1 -3/1 -2/1 -1/1\r\n"
                             "v 2 2 2\n"
                             "f 5 1 2 3 4   \n";
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadObj(text, mesh, error)) << error;
    CGeneratedMesh expected;
    expected.name = "obj";
    expected.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}};
    expected.triangles = {{0, 1, 2}, {0, 2, 3}, {0, 1, 2}, {0, 2, 3}, {4, 0, 1}, {4, 1, 2}, {4, 2, 3}};
    MeshFileTest::ExpectMeshMatches(WithDefaultColors(expected), mesh, true);
}

TEST(CObjFileTest, VertexColoursApplyOnlyToTheirOwnLine)
{
    const std::string text = "v 0 0 0 255 128 0\n"
                             "v 1 0 0\n"
                             "v 0 1 0 300 -5 12.9\n"
                             "v 0 0 1 9 9\n"
                             "f 1 2 3\n";
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadObj(text, mesh, error)) << error;
    const std::uint8_t expected[4][3] = {{255, 128, 0}, {225, 225, 225}, {255, 0, 12}, {225, 225, 225}};
    ASSERT_EQ(4, mesh.GetVertexCount());
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(expected[i][c], mesh.GetVertexColor(i)[c]) << "vertex " << i << " channel " << c;
    }
    EXPECT_TRUE(mesh.IsColored());
}

TEST(CObjFileTest, FacesOfFewerThanThreeVerticesAreLeftOutAndCounted)
{
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\nf\nf 1 2 3\n", mesh, error));
    EXPECT_EQ("OBJ data: 2 faces with fewer than 3 vertices were left out", error);
    EXPECT_EQ(1, mesh.GetTriangleCount());
}

TEST(CObjFileTest, RejectsBadFilesWithAReasonAndLeavesTheMeshAlone)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"IndexPastVertexCount", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n",
         "OBJ data: line 4: the face refers to vertex '4', but 3 vertices are defined before it"},
        {"LaterVertex", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n", "line 3: the face refers to vertex '3'"},
        {"IndexZero", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "the face refers to vertex '0'"},
        {"RelativePastStart", "v 0 0 0\nv 1 0 0\nf -1 -2 -3\n",
         "the face refers to vertex '-3', but 2 vertices"},
        {"NotAReference", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x/3\n",
         "line 4: 'x/3' is not a vertex reference"},
        {"VertexNotANumber", "v 0 0 0\nv 1 O 0\n", "line 2: 'O' is not a number"},
        {"VertexWithoutY", "v 0 0 0\nv 1\n", "line 2: a vertex needs at least x and y"},
        {"ColourNotANumber", "v 0 0 0 red 0 0\n", "line 1: 'red' is not a number"},
        {"CutInLastReference", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1/1/1 2/1/2 3/1/3\nf 2/1/2 4/1/4 3",
         "line 6: the file ends in a face whose last vertex reference '3' has another form than '2/1/2': it "
         "was cut off in the middle of a face line"},
        {"CutAfterTexture", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//2 3/", "has another form than '1//1'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMesh mesh;
        MeshFileTest::MakeSentinelMesh(mesh);
        std::string error;
        EXPECT_FALSE(ReadObj(c.text, mesh, error));
        EXPECT_NE(std::string::npos, error.find(c.why)) << "message: " << error;
        MeshFileTest::ExpectSentinelMesh(mesh);
    }
}

TEST(CObjFileTest, SaveAndLoadThroughDisk)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("torus.obj");
    const CGeneratedMesh generated = MeshGenerator::MakeTorus(6, 4, 1.0f, 0.5f);
    CMesh torus;
    MeshGenerator::ToMesh(generated, torus);
    CObjFile file;
    std::string error;
    ASSERT_TRUE(file.Save(path, torus, CProgressManager(), error)) << error;
    CMesh read;
    ASSERT_TRUE(file.Load(path, read, CProgressManager(), error)) << error;
    MeshFileTest::ExpectMeshMatches(WithDefaultColors(generated), read, true);
    EXPECT_EQ("torus.obj", file.GetFileName());

    const std::string bad = "v 0 0 0\nv 1 0 0\nf 1 2 3\n";
    StreamTest::WriteRawFile(path, std::vector<unsigned char>(bad.begin(), bad.end()));
    EXPECT_FALSE(file.Load(path, read, CProgressManager(), error));
    EXPECT_EQ("torus.obj: line 3: the face refers to vertex '3', but 2 vertices are defined before it",
              error);
    EXPECT_EQ("", file.GetFileName());
}
