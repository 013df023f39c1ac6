/*
 * Passes OBJ text through CObjFile and compares the resulting mesh, the written text or the error
 * message with what is expected. ReadObj and WriteObj run the static Read and Write on a memory
 * stream, so most tests need no disk; the last one goes through Save and Load. The writer is given
 * no way to keep colours in these round trips, so geometry is compared against a copy in the
 * reader's default colour. The error string is also part of a successful read: it is empty, or it
 * holds a notice about what was left out.
 */
#include "toolbox/CObjFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "MeshFileTestSupport.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using MeshGenerator::CGeneratedMesh;

namespace
{

// Returns the reader's own answer and leaves the message to the caller, since both successful and
// failing reads are examined through it.
bool ReadObj(const std::string& text, CMesh& mesh, std::string& error)
{
    Toolbox::CMemoryFile file;
    file.Assign(text.data(), text.size());
    return CObjFile::Read(file, mesh, false, CProgressManager(), error);
}

// A failed write is reported but does not stop the helper, because a fatal assertion is not
// possible in a function that returns a value. The caller then goes on with whatever was written.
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
    // Assigns one colour for each vertex, whatever the mesh had before. The parameter is a copy,
    // so the caller's mesh keeps its own colours.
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
        // Starts non-empty so that the comparison below proves a clean read clears the message.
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
    // The values exercise the number format: 1e-8 needs an exponent, 1/3 needs eight digits
    // (0.33333334) to give back the same float, 1234.5 and 0.00390625 are exact, and the negative
    // zero must keep its sign as "-0".
    mesh.GetVertex(0) = Toolbox::CPoint<float>(0.5f, -1.0f, 1e-8f);
    mesh.GetVertex(1) = Toolbox::CPoint<float>(1.0f / 3.0f, 1234.5f, 0.00390625f);
    mesh.GetVertex(2) = Toolbox::CPoint<float>(-0.0f, 2.0f, 3.0f);
    // Corner k takes knot 2 - k, so the corners are 2, 1, 0. Counted from one, as OBJ does, they
    // become "f 3 2 1"; an ascending face would not reveal a writer that reorders corners.
    for (int k = 0; k < 3; ++k)
        mesh.GetTriangle(0).SetCorner(k, &mesh.GetKnot(2 - k)); // triangle 1 stays unset and is left out
    EXPECT_EQ("# Created Using Pembrick's OBJ Interface\r\n"
              "g default\r\n"
              "v 0.5 -1 1e-08\r\n"
              "v 0.33333334 1234.5 0.00390625\r\n"
              "v -0 2 3\r\n"
              "f 3 2 1\r\n",
              WriteObj(mesh));
}

