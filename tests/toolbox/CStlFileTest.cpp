/*
 * Checks reading and writing of STL files in their binary and text forms, mostly in memory.
 * ReadStl and WriteStl wrap the static functions around a memory file, and the builders below
 * assemble binary files byte by byte so that headers, counts and colour words can be set freely.
 * STL repeats the corners of every facet, so much of the testing concerns how the reader joins
 * them into shared vertices and mixes their colours. AsReadBack models that loss and joining
 * independently, giving the mesh a round trip should return.
 */
#include "toolbox/CStlFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/StlDecoder.h"
#include "MeshFileTestSupport.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <string>
#include <vector>

using MeshFileTest::CBytes;
using namespace std::string_literals;
using MeshGenerator::CGeneratedMesh;

namespace
{

bool ReadStl(const std::string& bytes, CMesh& mesh, std::string& error)
{
    Toolbox::CMemoryFile file;
    file.Assign(bytes.data(), bytes.size());
    return CStlFile::Read(file, mesh, false, CProgressManager(), error);
}

std::string WriteStl(const CMesh& mesh)
{
    Toolbox::CMemoryFile file;
    std::string error;
    // A failed write is reported but does not stop the test; the caller then compares whatever
    // bytes were produced.
    EXPECT_TRUE(CStlFile::Write(file, mesh, true, CProgressManager(), error)) << error;
    return MeshFileTest::Written(file);
}

// An 80-byte header starting with text, padded with blanks.
std::string Header(const std::string& text)
{
    // Adding 80 blanks before cutting yields exactly 80 bytes for text of any length, longer text
    // being cut off.
    return (text + std::string(80, ' ')).substr(0, 80);
}

// One binary facet: normal (0, 0, 1), the corners a, b, c and the attribute word.
std::string Facet(const std::vector<float>& corners, std::uint16_t word)
{
    // Twelve floats and the 16-bit word make 50 bytes, provided that nine corner values are
    // passed; the number is not checked here.
    CBytes bytes;
    bytes.Floats({0, 0, 1});
    for (float v : corners)
        bytes.Value(v);
    bytes.Value(word);
    return bytes.Get();
}

// The count is written as given and not taken from the number of facets, so a test can announce
// more facets than the file holds.
std::string BinaryStl(const std::string& header, std::uint32_t count, const std::vector<std::string>& facets)
{
    std::string bytes = Header(header) + CBytes().Value(count).Get();
    for (const std::string& facet : facets)
        bytes += facet;
    return bytes;
}

const std::vector<float> kCorners = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// The colour each of the three vertices of the first facet received.
std::array<int, 3> FirstColor(const CMesh& mesh)
{
    const std::uint8_t* c = mesh.GetVertexColor(0);
    return {c[0], c[1], c[2]};
}

// The STL form of a generated mesh (whose vertices lie at distinct positions) as read back: each facet
// carries the mean of its corners' colours quantised to 5 bits per channel, and the reader welds the
// corners again, numbering the vertices in the order of their first facet and giving each the truncated
// mean of its facets' colours.
CGeneratedMesh AsReadBack(const CGeneratedMesh& mesh)
{
    // Works on the source's vertex indices instead of comparing positions, which is why the
    // vertices must lie at distinct positions. Vertices that no triangle uses disappear, as STL
    // has no place for them.
    CGeneratedMesh welded;
    welded.name = mesh.name + " read back";
    std::map<int, int> slot;
    // Per new vertex: the sums of the three channels and, last, the number of facets added.
    std::vector<std::array<unsigned, 4>> sums;
    for (const MeshGenerator::Triangle& t : mesh.triangles)
    {
        std::array<unsigned, 3> color{};
        for (int c = 0; c < 3; ++c)
        {
            const float mean = (mesh.colors[t[0]][c] + mesh.colors[t[1]][c] + mesh.colors[t[2]][c]) / 3.0f;
            // Adding 0.5 before the cut rounds to the nearest step. A mean of 128 gives 15.56 +
            // 0.5, so 16, and widening it again with whole numbers gives 16 * 255 / 31 = 131:
            // colours do not return exactly.
            const unsigned bits =
                static_cast<unsigned>(std::clamp(mean / 255.0f * 31.0f + 0.5f, 0.0f, 31.0f));
            color[c] = bits * 255 / 31;
        }
        MeshGenerator::Triangle corners{};
        for (int k = 0; k < 3; ++k)
        {
            // emplace leaves an existing entry alone, so a vertex keeps the number from its first
            // use. The new number is the current size, so vertices and sums must grow together
            // right after it.
            const auto [it, added] = slot.emplace(t[k], static_cast<int>(welded.vertices.size()));
            if (added)
            {
                welded.vertices.push_back(mesh.vertices[t[k]]);
                sums.push_back({0, 0, 0, 0});
            }
            corners[k] = it->second;
            for (int c = 0; c < 3; ++c)
                sums[it->second][c] += color[c];
            // Each corner adds one to the count, so the division below never meets a zero.
            ++sums[it->second][3];
        }
        welded.triangles.push_back(corners);
    }
    for (const std::array<unsigned, 4>& sum : sums)
        welded.colors.push_back({static_cast<std::uint8_t>(sum[0] / sum[3]),
                                 static_cast<std::uint8_t>(sum[1] / sum[3]),
                                 static_cast<std::uint8_t>(sum[2] / sum[3])});
    return welded;
}

} // namespace

