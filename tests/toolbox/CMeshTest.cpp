/*
 * Pins down how CMesh keeps its vertices, knots, triangles, colour sets and pending updates
 * consistent while it is built, resized, copied and cleared. Most tests change a small mesh and
 * then ask IsValid, which cross-checks indices and the links between triangles and knots, and
 * print a report if it fails. The last test turns this around, breaking one rule at a time to show
 * that IsValid notices and names it. Update flags are compared as bit masks, where an update has
 * to be enabled before it can become pending.
 */
#include "toolbox/CMesh.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using MeshFixtures::ValidityReport;

TEST(CMeshTest, ConstructionEnablesBoundsAndBuffersAlways)
{
    struct Case
    {
        int mask;
        int enabled;
        int pending;
    };
    // The constructor adds 0x30 to any mask, so 0x07 becomes 0x37. The pending flags start as the
    // enabled ones limited to 0x3F, which is why 0xFF stays fully enabled but has 0x3F pending.
    const Case cases[] = {{0x01, 0x31, 0x31}, {0x07, 0x37, 0x37}, {0x03, 0x33, 0x33}, {0xFF, 0xFF, 0x3F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        const CMesh mesh(c.mask);
        EXPECT_EQ(c.enabled, mesh.GetEnabledUpdateFlags());
        EXPECT_EQ(c.pending, mesh.GetUpdateFlags());
        EXPECT_FLOAT_EQ(0.8f, mesh.GetAlpha());
        EXPECT_EQ(-1, mesh.GetCurrentPatchSet());
        EXPECT_FALSE(mesh.IsColored());
        EXPECT_FALSE(mesh.HasRenderBuffers());
    }
}

TEST(CMeshTest, SetUpdateFlagsKeepsOnlyEnabledBits)
{
    CMesh mesh(CMesh::kUpdateVertexNormals);
    // Setting replaces the pending flags rather than adding to them: 0x31 was pending after
    // construction, and asking for a bit that is not enabled leaves 0.
    mesh.SetUpdateFlags(CMesh::kUpdateCurvature);
    EXPECT_EQ(0, mesh.GetUpdateFlags());
    mesh.SetUpdateFlags(CMesh::kUpdateAll);
    EXPECT_EQ(0x31, mesh.GetUpdateFlags());
    // Clears the given bits and keeps the rest: 0x31 without 0x11 is 0x20.
    mesh.ClearUpdateFlags(0x11);
    EXPECT_EQ(0x20, mesh.GetUpdateFlags());
}

TEST(CMeshTest, AddVertexAndTriangleBuildAValidMesh)
{
    CMesh mesh(CMesh::kUpdateCurvature);
    // An update of an empty mesh must work and must not create a colour set by itself.
    mesh.Update(CProgressManager());
    EXPECT_EQ(0, mesh.GetColorSetCount());
    for (int i = 0; i < 3; ++i)
    {
        CKnot* knot = mesh.AddVertex();
        EXPECT_EQ(i, knot->GetIndex());
        mesh.GetVertex(i) = Toolbox::CPoint<float>(float(i), float(i * i), 1.0f);
    }
    EXPECT_EQ(1, mesh.GetColorSetCount()) << "only the first vertex creates a colour set";
    // The curvature bit 0x04 plus the 0x30 that is always enabled; after vertices are added all of
    // them are pending.
    EXPECT_EQ(0x34, mesh.GetUpdateFlags());
    TRI* triangle = mesh.AddTriangle();
    EXPECT_EQ(0, triangle->GetIndex());
    // SetCorner links both ways: it stores the vertex in the triangle and lists the triangle in
    // the knot. IsValid demands both, so corners must be set through it.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(triangle->SetCorner(k, &mesh.GetKnot(k)));
    EXPECT_EQ(3, mesh.GetVertexCount());
    EXPECT_EQ(1, mesh.GetTriangleCount());
    EXPECT_EQ(0, mesh.GetVertexNormalCount()) << "normals are sized by the normal computation";
    EXPECT_TRUE(mesh.IsValid()) << ValidityReport(mesh);
}

TEST(CMeshTest, AllocateSizesEverythingAndKeepsExistingPositions)
{
    CMesh mesh;
    EXPECT_TRUE(mesh.Allocate(3, 1));
    EXPECT_EQ(1, mesh.GetColorSetCount());
    CMesh::ColorSet set;
    std::string name;
    ASSERT_TRUE(mesh.GetColorSet(0, set, name));
    EXPECT_EQ("default", name);
    EXPECT_EQ(3u, set.size());
    EXPECT_TRUE(mesh.IsColored());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, mesh.GetKnot(i).GetIndex());
    EXPECT_EQ(0, mesh.GetTriangle(0).GetIndex());
    // A triangle without corners is allowed in a valid mesh, so a mesh may be allocated first and
    // connected later.
    EXPECT_FALSE(mesh.GetTriangle(0).IsSet());
    EXPECT_TRUE(mesh.IsValid()) << ValidityReport(mesh);

    mesh.GetVertex(1) = Toolbox::CPoint<float>(4, 5, 6);
    mesh.GetVertexColor(1)[0] = 200;
    mesh.GetTriangle(0).SetCorner(0, &mesh.GetKnot(1));
    // Growing keeps positions and colours but drops the connections: triangle 0 loses its corner,
    // which reads -1 again, and knot 1 lists no triangle. Callers have to set all corners anew
    // after allocating.
    EXPECT_TRUE(mesh.Allocate(5, 2));
    EXPECT_EQ(Toolbox::CPoint<float>(4, 5, 6), mesh.GetVertex(1));
    EXPECT_EQ(200, mesh.GetVertexColor(1)[0]);
    EXPECT_EQ(0, mesh.GetKnot(1).GetTriangleCount()) << "knots start without triangles";
    EXPECT_EQ(-1, mesh.GetTriangle(0).GetVertex(0));
    EXPECT_TRUE(mesh.IsValid()) << ValidityReport(mesh);
}

