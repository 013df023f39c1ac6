/*
 * Exercises copying, cutting and pasting of triangle selections between a mesh and a clipboard
 * mesh. Triangles are compared by their sorted corner positions, not by vertex index, because the
 * same surface gets other indices in the clipboard and in the target. The tests build small
 * fixture meshes, run one or more of the three operations, and check vertex and triangle counts,
 * reported indices, colours and mesh validity. Counts need care: a cut may leave unset slots that
 * GetTriangleCount still includes, so the number of set triangles is counted separately.
 */
#include "toolbox/CMesh.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{

using MeshFixtures::MakeMesh;
using Point = Toolbox::CPoint<float>;

// The corner positions of triangle t, sorted, so that triangles compare whatever their corner order.
std::vector<Point> SortedCorners(const CMesh& mesh, int t)
{
    std::vector<Point> corners;
    for (int k = 0; k < 3; ++k)
        corners.push_back(mesh.GetVertex(mesh.GetTriangle(t).GetVertex(k)));
    // Lexicographic order by x, then y, then z: (0, 1, 0) sorts before (1, 0, 0). Two triangles on
    // the same three positions thus give equal vectors, and a flipped triangle compares equal too,
    // so orientation is not checked here.
    std::sort(corners.begin(), corners.end(),
              [](const Point& a, const Point& b)
              { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
    return corners;
}

// Every clipboard triangle has a pasted triangle with the same corner positions, and every pasted index
// names such a triangle.
void ExpectPastedMatchClipboard(const CMesh& mesh, const CMesh& clipboard, const std::set<int>& pasted)
{
    std::vector<std::vector<Point>> wanted;
    for (int t = 0; t < clipboard.GetTriangleCount(); ++t)
        wanted.push_back(SortedCorners(clipboard, t));
    for (const int t : pasted)
    {
        // The range test comes first because IsTriangleSet needs a valid index. A failed ASSERT
        // returns from this helper, so SortedCorners never looks up the corners of an unset slot.
        ASSERT_TRUE(t >= 0 && t < mesh.GetTriangleCount() && mesh.IsTriangleSet(t)) << "pasted " << t;
        EXPECT_NE(wanted.end(), std::find(wanted.begin(), wanted.end(), SortedCorners(mesh, t)))
            << "pasted triangle " << t << " is not a clipboard triangle";
    }
    // The opposite direction is needed as well: with the loop above alone, an empty pasted set
    // would pass for a clipboard full of triangles.
    for (const auto& corners : wanted)
    {
        const bool found = std::any_of(pasted.begin(), pasted.end(),
                                       [&](int t) { return SortedCorners(mesh, t) == corners; });
        EXPECT_TRUE(found) << "a clipboard triangle was not pasted";
    }
}

// Counts the slots that hold a triangle. The result is below GetTriangleCount whenever unset slots
// remain in the mesh.
int CountSet(const CMesh& mesh)
{
    int count = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        count += mesh.IsTriangleSet(t) ? 1 : 0;
    return count;
}

// Selects the indices 0 to count - 1; a count of 0 gives an empty selection. The mesh must have at
// least count triangles for the selection to be meaningful.
std::set<int> FirstTriangles(int count)
{
    std::set<int> selection;
    for (int t = 0; t < count; ++t)
        selection.insert(t);
    return selection;
}

} // namespace

TEST(CMeshClipboardTest, CopyTakesSelectedTrianglesWithTheirVerticesInOrder)
{
    CMesh grid = MeshFixtures::FlatGrid(3);
    ASSERT_TRUE(
        grid.SetColorSets({CMesh::ColorSet(9, {1, 2, 3}), CMesh::ColorSet(9, {4, 5, 6})}, {"a", "b"}));
    // Both sets are constant until here, so a colour taken from the wrong vertex would go
    // unnoticed. One differing value in set 1 breaks that uniformity.
    grid.GetVertexColorInSet(4, 1)[0] = 99;
    // Triangles 0 and 1 share an edge of the first cell.
    CMesh clipboard;
    grid.CopySelection({1, 0}, clipboard);
    ASSERT_EQ(4, clipboard.GetVertexCount());
    ASSERT_EQ(2, clipboard.GetTriangleCount());
    EXPECT_TRUE(clipboard.IsValid()) << MeshFixtures::ValidityReport(clipboard);
    EXPECT_EQ(SortedCorners(grid, 0), SortedCorners(clipboard, 0));
    EXPECT_EQ(SortedCorners(grid, 1), SortedCorners(clipboard, 1));
    // The set lists the used grid vertices once each and in ascending order, which is the order
    // the clipboard must keep. If they were 0, 1, 3 and 4, grid vertex 3 would have to be
    // clipboard vertex 2.
    std::set<int> used;
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
            used.insert(grid.GetTriangle(t).GetVertex(k));
    int next = 0;
    for (const int v : used)
    {
        EXPECT_EQ(grid.GetVertex(v), clipboard.GetVertex(next)) << "vertex " << v << " keeps its order";
        for (int s = 0; s < 2; ++s)
            EXPECT_EQ(grid.GetVertexColorInSet(v, s)[0], clipboard.GetVertexColorInSet(next, s)[0]);
        ++next;
    }
    EXPECT_TRUE(clipboard.IsColored());
    std::string name;
    CMesh::ColorSet set;
    clipboard.GetColorSet(1, set, name);
    EXPECT_EQ("unknown", name) << "a copy does not carry the names";
}

TEST(CMeshClipboardTest, SmallCutLeavesSlotsAndLargeCutCompacts)
{
    struct Case
    {
        const char* name;
        int cut;
        int triangles;
        // Expected number of set triangles. The difference from the triangle count is the number
        // of empty slots: 98 - 88 = 10 after the small cut, 58 - 58 = 0 after the large one.
        int set;
    };
    const CMesh grid = MeshFixtures::FlatGrid(8); // 98 triangles
    for (const Case& c : {Case{"10 of 98", 10, 98, 88}, Case{"40 of 98", 40, 58, 58}})
    {
        SCOPED_TRACE(c.name);
        CMesh mesh = grid;
        CMesh clipboard;
        mesh.CutSelection(FirstTriangles(c.cut), clipboard);
        EXPECT_EQ(c.triangles, mesh.GetTriangleCount());
        EXPECT_EQ(c.set, CountSet(mesh));
        EXPECT_EQ(c.cut, clipboard.GetTriangleCount());
        EXPECT_TRUE(mesh.IsValid()) << MeshFixtures::ValidityReport(mesh);
        EXPECT_FALSE(mesh.IsColored()) << "cutting does not colour an uncoloured mesh";
        // After a cut all enabled updates must be pending, since derived data no longer fits the
        // changed triangles. Updates that the mesh has not enabled are masked out of the
        // expectation.
        EXPECT_EQ(CMesh::kUpdateAll & mesh.GetEnabledUpdateFlags(), mesh.GetUpdateFlags());
        // Equal counts mean the mesh was compacted, and then no vertex may be left without a
        // triangle. With empty slots remaining, unused vertices are allowed, so the check is
        // skipped.
        if (c.triangles == c.set)
        {
            for (int v = 0; v < mesh.GetVertexCount(); ++v)
                EXPECT_GT(mesh.GetKnot(v).GetTriangleCount(), 0) << "vertex " << v << " is used";
        }
    }
}

TEST(CMeshClipboardTest, PasteAfterSmallCutRefillsTheFreedSlots)
{
    const CMesh original = MeshFixtures::FlatGrid(8);
    CMesh mesh = original;
    CMesh clipboard;
    const std::set<int> selection = FirstTriangles(10);
    mesh.CutSelection(selection, clipboard);
    std::set<int> pasted;
    mesh.PasteSelection(clipboard, pasted);
    EXPECT_EQ(selection, pasted);
    EXPECT_EQ(original.GetVertexCount(), mesh.GetVertexCount());
    EXPECT_EQ(original.GetTriangleCount(), mesh.GetTriangleCount());
    EXPECT_TRUE(mesh.IsValid()) << MeshFixtures::ValidityReport(mesh);
    // Compares slot by slot, so each of the ten triangles must return to its own old index, not
    // just to some freed one.
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        EXPECT_EQ(SortedCorners(original, t), SortedCorners(mesh, t)) << "triangle " << t;
}

TEST(CMeshClipboardTest, PasteAppendsWhenNothingIsFreeAndAddsNothingTheSecondTime)
{
    CMesh mesh = MeshFixtures::FlatGrid(3);
    ASSERT_TRUE(
        mesh.SetColorSets({CMesh::ColorSet(9, {0, 0, 0}), CMesh::ColorSet(9, {0, 0, 0})}, {"a", "b"}));
    // The second triangle starts at (0, 0, 0), a position the grid already has, so the paste has
    // to join an existing vertex and append only the other three.
    const CMesh clipboard = MakeMesh({{5, 5, 0}, {6, 5, 0}, {5, 6, 0}, {0, 0, 0}}, {{0, 1, 2}, {3, 0, 2}});
    std::set<int> first;
    mesh.PasteSelection(clipboard, first);
    // The grid has 8 triangles and no empty slot, so the two pasted ones are appended as 8 and 9.
    EXPECT_EQ((std::set<int>{8, 9}), first);
    EXPECT_EQ(12, mesh.GetVertexCount()) << "three new vertices; (0, 0, 0) is vertex 0";
    EXPECT_TRUE(mesh.IsValid()) << MeshFixtures::ValidityReport(mesh);
    ExpectPastedMatchClipboard(mesh, clipboard, first);
    for (int v = 9; v < 12; ++v)
    {
        for (int s = 0; s < 2; ++s)
        {
            const std::uint8_t* color = mesh.GetVertexColorInSet(v, s);
            EXPECT_EQ((CMesh::Color{255, 128, 64}), (CMesh::Color{color[0], color[1], color[2]}))
                << "vertex " << v << " set " << s << ": the clipboard is not coloured";
        }
    }

    // Both triangles are now in the mesh. The second paste must recognise them and report their
    // existing indices, leaving the counts at 12 vertices and 8 + 2 = 10 triangles.
    std::set<int> second;
    mesh.PasteSelection(clipboard, second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(12, mesh.GetVertexCount());
    EXPECT_EQ(10, mesh.GetTriangleCount());
}

TEST(CMeshClipboardTest, PasteFindsRealIndicesWithCoincidentVerticesAndRepeatedTriangles)
{
    // Targets whose hash numbering differs from their indices: a vertex that repeats an earlier position,
    // a triangle that repeats an earlier one, and unset triangles among them. In the last case the unused
    // coincident vertex 2 is free and receives the new clipboard vertex.
    struct Case
    {
        const char* name;
        CMesh target;
        CMesh clipboard;
        int vertices;
        int triangles;
    };
    const std::vector<Point> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<Case> cases;
    // Vertices 0 and 1 share a position, and each belongs to one target triangle. The clipboard
    // has that position once, so it maps to one of the two; only one clipboard triangle then
    // matches by index and the other is added: 2 + 1 = 3.
    cases.push_back(
        {"coincident vertex",
         MakeMesh({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3}, {0, 3, 4}}),
         MakeMesh(square, {{0, 2, 3}, {1, 2, 0}}), 5, 3});
    cases.push_back({"repeated triangle", MakeMesh(square, {{0, 1, 2}, {2, 1, 0}, {0, 2, 3}}),
                     MakeMesh(square, {{0, 2, 3}}), 4, 3});
    // The two existing triangles sit in slots 2 and 3 behind the unset ones. The paste must report
    // those real slots and add nothing, so the count stays 4.
    cases.push_back({"unset triangles first",
                     MakeMesh(square, {{-1, -1, -1}, {-1, -1, -1}, {0, 1, 2}, {0, 2, 3}}),
                     MakeMesh(square, {{0, 2, 3}, {0, 1, 2}}), 4, 4});
    // The first clipboard triangle equals target triangle {0, 3, 4}. The second needs (5, 5, 5),
    // which goes into free vertex 2, so the vertices stay at 5 and the triangles grow from 3 to 4.
    cases.push_back(
        {"coincident and repeated",
         MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 3}, {0, 1, 3}, {0, 3, 4}}),
         MakeMesh({{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {5, 5, 5}}, {{2, 0, 1}, {0, 1, 3}}), 5, 4});
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::set<int> pasted;
        c.target.PasteSelection(c.clipboard, pasted);
        EXPECT_EQ(c.vertices, c.target.GetVertexCount());
        EXPECT_EQ(c.triangles, c.target.GetTriangleCount());
        EXPECT_TRUE(c.target.IsValid()) << MeshFixtures::ValidityReport(c.target);
        ExpectPastedMatchClipboard(c.target, c.clipboard, pasted);
    }
}

TEST(CMeshClipboardTest, PastedFreeVertexIsNotHandedOutTwice)
{
    // Vertex 3 is free and sits at a clipboard position; vertex 4 is free elsewhere. The clipboard vertex at
    // (1, 1, 0) maps to 3, the one at (7, 7, 0) must take 4, not 3 again.
    CMesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {9, 9, 9}}, {{0, 1, 2}});
    const CMesh clipboard = MakeMesh({{1, 1, 0}, {7, 7, 0}, {1, 0, 0}}, {{2, 0, 1}});
    std::set<int> pasted;
    mesh.PasteSelection(clipboard, pasted);
    // The third clipboard corner, (1, 0, 0), is existing vertex 1, so the two free vertices
    // suffice and nothing is appended. The count alone cannot show that vertex 3 was used twice;
    // the position check at the end does.
    EXPECT_EQ(5, mesh.GetVertexCount());
    EXPECT_TRUE(mesh.IsValid()) << MeshFixtures::ValidityReport(mesh);
    ExpectPastedMatchClipboard(mesh, clipboard, pasted);
}
