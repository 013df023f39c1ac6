/*
 * Tests how a blob mesh is set up from a template and a target, smoothed towards its anchors and
 * copied back to a plain mesh. Set-up fills an index map that the copy back needs, and seeds one
 * front holding all the vertices. Anchors persist between calls until they are replaced, and a
 * smoothing pass solves for new positions with them.
 */
#include "transfer/BlobLandmark.h"

#include "TransferTestMeshes.h"

#include <gtest/gtest.h>

namespace
{

TEST(BlobLandmarkTest, SetUpBuildsOneSeededFrontAndCopiesBack)
{
    // 5 x 5 vertices make 4 x 4 squares of two triangles each, hence 25 vertices and 32 faces
    // below.
    const CMesh bumpy = MakeGridMesh(5, 0.5f, [](float x, float y) { return 0.3f * x * y; });
    const CMesh target = MakeOctahedron();
    BlobLandmark blob;
    // A stale entry, which set-up must drop: the map ends with 25 entries, not 26.
    std::map<int, int> indexMap = {{99, 99}};
    blob.SetUpLandmarks(bumpy, target, {{12, {1, 2, 3}}, {3, {0, 0, 1}}}, indexMap, {0.5f, 7.0f});

    ASSERT_EQ(25u, indexMap.size());
    EXPECT_EQ(7, indexMap.at(7));
    EXPECT_EQ(25u, blob.n_vertices());
    EXPECT_EQ(32u, blob.n_faces());
    EXPECT_TRUE(blob.IsSeeded());
    ASSERT_EQ(1u, blob.GetFronts().size());
    EXPECT_EQ(25u, blob.GetFronts()[0].vertices.size());
    EXPECT_EQ(0, blob.GetFrontIndex(blob.vertex_handle(9)));
    EXPECT_EQ(9, blob.GetFrontPosition(blob.vertex_handle(9)));
    EXPECT_EQ(9, blob.GetSolveIndex(blob.vertex_handle(9)));
    // Set-up has already seeded the fronts, so another call is refused.
    EXPECT_FALSE(blob.SeedFronts()) << "seeding twice";
    EXPECT_EQ(6, blob.GetTargetCount());
    // Target points lie flat, three numbers each, so index 3 is the second point's x.
    EXPECT_EQ(-1.0, blob.GetTargetPoints()[3]);
    ASSERT_EQ(2u, blob.GetAnchors().size());
    // Anchors keep the order given, 12 before 3, rather than being sorted by vertex.
    EXPECT_EQ(12, blob.GetAnchors()[0].vertex);
    EXPECT_EQ(3.0, blob.GetAnchors()[0].target[2]);
    EXPECT_EQ((std::vector<float>{0.5f, 7.0f}), blob.GetLaplacianWeights());
    EXPECT_NEAR(1.0, blob.normal(blob.vertex_handle(12)).norm(), 1e-12);

    // Another spacing, so the match below can only come from the copy. No smoothing has run, so
    // the positions must return exactly.
    CMesh copy = MakeGridMesh(5, 9.0f);
    EXPECT_TRUE(blob.CopyToMesh(copy, indexMap));
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(bumpy.GetVertex(i), copy.GetVertex(i)) << i;

    // A set-up without landmarks keeps the anchors.
    blob.SetUpLandmarks(bumpy, target, {}, indexMap, {1.0f});
    EXPECT_EQ(2u, blob.GetAnchors().size());
}

TEST(BlobLandmarkTest, NonManifoldTriangleIsSkippedAndEmptyTemplateSmooths)
{
    // Triangle 3 would be the third face on edge (0, 1).
    const CMesh fin = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {5, 5, 5}},
                               {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {4, 1, 5}});
    BlobLandmark blob;
    std::map<int, int> indexMap;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(blob.InitialiseFromMeshes(fin, fin, indexMap, {1.0f}));
    EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "the kernel's complaint is silenced";
    EXPECT_EQ(6u, blob.n_vertices());
    // Of the four triangles one is left out, yet set-up succeeds and all six vertices stay.
    EXPECT_EQ(3u, blob.n_faces());
    CMesh copy = fin;
    // No vertex of the fin lies at (-1, -1, -1), so each one must be overwritten to pass.
    for (int i = 0; i < copy.GetVertexCount(); ++i)
        copy.GetVertex(i) = Toolbox::CPoint<float>(-1, -1, -1);
    blob.CopyToMesh(copy, indexMap);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fin.GetVertex(i), copy.GetVertex(i)) << i;

    BlobLandmark empty;
    const CMesh nothing;
    EXPECT_TRUE(empty.InitialiseFromMeshes(nothing, nothing, indexMap, {1.0f}));
    // The map still held the fin's entries, so set-up clears it even for an empty mesh.
    EXPECT_TRUE(indexMap.empty());
    ASSERT_EQ(1u, empty.GetFronts().size());
    // With no vertices there is nothing to solve, which counts as success; a mesh with vertices
    // but no anchors fails in the next test.
    EXPECT_TRUE(empty.SmoothPass({}));
}

TEST(BlobLandmarkTest, SmoothingPullsTowardsAnchorsAndFailureKeepsPositions)
{
    const CMesh plane = MakeGridMesh(6, 1.0f);
    BlobLandmark blob;
    std::map<int, int> indexMap;
    blob.InitialiseFromMeshes(plane, plane, indexMap, {1.0f});

    // Every vertex anchored at itself: the plane stays a plane at z = 0 and barely moves.
    std::vector<int> handles;
    std::vector<float> points;
    for (int i = 0; i < 36; ++i)
    {
        handles.push_back(i);
        const Toolbox::CPoint<float>& p = plane.GetVertex(i);
        points.insert(points.end(), {p.x, p.y, p.z});
    }
    blob.SetAnchors(handles, points);
    // One weight per anchor, in the anchors' order.
    EXPECT_TRUE(blob.SmoothPass(std::vector<float>(36, 10.0f)));
    for (int i = 0; i < 36; ++i)
    {
        const BlobMesh::Point& p = blob.point(blob.vertex_handle(i));
        EXPECT_NEAR(0, p[2], 1e-12) << i;
        // Looser than for z, as smoothing may shift vertices within the plane.
        EXPECT_NEAR(plane.GetVertex(i).x, p[0], 0.05) << i;
    }

    // Lifting two corners lifts the surface between them.
    blob.SetAnchors({0, 35}, {0, 0, 1, 5, 5, 1});
    EXPECT_TRUE(blob.SmoothPass({1.0f, 1.0f}));
    // Vertex 14 is row 2, column 2 of the 6 x 6 grid, on the diagonal between the two anchored
    // corners. It rises from 0 to about 1 only if the 36 earlier anchors at z = 0 are gone.
    EXPECT_NEAR(1.0, blob.point(blob.vertex_handle(14))[2], 0.05);
    EXPECT_NEAR(1.0, blob.normal(blob.vertex_handle(14)).norm(), 1e-9);

    // Without anchors nothing can be solved: the positions stay.
    const BlobMesh::Point before = blob.point(blob.vertex_handle(14));
    // Empty lists clear the anchors here, whereas SetUpLandmarks without landmarks keeps them.
    blob.SetAnchors({}, {});
    EXPECT_FALSE(blob.SmoothPass({}));
    EXPECT_EQ(before, blob.point(blob.vertex_handle(14)));
}

} // namespace