TEST(CMeshTest, ColorSetCountNamesAndCurrentSet)
{
    CMesh mesh = MeshFixtures::SingleTriangle();
    mesh.SetColorSetCount(3);
    EXPECT_TRUE(mesh.IsColored());
    // The existing set keeps its name, and sets added by raising the count are called "unknown".
    // Each gets one colour for every vertex.
    const char* expected[] = {"default", "unknown", "unknown"};
    for (int k = 0; k < 3; ++k)
    {
        CMesh::ColorSet set;
        std::string name;
        ASSERT_TRUE(mesh.GetColorSet(k, set, name));
        EXPECT_EQ(expected[k], name);
        EXPECT_EQ(3u, set.size());
    }
    struct Case
    {
        int request;
        int selected;
    };
    // Requests outside the range are clamped to the nearest valid set: with three sets, -5 selects
    // 0 and 99 selects 2.
    for (const Case c : {Case{-5, 0}, Case{99, 2}, Case{1, 1}})
    {
        mesh.SetCurrentColorSet(c.request);
        EXPECT_EQ(c.selected, mesh.GetCurrentColorSet()) << "request " << c.request;
    }
    mesh.SetColorSetCount(0);
    EXPECT_FALSE(mesh.IsColored());
    // With no sets left the current index falls back to 0, so it does not prove that a set exists.
    EXPECT_EQ(0, mesh.GetCurrentColorSet());
    EXPECT_TRUE(mesh.IsValid()) << ValidityReport(mesh);
}

TEST(CMeshTest, SetColorSetsRefusesMismatchedSizes)
{
    CMesh mesh = MeshFixtures::SingleTriangle();
    const CMesh::ColorSet red(3, CMesh::Color{255, 0, 0});
    // Two sets with one name, then a set of two colours for three vertices: each call must be
    // refused as a whole, leaving the earlier single set in place.
    EXPECT_FALSE(mesh.SetColorSets({red, red}, {"one"}));
    EXPECT_FALSE(mesh.SetColorSets({CMesh::ColorSet(2)}, {"short"}));
    EXPECT_EQ(1, mesh.GetColorSetCount());
    EXPECT_TRUE(mesh.SetColorSets({red, CMesh::ColorSet(3)}, {"red", "black"}));
    EXPECT_TRUE(mesh.IsColored());
    // The vertex comes first and the set second: vertex 2 in set 0, the red one.
    EXPECT_EQ(255, mesh.GetVertexColorInSet(2, 0)[0]);
    CMesh::ColorSet out;
    std::string name = "unchanged";
    // Index 2 is one past the last set. The call fails and leaves the name as it was.
    EXPECT_FALSE(mesh.GetColorSet(2, out, name));
    EXPECT_EQ("unchanged", name);
    EXPECT_TRUE(mesh.IsValid()) << ValidityReport(mesh);
}