TEST(CStlFileTest, WriteThenReadKeepsPositionsAndQuantisedColoursInTheirChannels)
{
    for (const CGeneratedMesh& generated :
         {MeshGenerator::MakeColoredCube(), MeshGenerator::MakeSphere(5, 8, 2.0f)})
    {
        CMesh original;
        MeshGenerator::ToMesh(generated, original);
        CMesh read;
        // A successful read must clear the message left by an earlier call.
        std::string error = "stale";
        ASSERT_TRUE(ReadStl(WriteStl(original), read, error)) << error;
        EXPECT_EQ("", error);
        MeshFileTest::ExpectMeshMatches(AsReadBack(generated), read, true);
    }
}

TEST(CStlFileTest, WrittenFileHasTheHeaderCountNormalsAndColourWords)
{
    CMesh mesh;
    // Room for three triangles, of which two are filled in; the unset one must be left out of both
    // the count and the file.
    mesh.Allocate(4, 3);
    mesh.GetVertex(1) = Toolbox::CPoint<float>(2, 0, 0);
    mesh.GetVertex(2) = Toolbox::CPoint<float>(0, 3, 0);
    mesh.GetVertex(3) = Toolbox::CPoint<float>(4, 0, 0);
    for (int i = 0; i < 4; ++i)
        std::memset(mesh.GetVertexColor(i), 255, 3);
    const int corners[2][3] = {{0, 1, 2}, {0, 1, 3}}; // the second is degenerate; triangle 2 stays unset
    for (int j = 0; j < 2; ++j)
    {
        for (int k = 0; k < 3; ++k)
            mesh.GetTriangle(j).SetCorner(k, &mesh.GetKnot(corners[j][k]));
    }
    const std::string bytes = WriteStl(mesh);
    // 80 bytes of header, 4 of count and 50 for each of the two facets.
    ASSERT_EQ(84u + 2 * 50, bytes.size());
    EXPECT_EQ(Header(kStlCommonLayoutText), bytes.substr(0, 80));
    EXPECT_EQ(CBytes().Value(2).Get(), bytes.substr(80, 4));
    // The edges (2, 0, 0) and (0, 3, 0) give (0, 0, 6), shortened to unit length. White is 31 in
    // all three channels, and with the top bit that marks a colour the word is 0xFFFF.
    const std::string first =
        CBytes().Floats({0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0}).Value<std::uint16_t>(0xFFFF).Get();
    EXPECT_EQ(first, bytes.substr(84, 50)) << "a facet's normal is of unit length";
    // The second facet starts at 84 + 50 = 134. Its corners lie on the x axis, so the cross
    // product is zero and cannot be scaled to length 1; the facet is still written.
    EXPECT_EQ(CBytes().Floats({0, 0, 0}).Get(), bytes.substr(134, 12))
        << "a degenerate facet has a zero normal";

    mesh.SetColored(false);
    // The colour word follows the 48 bytes of floats. Zero leaves the top bit clear, so readers
    // see no colour, although the vertex colours were white.
    EXPECT_EQ(std::string(2, '\0'), WriteStl(mesh).substr(84 + 48, 2))
        << "no colour for a mesh without colours";
}

