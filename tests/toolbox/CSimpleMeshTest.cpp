/*
 * Checks how a triangle mesh is stored to bytes and loaded back, how it reacts to unusable bytes,
 * and whether the meshes kept in the program's resources are closed surfaces. Serialize works in
 * both directions, chosen by its flag: true fills the byte array from the mesh, false fills the
 * mesh from the array. A small hand-made mesh gives exact values for layout, normals and bounds,
 * while the resource tests load real data through the same call and judge it by its geometry.
 */
#include "toolbox/CSimpleMesh.h"

#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

using Toolbox::CSimpleMesh;

namespace
{

constexpr float kTolerance = 1e-5f;

// A unit right triangle in the z = 0 plane plus a vertex that no triangle uses.
void MakeTriangle(CSimpleMesh& mesh)
{
    mesh.Resize(4, 1);
    mesh.GetVertex(0) = Toolbox::CPoint<float>(0, 0, 0);
    mesh.GetVertex(1) = Toolbox::CPoint<float>(2, 0, 0);
    mesh.GetVertex(2) = Toolbox::CPoint<float>(0, 3, 0);
    mesh.GetVertex(3) = Toolbox::CPoint<float>(5, -1, 7);
    mesh.GetTriangle(0) = {0, 1, 2};
}

std::vector<unsigned char> ResourceBytes(int id)
{
    // Serialize takes a modifiable array in both directions, so the resource is copied into one
    // instead of being passed directly.
    const Platform::CResource resource = Platform::FindResource("SIMPLEMESH", id);
    return std::vector<unsigned char>(resource.data, resource.data + resource.size);
}

// The six values run min x, max x, min y, max y, min z, max z: {0, 5, -1, 3, 0, 7} spans x from 0
// to 5 and y from -1 to 3.
void ExpectBounds(const CSimpleMesh& mesh, const std::array<float, 6>& expected)
{
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(expected[k], mesh.GetBounds().GetData()[k], kTolerance) << "bound " << k;
}

} // namespace

TEST(CSimpleMeshTest, StoreThenLoadReproducesTheMeshWithNormalsAndBounds)
{
    CSimpleMesh original;
    MakeTriangle(original);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(original.Serialize(bytes, true));
    // Four bytes of counts, 12 per vertex and 6 per triangle (three 16-bit indices) make 4 + 48 +
    // 6 = 58. Normals and bounds are not stored, so a load has to compute them.
    ASSERT_EQ(4u + 12 * 4 + 6 * 1, bytes.size());
    // Each count takes two bytes with the low one first, vertices at offset 0 and triangles at
    // offset 2.
    EXPECT_EQ(4, bytes[0]);
    EXPECT_EQ(1, bytes[2]);

    CSimpleMesh loaded;
    ASSERT_TRUE(loaded.Serialize(bytes, false));
    ASSERT_EQ(4, loaded.GetVertexCount());
    ASSERT_EQ(1, loaded.GetTriangleCount());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(original.GetVertex(i), loaded.GetVertex(i)) << "vertex " << i;
    EXPECT_EQ(original.GetTriangle(0), loaded.GetTriangle(0));
    // The triangle's edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6), which is (0,
    // 0, 1) at unit length.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Toolbox::CVector<float>(0, 0, 1), loaded.GetNormal(i)) << "vertex " << i;
    EXPECT_EQ(Toolbox::CVector<float>(0, 0, 0), loaded.GetNormal(3))
        << "an unused vertex keeps a zero normal";
    // Vertex 3 belongs to no triangle but still counts for the box: it supplies the 5, the -1 and
    // the 7.
    ExpectBounds(loaded, {0, 5, -1, 3, 0, 7});
}

TEST(CSimpleMeshTest, RefusesByteArraysThatDoNotHoldTheMesh)
{
    CSimpleMesh source;
    MakeTriangle(source);
    std::vector<unsigned char> valid;
    ASSERT_TRUE(source.Serialize(valid, true));
    std::vector<unsigned char> badIndex = valid;
    // The indices start at 4 + 48 = 52, so offset 54 is the low byte of the second corner. With
    // four vertices, 3 is the largest valid index.
    badIndex[4 + 48 + 2] = 4; // corner 1 names vertex 4 of 4

    const std::vector<std::pair<const char*, std::vector<unsigned char>>> cases = {
        {"Empty", {}},
        {"ThreeBytes", {1, 0, 0}},
        {"CountsOnly", {4, 0, 1, 0}},
        {"OneByteShort", std::vector<unsigned char>(valid.begin(), valid.end() - 1)},
        {"IndexPastVertices", badIndex},
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        CSimpleMesh mesh;
        // The target already holds a mesh, so a load that altered the counts or the box before
        // refusing the bytes would be noticed.
        MakeTriangle(mesh);
        mesh.ComputeBounds();
        std::vector<unsigned char> copy = bytes;
        EXPECT_FALSE(mesh.Serialize(copy, false));
        EXPECT_EQ(4, mesh.GetVertexCount());
        EXPECT_EQ(1, mesh.GetTriangleCount());
        ExpectBounds(mesh, {0, 5, -1, 3, 0, 7});
    }
}

