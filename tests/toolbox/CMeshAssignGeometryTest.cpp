/*
 * Checks CMesh::AssignGeometry, which fills a mesh from whole vectors, against meshes that
 * MeshGenerator::ToMesh builds from the same input. One test compares everything after Update,
 * including normals and render records, and another checks that refused data leaves the old mesh.
 * The others run the same edits on both kinds of mesh and show that copies do not depend on their
 * original. AssignGeometry takes vertices and colours by move, so each test hands over copies and
 * keeps its input for later use.
 */
#include "toolbox/CMesh.h"

#include "MeshGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

// A small sphere with one extra triangle that uses a vertex twice, so that a vertex lists a triangle twice.
MeshGenerator::CGeneratedMesh MakeInput()
{
    MeshGenerator::CGeneratedMesh generated = MeshGenerator::MakeSphere(4, 6, 1.0f);
    // Vertex 0 gets this triangle twice, once for each corner that uses it, so the comparison of
    // the knot lists covers duplicates too.
    generated.triangles.push_back({0, 0, 1});
    return generated;
}

// Both meshes must have been updated first, because normals and render records are compared as
// well. The counts are asserted before the loops, so no index runs past the end of the smaller
// mesh.
void ExpectSameMesh(const CMesh& expected, const CMesh& actual)
{
    ASSERT_EQ(expected.GetVertexCount(), actual.GetVertexCount());
    ASSERT_EQ(expected.GetTriangleCount(), actual.GetTriangleCount());
    EXPECT_EQ(expected.IsColored(), actual.IsColored());
    // One colour set is present even when the geometry was given without colours.
    ASSERT_EQ(1, actual.GetColorSetCount());
    for (int i = 0; i < expected.GetVertexCount(); ++i)
    {
        EXPECT_EQ(expected.GetVertex(i), actual.GetVertex(i)) << "vertex " << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(expected.GetVertexColor(i)[c], actual.GetVertexColor(i)[c]) << "vertex " << i;
        EXPECT_EQ(i, actual.GetKnot(i).GetIndex());
        EXPECT_TRUE(
            std::ranges::equal(expected.GetKnot(i).GetTriangleList(), actual.GetKnot(i).GetTriangleList()))
            << "vertex " << i;
        EXPECT_EQ(expected.GetVertexNormal(i), actual.GetVertexNormal(i)) << "vertex " << i;
    }
    for (int j = 0; j < expected.GetTriangleCount(); ++j)
    {
        EXPECT_EQ(j, actual.GetTriangle(j).GetIndex());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(expected.GetTriangle(j).GetVertex(k), actual.GetTriangle(j).GetVertex(k));
    }
    ASSERT_EQ(expected.GetRenderTriangleCount(), actual.GetRenderTriangleCount());
    // The buffers are flat arrays of vertex count * kRenderRecordFloats floats. As vectors they
    // are compared by value, not by address.
    const std::vector<float> expectedRecords(expected.GetRenderBuffer(),
                                             expected.GetRenderBuffer() +
                                                 expected.GetVertexCount() * CMesh::kRenderRecordFloats);
    const std::vector<float> actualRecords(actual.GetRenderBuffer(),
                                           actual.GetRenderBuffer() +
                                               actual.GetVertexCount() * CMesh::kRenderRecordFloats);
    EXPECT_EQ(expectedRecords, actualRecords);
}

} // namespace

TEST(CMeshAssignGeometryTest, EqualsTheMeshBuiltCornerByCorner)
{
    for (const bool colored : {true, false})
    {
        SCOPED_TRACE(colored ? "coloured" : "not coloured");
        const MeshGenerator::CGeneratedMesh input = MakeInput();
        CMesh expected;
        MeshGenerator::ToMesh(input, expected, colored);
        // AssignGeometry without colours is expected to leave every vertex colour at 0, so the
        // colours in the mesh built for comparison are set to 0 too.
        if (!colored)
        {
            for (int i = 0; i < expected.GetVertexCount(); ++i)
                expected.GetVertexColor(i)[0] = expected.GetVertexColor(i)[1] =
                    expected.GetVertexColor(i)[2] = 0;
        }
        expected.Update(CProgressManager());

        CMesh actual;
        // The target already holds another mesh with its derived data computed, so anything left
        // over from the cube would show in the comparison.
        MeshGenerator::ToMesh(MeshGenerator::MakeColoredCube(), actual);
        actual.Update(CProgressManager());
        std::vector<Toolbox::CPoint<float>> vertices = input.vertices;
        CMesh::ColorSet colors = colored ? input.colors : CMesh::ColorSet();
        ASSERT_TRUE(actual.AssignGeometry(std::move(vertices), std::move(colors), input.triangles));
        // New geometry makes all derived data stale, so every enabled update must be pending until
        // the Update below.
        EXPECT_EQ(actual.GetEnabledUpdateFlags() & CMesh::kUpdateAll, actual.GetUpdateFlags());
        std::string why;
        EXPECT_TRUE(actual.IsValid(&why)) << why;
        actual.Update(CProgressManager());
        ExpectSameMesh(expected, actual);
    }
}