TEST(CStlFileTest, ColourWordsFollowTheHeader)
{
    struct Case
    {
        const char* name;
        std::string header;
        std::uint16_t word;
        std::array<int, 3> color;
    };
    // The s suffix keeps the two zero bytes, at which an ordinary character literal would end. The
    // three bytes after the key are the default red, green and blue.
    const std::string keyRed = std::string("solid part COLOR=") + "\xff\x00\x00"s;
    // The top bit of the word says that the facet has its own colour, and the rest are three
    // groups of five bits. 0x801F sets the lowest group: blue by default, but red when the header
    // holds the colour key or names the earlier writer. 0xFC00 sets the highest group. Without the
    // top bit the header's default applies, or 225 grey if there is none, so 0x7FFF gives {1, 2,
    // 3}.
    const Case cases[] = {
        {"NoColourBit", "exported part", 0x001F, {225, 225, 225}},
        {"LowBitsAreBlueWithoutAKey", "exported part", 0x801F, {0, 0, 255}},
        {"HighBitsAreRedWithoutAKey", "exported part", 0xFC00, {255, 0, 0}},
        {"EarlierWriterKeepsRedLow", "Created Using Pembrick's STL Interface", 0x801F, {255, 0, 0}},
        {"CurrentWriterHasRedHigh", kStlCommonLayoutText, 0xFC00, {255, 0, 0}},
        {"KeyKeepsRedLow", "color=\x10\x20\x30", 0x801F, {255, 0, 0}},
        {"KeyGivesTheDefaultColour", keyRed, 0x001F, {255, 0, 0}},
        {"KeyInAnyCase", "part CoLoR=\x01\x02\x03", 0x7FFF, {1, 2, 3}},
        {"FiveBitsScaleToBytes", "exported part", 0x8000 | 16 << 5, {0, 131, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMesh mesh;
        std::string error;
        // With a single facet each vertex belongs to it alone, so vertex 0 shows the decoded
        // colour unmixed.
        ASSERT_TRUE(ReadStl(BinaryStl(c.header, 1, {Facet(kCorners, c.word)}), mesh, error)) << error;
        ASSERT_EQ(3, mesh.GetVertexCount());
        EXPECT_EQ(c.color, FirstColor(mesh));
    }
}

TEST(CStlFileTest, BinaryIsRecognisedBySizeEvenWithASolidHeader)
{
    // Text files start with "solid" too, so that word cannot decide the form. The length does: 84
    // + 2 * 50 bytes is what the count announces.
    const std::string bytes = BinaryStl("solid exported by a CAD program", 2,
                                        {Facet(kCorners, 0), Facet({5, 5, 5, 6, 5, 5, 5, 6, 5}, 0)});
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadStl(bytes, mesh, error)) << error;
    ASSERT_EQ(2, mesh.GetTriangleCount());
    // The facets have no position in common, so all six corners remain and keep their file order:
    // vertex 4 is the second corner of the second facet.
    ASSERT_EQ(6, mesh.GetVertexCount());
    EXPECT_FLOAT_EQ(6.0f, mesh.GetVertex(4).x);
    EXPECT_EQ(5, mesh.GetTriangle(1).GetVertex(2));
}

TEST(CStlFileTest, BytesAfterTheAnnouncedFacetsAreIgnored)
{
    for (const char* header : {"binary part", "solid binary part"})
    {
        SCOPED_TRACE(header);
        // The file is 8 bytes longer than its count calls for, so the length only has to be
        // sufficient, not equal, even when the header starts with "solid".
        const std::string bytes = BinaryStl(header, 1, {Facet(kCorners, 0)}) + "trailing";
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(ReadStl(bytes, mesh, error)) << error;
        EXPECT_EQ(1, mesh.GetTriangleCount());
    }
}

TEST(CStlFileTest, ReadsAsciiFilesInAnyCaseWithBlankLinesAndSeveralSolids)
{
    // The two solids end up in one mesh. They differ in line ends, letter case and indentation,
    // the first has a blank line inside its loop, and the last line has no line end. The nan
    // normal must be accepted: it does not affect the positions.
    const std::string text = "solid part\r\n"
                             "  facet normal 0 0 1\r\n"
                             "    outer loop\r\n"
                             "      vertex 0 0 0\r\n"
                             "      vertex 1 0 0\r\n"
                             "      vertex 0 1 0.5\r\n"
                             "\r\n"
                             "    endloop\r\n"
                             "  endfacet\r\n"
                             "endsolid part\r\n"
                             "SOLID second\n"
                             "FACET NORMAL nan nan nan\n"
                             "OUTER LOOP\n"
                             "VERTEX 1e1 -2 +3\n"
                             "VERTEX 1 1 1\n"
                             "VERTEX 2 2 2\n"
                             "ENDLOOP\n"
                             "ENDFACET\n"
                             "ENDSOLID";
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadStl(text, mesh, error)) << error;
    CGeneratedMesh expected;
    expected.name = "ascii";
    // 1e1 is read as 10 and +3 as 3. No two positions are equal, so nothing is joined.
    expected.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5f}, {10, -2, 3}, {1, 1, 1}, {2, 2, 2}};
    expected.colors.assign(6, {225, 225, 225});
    expected.triangles = {{0, 1, 2}, {3, 4, 5}};
    MeshFileTest::ExpectMeshMatches(expected, mesh, true);
}