// Every value reads back as the float it was written from, whatever its size: a tooth measured in metres
// (the bunny scaled to about 1e-4) and a scan placed in survey coordinates (moved by 1e6), with normals and
// texture coordinates, and floats of every exponent.
TEST(CObjFileTest, ValuesReadBackAsTheSameFloat)
{
    CMesh bunny;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error))
        << error;
    const auto scaled = [](const Toolbox::CPoint<float>& p)
    { return Toolbox::CPoint<float>(p.x * 1e-4f, p.y * 1e-4f, p.z * 1e-4f); };
    const auto moved = [](const Toolbox::CPoint<float>& p)
    { return Toolbox::CPoint<float>(p.x + 1e6f, p.y - 1e6f, p.z + 3e5f); };
    // The seed is fixed and the sequence of this generator is laid down by the standard, so each
    // run tests the same floats.
    std::mt19937 random(126);
    CMesh everyExponent;
    everyExponent.Allocate(30000, 0);
    for (int i = 0; i < everyExponent.GetVertexCount(); ++i)
    {
        float v[3];
        // Random bit patterns spread evenly over the exponents, which a uniform range of values
        // would not do. Patterns that are infinite or NaN are drawn again, leaving normal,
        // subnormal and zero values of both signs.
        for (float& value : v)
            do
                value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
            while (!std::isfinite(value));
        everyExponent.GetVertex(i) = Toolbox::CPoint<float>(v[0], v[1], v[2]);
    }
    // The order of the entries counts: the loop below picks the transformation by index, scaling
    // entry 0, moving entry 1 and leaving entry 2 as it is.
    const struct
    {
        const char* name;
        CMesh mesh;
    } cases[] = {
        {"tooth in metres", bunny}, {"survey coordinates", bunny}, {"every exponent", everyExponent}};
    for (int c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(cases[c].name);
        // Works on a copy, since the cases are constant.
        CMesh mesh = cases[c].mesh;
        if (c < 2)
        {
            // Holds one normal and one texture coordinate for each vertex, derived from the
            // coordinates after they were transformed. They are merely numbers to carry through
            // the text; the normals are not of unit length.
            CVertexFileAttributes values;
            for (int i = 0; i < mesh.GetVertexCount(); ++i)
            {
                Toolbox::CPoint<float>& p = mesh.GetVertex(i);
                p = c == 0 ? scaled(p) : moved(p);
                values.normals.emplace_back(p.x * 1e-3f, 1.0f / 3.0f, -p.z);
                values.textureCoordinates.push_back({p.x * 0.37f, 1e-4f + p.y});
            }
            ASSERT_TRUE(mesh.SetFileAttributes(values));
        }
        CMesh read;
        ASSERT_TRUE(ReadObj(WriteObj(mesh), read, error)) << error;
        ASSERT_EQ(mesh.GetVertexCount(), read.GetVertexCount());
        // Differences are counted and checked once for each case. With 30000 vertices, separate
        // checks could print up to 90000 failures.
        int differing = 0;
        // Compares bits, not values, because == would accept 0 for -0.
        const auto same = [&](float a, float b)
        { differing += std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ? 0 : 1; };
        for (int i = 0; i < mesh.GetVertexCount(); ++i)
        {
            same(mesh.GetVertex(i).x, read.GetVertex(i).x);
            same(mesh.GetVertex(i).y, read.GetVertex(i).y);
            same(mesh.GetVertex(i).z, read.GetVertex(i).z);
        }
        // The last case is given no attributes, so there it is only the coordinates that are
        // compared.
        if (const CVertexFileAttributes* written = mesh.GetFileAttributes())
        {
            const CVertexFileAttributes* back = read.GetFileAttributes();
            // Has to be fatal, as the loop dereferences the pointer.
            ASSERT_NE(nullptr, back);
            for (std::size_t i = 0; i < written->normals.size(); ++i)
            {
                same(written->normals[i].x, back->normals[i].x);
                same(written->normals[i].y, back->normals[i].y);
                same(written->normals[i].z, back->normals[i].z);
                same(written->textureCoordinates[i][0], back->textureCoordinates[i][0]);
                same(written->textureCoordinates[i][1], back->textureCoordinates[i][1]);
            }
        }
        EXPECT_EQ(0, differing);
    }
}

TEST(CObjFileTest, ReadsFilesOfOtherProgramsWithTextureNormalAndRelativeReferences)
{
    // Mixes the forms a reader must cope with: spaces and tabs, a vertex without z, one with a
    // fourth value, lines it has no use for, both line endings and trailing blanks. Negative
    // references count back from the vertices defined so far. At that face there are four, so -4
    // to -1 mean the first to the fourth; the fifth vertex follows only afterwards.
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
    // Each polygon becomes a fan around its first corner. The last face, 5 1 2 3 4, is 4 0 1 2 3
    // when counted from zero and yields (4, 0, 1), (4, 1, 2) and (4, 2, 3).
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
    // Three extra values make a colour: 300 is clamped to 255, -5 to 0, and 12.9 loses its
    // fraction. The second line has no extra values and the fourth only two, so both get the
    // default and neither inherits the colour before it.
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
    // Both "f 1 2" and the bare "f" count as short faces. The read still succeeds, with the notice
    // in the error string.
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
        // A part of the expected message, found by searching, so a case can state just the words
        // that matter to it.
        const char* why;
    };
    // LaterVertex fails although the file does define vertex 3, because a face may only use
    // vertices from the lines above it. In RelativePastStart, -3 reaches back beyond the two
    // vertices defined. CutInLastReference ends in "3", which is a valid reference on its own;
    // only its differing form, next to "2/1/2", shows that the line was cut.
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
        // The mesh starts with known contents, so that any change made by a failing read is
        // noticed.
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

    // Overwrites the good file and loads it through the same object. The message then begins with
    // the file's name instead of "OBJ data", and the name remembered from the successful load must
    // be gone.
    const std::string bad = "v 0 0 0\nv 1 0 0\nf 1 2 3\n";
    StreamTest::WriteRawFile(path, std::vector<unsigned char>(bad.begin(), bad.end()));
    EXPECT_FALSE(file.Load(path, read, CProgressManager(), error));
    EXPECT_EQ("torus.obj: line 3: the face refers to vertex '3', but 2 vertices are defined before it",
              error);
    EXPECT_EQ("", file.GetFileName());
}