TEST(CMeshAssignGeometryTest, RefusesInconsistentDataAndKeepsTheMesh)
{
    struct Case
    {
        const char* what;
        int colorCount;
        MeshGenerator::Triangle triangle;
    };
    const MeshGenerator::CGeneratedMesh input = MakeInput();
    const int vertexCount = static_cast<int>(input.vertices.size());
    // Each case breaks one rule only. The first two have a valid triangle and a wrong number of
    // colours. In the third, vertexCount is the first index out of range. The last gives no
    // colours at all, which is allowed, so the negative corner alone must cause the refusal.
    const Case cases[] = {
        {"one colour too few", vertexCount - 1, {0, 1, 2}},
        {"a colour too many", vertexCount + 1, {0, 1, 2}},
        {"a corner past the last vertex", vertexCount, {0, 1, vertexCount}},
        {"a negative corner", 0, {-1, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMesh mesh;
        MeshGenerator::ToMesh(MeshGenerator::MakeColoredCube(), mesh);
        const CMesh before = mesh;
        std::vector<MeshGenerator::Triangle> triangles = input.triangles;
        // The bad triangle comes last, after many valid ones, so all triangles have to be checked
        // before the mesh is changed.
        triangles.push_back(c.triangle);
        CMesh::ColorSet colors(static_cast<std::size_t>(c.colorCount), CMesh::Color{1, 2, 3});
        std::vector<Toolbox::CPoint<float>> vertices = input.vertices;
        EXPECT_FALSE(mesh.AssignGeometry(std::move(vertices), std::move(colors), triangles));
        ASSERT_EQ(before.GetVertexCount(), mesh.GetVertexCount());
        ASSERT_EQ(before.GetTriangleCount(), mesh.GetTriangleCount());
        for (int i = 0; i < mesh.GetVertexCount(); ++i)
            EXPECT_EQ(before.GetVertex(i), mesh.GetVertex(i));
        for (int j = 0; j < mesh.GetTriangleCount(); ++j)
            EXPECT_EQ(before.GetTriangle(j).GetVertex(0), mesh.GetTriangle(j).GetVertex(0));
    }
}

namespace
{

// The same sphere twice: built corner by corner (each knot owns its list) and assigned as a reader does
// (the knots' lists are ranges of one block).
struct Twins
{
    CMesh built;
    CMesh assigned;

    Twins()
    {
        const MeshGenerator::CGeneratedMesh input = MeshGenerator::MakeSphere(8, 12, 1.0f);
        MeshGenerator::ToMesh(input, built);
        std::vector<Toolbox::CPoint<float>> vertices = input.vertices;
        CMesh::ColorSet colors = input.colors;
        // EXPECT and not ASSERT, because a fatal assertion returns from the function in a way a
        // constructor does not allow.
        EXPECT_TRUE(assigned.AssignGeometry(std::move(vertices), std::move(colors), input.triangles));
    }
};

// Same vertices, triangles and knot lists (in order), and both meshes valid.
void ExpectSameConnectivity(const CMesh& expected, const CMesh& actual)
{
    std::string why;
    EXPECT_TRUE(actual.IsValid(&why)) << why;
    ASSERT_EQ(expected.GetVertexCount(), actual.GetVertexCount());
    ASSERT_EQ(expected.GetTriangleCount(), actual.GetTriangleCount());
    for (int i = 0; i < expected.GetVertexCount(); ++i)
    {
        EXPECT_EQ(expected.GetVertex(i), actual.GetVertex(i)) << "vertex " << i;
        EXPECT_TRUE(
            std::ranges::equal(expected.GetKnot(i).GetTriangleList(), actual.GetKnot(i).GetTriangleList()))
            << "vertex " << i;
    }
    for (int j = 0; j < expected.GetTriangleCount(); ++j)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(expected.GetTriangle(j).GetVertex(k), actual.GetTriangle(j).GetVertex(k))
                << "triangle " << j;
    }
}

// The selection holds the indices 0 to count - 1.
std::set<int> FirstTriangles(int count)
{
    std::set<int> selection;
    for (int t = 0; t < count; ++t)
        selection.insert(t);
    return selection;
}

} // namespace

// Every edit path that removes, adds or rebuilds triangle lists gives a mesh read from a file (lists in one
// block, edited in place or moved out on growth) the result it gives a mesh built corner by corner.
TEST(CMeshAssignGeometryTest, EditsOfBlockListsMatchEditsOfOwnLists)
{
    // One edit, run on both twins. It gets only the mesh, so it has to find its selection and its
    // knots from that mesh.
    struct Case
    {
        const char* name;
        std::function<void(CMesh&)> edit;
    };
    const Case cases[] = {
        {"cut without compaction",
         [](CMesh& m)
         {
             CMesh clipboard;
             m.CutSelection(FirstTriangles(12), clipboard);
         }},
        {"cut, then paste back",
         [](CMesh& m)
         {
             CMesh clipboard;
             // The pasted triangles come back through the clipboard, so the lists first shrink and
             // then grow again.
             m.CutSelection(FirstTriangles(30), clipboard);
             std::set<int> pasted;
             m.PasteSelection(clipboard, pasted);
         }},
        {"cut with compaction",
         [](CMesh& m)
         {
             CMesh clipboard;
             // Takes half of all triangles, where the first case takes only 12, so that much more
             // of the mesh is left unused.
             m.CutSelection(FirstTriangles(m.GetTriangleCount() / 2), clipboard);
         }},
        {"a triangle added to existing vertices",
         [](CMesh& m)
         {
             // Knots 20, 21 and 22 are already in use, so their lists have to take one more entry,
             // which a range inside the shared block may have no room for.
             TRI* triangle = m.AddTriangle();
             for (int k = 0; k < 3; ++k)
                 triangle->SetCorner(k, &m.GetKnot(20 + k));
         }},
        {"merged with itself",
         [](CMesh& m) {
             // The mesh is the target and also both sources, so its data must not be lost before
             // it has been read twice.
             m.Merge({&m, &m});
         }},
        {"decimated in place",
         [](CMesh& m) { m.DecimateFrom(m, m.GetTriangleCount() / 2, CProgressManager()); }},
        {"interpolated with itself", [](CMesh& m) { m.Interpolate(0.5f, m, m); }},
        {"allocated anew", [](CMesh& m) { m.Allocate(m.GetVertexCount(), 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New twins for each case, so no edit builds on the result of another.
        Twins twins;
        c.edit(twins.built);
        c.edit(twins.assigned);
        // Only vertices, corners and knot lists are compared: the edits are not followed by
        // Update, so derived data may still be stale.
        ExpectSameConnectivity(twins.built, twins.assigned);
    }
}

// A copy owns its lists: it stays whole when the original is read anew (its block freed and its memory
// reused) or edited.
TEST(CMeshAssignGeometryTest, CopyOfAReadMeshOutlivesTheOriginal)
{
    Twins twins;
    // Copy construction here and copy assignment below are separate paths, and each must give the
    // copy lists of its own.
    CMesh copy = twins.assigned;
    CMesh assignedCopy;
    assignedCopy = twins.assigned;
    const MeshGenerator::CGeneratedMesh other = MeshGenerator::MakeTorus(10, 8, 2.0f, 0.5f);
    std::vector<Toolbox::CPoint<float>> vertices = other.vertices;
    CMesh::ColorSet colors = other.colors;
    // The original now holds a torus, so a copy still pointing into the old block would read freed
    // or reused memory.
    ASSERT_TRUE(twins.assigned.AssignGeometry(std::move(vertices), std::move(colors), other.triangles));
    // The mesh built corner by corner was not touched and serves as the record of what the
    // original held.
    ExpectSameConnectivity(twins.built, copy);
    ExpectSameConnectivity(twins.built, assignedCopy);

    CMesh clipboard;
    // Cutting from one copy must not reach the other, which would change if the two shared their
    // lists.
    copy.CutSelection(FirstTriangles(5), clipboard);
    ExpectSameConnectivity(twins.built, assignedCopy);
}