TEST(CStlFileTest, RejectsBadFilesWithAReasonAndLeavesTheMeshAlone)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const std::string facet = Facet(kCorners, 0);
    const Case cases[] = {
        {"Empty", "", "STL data: 0 bytes are too short for a binary STL file"},
        {"ShortBinary", "abc", "3 bytes are too short"},
        {"TruncatedBinary", BinaryStl("part", 3, {facet, facet.substr(0, 20)}),
         "STL data: the header announces 3 facets (234 bytes), but the file has 154 bytes and ends after "
         "facet 1"},
        {"TruncatedBinaryWithSolidHeader", BinaryStl("solid part", 2, {facet}),
         "the header announces 2 facets (184 bytes), but the file has 134 bytes and ends after facet 1"},
        {"HugeCount", BinaryStl("part", 0xFFFFFFFFu, {facet}), "the header announces 4294967295 facets"},
        {"AsciiEndsInsideFacet", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n",
         "the text ends where \"vertex\" was expected"},
        {"AsciiFourVertices",
         "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\n",
         "line 7: expected \"endloop\", found 'vertex'"},
        {"AsciiBadNumber", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 zero\n",
         "line 4: 'zero' is not a number"},
        {"AsciiUnknownKeyword", "solid a\nface normal 0 0 1\n", "line 2: expected \"facet\" or \"endsolid\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMesh mesh;
        // The mesh starts with known content, so a reader that changed it before finding the error
        // would be caught.
        MeshFileTest::MakeSentinelMesh(mesh);
        std::string error;
        EXPECT_FALSE(ReadStl(c.bytes, mesh, error));
        // Only a part of the message has to match, which lets most cases name just the telling
        // words.
        EXPECT_NE(std::string::npos, error.find(c.why)) << "message: " << error;
        MeshFileTest::ExpectSentinelMesh(mesh);
    }
}

TEST(CStlFileTest, SaveAndLoadThroughDisk)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("cube.stl");
    const CGeneratedMesh generated = MeshGenerator::MakeColoredCube();
    CMesh cube;
    MeshGenerator::ToMesh(generated, cube);
    // Loading and saving by path need an object, unlike the static Read and Write, because it
    // remembers the file name and directory.
    CStlFile file;
    std::string error;
    ASSERT_TRUE(file.Save(path, cube, CProgressManager(), error)) << error;
    // The cube has 12 triangles, so the file takes 84 + 600 = 684 bytes.
    EXPECT_EQ(84u + 12 * 50, StreamTest::ReadRawFile(path).size());
    CMesh read;
    ASSERT_TRUE(file.Load(path, read, CProgressManager(), error)) << error;
    MeshFileTest::ExpectMeshMatches(AsReadBack(generated), read, true);
    EXPECT_EQ("cube.stl", file.GetFileName());
    EXPECT_EQ(folder.File(""), file.GetDirectory());
}