TEST(CMeshTest, CopiesAreDeepAndHaveNoRenderBuffers)
{
    CMesh original = MeshFixtures::Tetrahedron(0x07);
    original.Update(CProgressManager());
    // The original must own buffers first, or the check that the copy has none would show nothing.
    ASSERT_TRUE(original.HasRenderBuffers());
    CMesh copy(original);
    EXPECT_FALSE(copy.HasRenderBuffers());
    EXPECT_EQ(original.GetEnabledUpdateFlags(), copy.GetEnabledUpdateFlags());
    EXPECT_EQ(original.GetCurvature(), copy.GetCurvature());
    // Changes the copy's positions and connections, then looks at the original, which would show
    // the edits if the two shared storage.
    copy.GetVertex(0).x = 50.0f;
    copy.GetTriangle(0).ResetCorners();
    EXPECT_EQ(0.0f, original.GetVertex(0).x);
    EXPECT_TRUE(original.GetTriangle(0).IsSet());

    CMesh assigned;
    assigned = original;
    EXPECT_EQ(4, assigned.GetVertexCount());
    EXPECT_TRUE(assigned.IsValid()) << ValidityReport(assigned);
    CMesh& self = assigned;
    // Assigning a mesh to itself must keep its content; an assignment that emptied the target
    // before copying would leave 0 vertices instead of 4.
    assigned = self;
    EXPECT_EQ(4, assigned.GetVertexCount());
    EXPECT_EQ(4, assigned.GetTriangleCount());
}

TEST(CMeshTest, ClearEmptiesEverythingIncludingPatchResults)
{
    CMesh mesh = MeshFixtures::FlatGrid(5, CMesh::kUpdateVertexNormals | CMesh::kUpdatePatchCurvature);
    mesh.SetAlpha(0.5f);
    mesh.Update(CProgressManager());
    // Makes sure that patch results exist before clearing, so that their absence afterwards means
    // something.
    ASSERT_EQ(CMesh::kPatchSetCount, int(mesh.GetPatchSets().size()));
    ASSERT_FALSE(mesh.GetPatchBoundaryMeasure().empty());
    mesh.Clear();
    EXPECT_EQ(0, mesh.GetVertexCount());
    EXPECT_EQ(0, mesh.GetTriangleCount());
    EXPECT_EQ(0, mesh.GetColorSetCount());
    EXPECT_TRUE(mesh.GetPatchSets().empty());
    EXPECT_TRUE(mesh.GetPatchBoundaryMeasure().empty());
    EXPECT_EQ(-1, mesh.GetCurrentPatchSet());
    EXPECT_FALSE(mesh.HasRenderBuffers());
    EXPECT_FALSE(mesh.IsColored());
    EXPECT_EQ(Toolbox::CBoundingBox(), mesh.GetBounds());
    // Transparency is a setting and not content, so it survives clearing.
    EXPECT_FLOAT_EQ(0.5f, mesh.GetAlpha());
    // All enabled updates are pending again after clearing: 0x01 for vertex normals, 0x08 for
    // patch curvature and the constant 0x30 add up to 0x39.
    EXPECT_EQ(0x39, mesh.GetUpdateFlags());
    EXPECT_TRUE(mesh.IsValid()) << ValidityReport(mesh);
}

TEST(CMeshTest, IsValidNamesTheBrokenInvariant)
{
    struct Case
    {
        const char* name;
        std::function<void(CMesh&)> breakIt;
        const char* why;
    };
    // Each entry breaks a single rule of a valid tetrahedron and gives a part of the message
    // expected for it. Knot 3 is not a corner of triangle 0, so listing it there is a one-sided
    // link; clearing the list of knot 0 gives the opposite one.
    const Case cases[] = {
        {"NaNVertex", [](CMesh& m) { m.GetVertex(1).y = std::numeric_limits<float>::quiet_NaN(); },
         "not finite"},
        {"KnotIndex", [](CMesh& m) { m.GetKnot(2).SetIndex(7); }, "Knot 2 has index 7"},
        {"TriangleIndex", [](CMesh& m) { m.GetTriangle(0).SetIndex(3); }, "Triangle 0 has index 3"},
        {"KnotListsForeignTriangle", [](CMesh& m) { m.GetKnot(3).AddTriangle(0); },
         "Knot 3 lists triangle 0"},
        {"CornerNotInKnot", [](CMesh& m) { m.GetKnot(0).ClearTriangles(); }, "whose knot does not list it"},
        {"CornerOutOfRange",
         [](CMesh& m)
         {
             CKnot stray;
             stray.SetIndex(40);
             // The old corner is released first, so knot 0 no longer lists triangle 1 and the
             // out-of-range index 40 is the fault that gets reported.
             m.GetTriangle(1).ClearCorner(0, &m.GetKnot(0));
             m.GetTriangle(1).SetCorner(0, &stray);
         },
         "uses vertex 40"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh mesh for each case, so the damage of one does not carry over into the next.
        CMesh mesh = MeshFixtures::Tetrahedron();
        ASSERT_TRUE(mesh.IsValid());
        c.breakIt(mesh);
        std::string why;
        EXPECT_FALSE(mesh.IsValid(&why));
        EXPECT_NE(std::string::npos, why.find(c.why)) << why;
        // The reason is optional: without a string to fill, the verdict must be the same.
        EXPECT_FALSE(mesh.IsValid());
    }
}