TEST(CSimpleMeshTest, StoringRefusesCountsAbove65535)
{
    CSimpleMesh mesh;
    // One more than a 16-bit count can hold; cut to 16 bits it would read as 0. The single byte 9
    // in the array shows that a refused store leaves its output as it was.
    mesh.Resize(65536, 0);
    std::vector<unsigned char> bytes = {9};
    EXPECT_FALSE(mesh.Serialize(bytes, true));
    EXPECT_EQ(std::vector<unsigned char>{9}, bytes);
}

TEST(CSimpleMeshTest, ResizeAddsZeroEntriesAndKeepsTheOthers)
{
    CSimpleMesh mesh;
    MakeTriangle(mesh);
    mesh.Resize(6, 2);
    EXPECT_EQ(Toolbox::CPoint<float>(2, 0, 0), mesh.GetVertex(1));
    EXPECT_EQ(Toolbox::CPoint<float>(0, 0, 0), mesh.GetVertex(5));
    EXPECT_EQ(Toolbox::CVector<float>(0, 0, 0), mesh.GetNormal(5));
    EXPECT_EQ((CSimpleMesh::Triangle{0, 0, 0}), mesh.GetTriangle(1));
}

// The glyph resources are closed surfaces: every edge is used once in each direction, every vertex has a
// unit normal, and the normals point outwards (positive enclosed volume).
TEST(CSimpleMeshTest, GlyphResourcesAreClosedOutwardFacingSurfacesOfTheirExtents)
{
    struct Glyph
    {
        int id;
        std::array<float, 6> bounds;
    };
    const Glyph glyphs[] = {{148, {0, 0.7802f, 0, 0.3911f, 0, 1}},
                            {149, {0, 0.7802f, 0, 0.3911f, 0, 1}},
                            {153, {0, 1, -0.125f, 0.125f, -0.125f, 0.125f}}};
    for (const Glyph& glyph : glyphs)
    {
        SCOPED_TRACE(glyph.id);
        std::vector<unsigned char> bytes = ResourceBytes(glyph.id);
        ASSERT_FALSE(bytes.empty());
        CSimpleMesh mesh;
        ASSERT_TRUE(mesh.Serialize(bytes, false));
        ExpectBounds(mesh, glyph.bounds);

        // Counts each edge with its direction: triangle {0, 1, 2} adds (0, 1), (1, 2) and (2, 0).
        // A neighbour with the same orientation runs through the shared edge the other way.
        std::map<std::pair<int, int>, int> directedEdges;
        double volume = 0.0;
        for (int j = 0; j < mesh.GetTriangleCount(); ++j)
        {
            const CSimpleMesh::Triangle& t = mesh.GetTriangle(j);
            for (int k = 0; k < 3; ++k)
                ++directedEdges[{t[k], t[(k + 1) % 3]}];
            const Toolbox::CVector<float> a(mesh.GetVertex(t[0])), b(mesh.GetVertex(t[1])),
                c(mesh.GetVertex(t[2]));
            // This is the signed volume of the tetrahedron between the origin and the triangle;
            // corners (1, 0, 0), (0, 1, 0), (0, 0, 1) give 1/6. Over a closed surface the parts
            // outside cancel, and the sum is positive when the corners run counter-clockwise seen
            // from outside.
            volume += a.Dot(Toolbox::CrossProduct(b, c)) / 6.0;
        }
        for (const auto& [edge, uses] : directedEdges)
        {
            // Two uses in one direction mean a doubled or flipped triangle; a missing reverse edge
            // means a hole.
            ASSERT_EQ(1, uses) << "edge " << edge.first << "-" << edge.second;
            ASSERT_EQ(1u, directedEdges.count({edge.second, edge.first}))
                << "edge " << edge.first << "-" << edge.second;
        }
        EXPECT_GT(volume, 0.0);
        for (int i = 0; i < mesh.GetVertexCount(); ++i)
            ASSERT_NEAR(1.0f, mesh.GetNormal(i).Length(), kTolerance) << "vertex " << i;
    }
}

TEST(CSimpleMeshTest, SecondHandIsTheFirstMirroredInX)
{
    std::vector<unsigned char> first = ResourceBytes(148), second = ResourceBytes(149);
    CSimpleMesh left, right;
    ASSERT_TRUE(left.Serialize(first, false));
    ASSERT_TRUE(right.Serialize(second, false));
    ASSERT_EQ(left.GetVertexCount(), right.GetVertexCount());
    ASSERT_EQ(left.GetTriangleCount(), right.GetTriangleCount());
    for (int i = 0; i < left.GetVertexCount(); ++i)
    {
        // Mirroring is x' = 0.7802 - x, which keeps the box at 0 to 0.7802. The subtraction
        // rounds, hence the tolerance, while y and z are untouched and compared exactly.
        ASSERT_NEAR(0.7802f - left.GetVertex(i).x, right.GetVertex(i).x, kTolerance) << "vertex " << i;
        ASSERT_EQ(left.GetVertex(i).y, right.GetVertex(i).y) << "vertex " << i;
        ASSERT_EQ(left.GetVertex(i).z, right.GetVertex(i).z) << "vertex " << i;
    }
    for (int j = 0; j < left.GetTriangleCount(); ++j)
    {
        const CSimpleMesh::Triangle& a = left.GetTriangle(j);
        // A reflection turns the surface inside out, so the first two corners are swapped to keep
        // the normals pointing outwards.
        ASSERT_EQ((CSimpleMesh::Triangle{a[1], a[0], a[2]}), right.GetTriangle(j)) << "triangle " << j;
    }
}