// A scan's facets share their corners: the reader joins them, as the surface is, whatever the form.
TEST(CStlFileTest, CornersAtOnePositionAreOneVertex)
{
    // A closed tetrahedron: four facets, twelve corners, four positions. The first corner of the last facet
    // is written as -0, which is the same position as 0.
    const std::vector<std::vector<float>> facets = {{0, 0, 0, 0, 1, 0, 1, 0, 0},
                                                    {0, 0, 0, 1, 0, 0, 0, 0, 1},
                                                    {0, 0, 0, 0, 0, 1, 0, 1, 0},
                                                    {-0.0f, 0, 1, 1, 0, 0, 0, 1, 0}};
    std::string ascii = "solid tetra\n";
    for (const std::vector<float>& f : facets)
    {
        ascii += " facet normal 0 0 0\n  outer loop\n";
        for (int k = 0; k < 3; ++k)
            ascii += "   vertex " + std::to_string(f[3 * k]) + " " + std::to_string(f[3 * k + 1]) + " " +
                     std::to_string(f[3 * k + 2]) + "\n";
        ascii += "  endloop\n endfacet\n";
    }
    ascii += "endsolid tetra\n";
    // Red facets first, blue ones last: the shared corners take the mean of their facets' colours.
    const std::vector<std::string> binaryFacets = {Facet(facets[0], 0xFC00), Facet(facets[1], 0xFC00),
                                                   Facet(facets[2], 0x801F), Facet(facets[3], 0x801F)};
    const std::string binary = BinaryStl("exported part", 4, binaryFacets);
    for (const auto& [form, bytes] : {std::pair{"ASCII", ascii}, std::pair{"binary", binary}})
    {
        SCOPED_TRACE(form);
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(ReadStl(bytes, mesh, error)) << error;
        ASSERT_EQ(4, mesh.GetVertexCount());
        ASSERT_EQ(4, mesh.GetTriangleCount());
        EXPECT_TRUE(mesh.IsValid(&error)) << error;
        // Numbered in the order of their first facet: origin, (0, 1, 0), (1, 0, 0), (0, 0, 1).
        EXPECT_EQ(Toolbox::CPoint<float>(0, 1, 0), mesh.GetVertex(1));
        EXPECT_EQ(Toolbox::CPoint<float>(0, 0, 1), mesh.GetVertex(3));
        // The last facet's corners are (-0, 0, 1), (1, 0, 0) and (0, 1, 0), first met as vertices
        // 3, 2 and 1. Their order must survive the joining, since it decides which side faces
        // outwards.
        EXPECT_EQ((std::array<int, 3>{3, 2, 1}),
                  (std::array<int, 3>{mesh.GetTriangle(3).GetVertex(0), mesh.GetTriangle(3).GetVertex(1),
                                      mesh.GetTriangle(3).GetVertex(2)}));
        // Closed: every vertex is used by three facets, every edge by two.
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(3u, mesh.GetKnot(v).GetTriangleList().size()) << "vertex " << v;
        std::vector<std::vector<int>> components;
        // If the corners were not joined, each facet would be a piece of its own and there would
        // be four components.
        mesh.FindConnectedComponents(components);
        EXPECT_EQ(1u, components.size());
    }
    CMesh colored;
    std::string error;
    // The colours are checked on the binary form only, as the text form above carries none.
    ASSERT_TRUE(ReadStl(binary, colored, error)) << error;
    const auto color = [&](int v)
    {
        const std::uint8_t* c = colored.GetVertexColor(v);
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    // Vertex 0 lies in facets 0, 1 and 2: red is (255 + 255 + 0) / 3 = 170 and blue is 255 / 3 =
    // 85.
    EXPECT_EQ((std::array<int, 3>{170, 0, 85}), color(0)) << "two red facets and one blue";
    EXPECT_EQ((std::array<int, 3>{85, 0, 170}), color(1)) << "(0, 1, 0): one red facet and two blue";
}

TEST(CStlFileTest, CornersThatAreNotNumbersAreNeverJoined)
{
    // NaN is not equal even to itself, so the two corners that look alike stay separate vertices.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string bytes =
        BinaryStl("exported part", 3,
                  {Facet({nan, 0, 0, 1, 0, 0, 0, 1, 0}, 0), Facet({nan, 0, 0, 1, 0, 0, 0, 0, 1}, 0),
                   Facet({1, 0, 0, 0, 1, 0, 0, 0, 1}, 0)});
    CMesh mesh;
    std::string error;
    // The read succeeds and still fills the message, here as a warning about what was dropped, so
    // a text in error alone does not mean failure.
    ASSERT_TRUE(ReadStl(bytes, mesh, error)) << error;
    // The two corners with NaN stay apart, and go with their facets; the finite corners are shared.
    EXPECT_EQ(3, mesh.GetVertexCount());
    // Joining leaves five vertices, two of them with NaN. Removing those takes the first two
    // facets along and leaves the third, whose corners are all finite.
    EXPECT_EQ(1, mesh.GetTriangleCount());
    EXPECT_NE(std::string::npos, error.find("2 vertices whose positions are not a finite number")) << error;
}
