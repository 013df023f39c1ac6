/*
 * Checks the arrays a mesh prepares for drawing: interleaved vertex records, separate position,
 * normal and colour arrays, indices, centroids and the sorted batch. Tests change a fixture mesh,
 * run an update, and compare the arrays with hand-worked numbers or with one another. A record
 * holds four colour floats, three of normal and three of position, so offsets 3 and 7 in it are
 * alpha and x. The render function belongs to the mesh class rather than to one mesh, so it is
 * replaced through a scoped object.
 */
#include "toolbox/CMesh.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using Point = Toolbox::CPoint<float>;

namespace
{

struct RenderCall
{
    int count = 0;
    // Starts at -1 so that a recorded 0, meaning no update was pending, can be told from no call
    // at all.
    int pendingSeen = -1;
    bool transparent = false;
    int patchSet = 0;
    std::set<int> selection;
};

RenderCall g_lastCall;

// Reads the update flags while the draw is under way, which shows whether Render finished its
// update before calling out.
void RecordRender(CMesh& mesh, const std::set<int>& selection, bool transparent, bool, bool, int patchSet)
{
    ++g_lastCall.count;
    g_lastCall.pendingSeen = mesh.GetUpdateFlags();
    g_lastCall.transparent = transparent;
    g_lastCall.patchSet = patchSet;
    g_lastCall.selection = selection;
}

// Installs the recording render function for one test.
struct ScopedRecorder
{
    ScopedRecorder()
    {
        g_lastCall = RenderCall();
        CMesh::SetRenderFunction(RecordRender);
    }
    ~ScopedRecorder() { CMesh::SetRenderFunction(nullptr); }
};

} // namespace

TEST(CMeshRenderBuffersTest, InterleavedRecordsHoldColourNormalPosition)
{
    CMesh mesh = MeshFixtures::SingleTriangle();
    mesh.SetColorSetCount(2);
    mesh.GetVertexColorInSet(1, 1)[0] = 255;
    mesh.GetVertexColorInSet(1, 1)[1] = 51;
    mesh.SetCurrentColorSet(1);
    mesh.GetVertex(1) = Point(2, 3, 0);
    EXPECT_EQ(3, mesh.UpdateRenderBuffers());
    mesh.ComputeVertexNormals();
    EXPECT_EQ(3, mesh.UpdateRenderBuffers());
    const float* record = mesh.GetRenderBuffer() + CMesh::kRenderRecordFloats;
    // Colour bytes are divided by 255: 255 gives 1.0 and 51 gives 0.2.
    const float expected[CMesh::kRenderRecordFloats] = {1.0f, 0.2f, 0.0f, 1.0f, 0, 0, 1, 2, 3, 0};
    for (int k = 0; k < CMesh::kRenderRecordFloats; ++k)
        EXPECT_FLOAT_EQ(expected[k], record[k]) << "float " << k;
    // The separate arrays are packed per vertex, so vertex 1 starts at 3 for positions and normals
    // and at 4 for colours; colour index 5 is its green.
    EXPECT_FLOAT_EQ(2.0f, mesh.GetPositionArray()[3]);
    EXPECT_FLOAT_EQ(1.0f, mesh.GetNormalArray()[5]);
    EXPECT_FLOAT_EQ(0.2f, mesh.GetColorArray()[5]);

    // No update is run after this switch, yet both colour layouts must show set 0, where the red
    // of vertex 1 is 0 instead of 255.
    mesh.SetCurrentColorSet(0);
    EXPECT_FLOAT_EQ(0.0f, mesh.GetRenderBuffer()[CMesh::kRenderRecordFloats]) << "colours follow the set";
    EXPECT_FLOAT_EQ(0.0f, mesh.GetColorArray()[4]);
}

TEST(CMeshRenderBuffersTest, UncolouredMeshIsGrey)
{
    CMesh mesh = MeshFixtures::SingleTriangle();
    // If this red corner still reached the buffer, its red would differ from green and blue. Black
    // would pass the equalities too, so it is ruled out separately.
    mesh.GetVertexColor(0)[0] = 255;
    mesh.SetColored(false);
    mesh.UpdateRenderBuffers();
    const float* record = mesh.GetRenderBuffer();
    EXPECT_EQ(record[0], record[1]);
    EXPECT_EQ(record[1], record[2]);
    EXPECT_LT(0.0f, record[0]);
    EXPECT_FLOAT_EQ(1.0f, record[3]);
}

TEST(CMeshRenderBuffersTest, IndexBufferAndCentroidsLeaveUnsetTrianglesOut)
{
    CMesh mesh = MeshFixtures::GridWithUnsetCornerTriangle();
    mesh.Update(CProgressManager());
    ASSERT_EQ(9, mesh.GetTriangleCount());
    ASSERT_EQ(8, mesh.GetRenderTriangleCount());
    ASSERT_EQ(8u, mesh.GetTriangleCentroids().size());
    // Render triangle t can be compared with mesh triangle t only because the one left out is the
    // last of the nine; an earlier gap would shift the numbers after it.
    for (int t = 0; t < 8; ++t)
    {
        Toolbox::CVector<float> sum;
        for (int k = 0; k < 3; ++k)
        {
            const std::uint32_t vertex = mesh.GetRenderIndices()[3 * t + k];
            EXPECT_EQ(std::uint32_t(mesh.GetTriangle(t).GetVertex(k)), vertex);
            sum += Toolbox::CVector<float>(mesh.GetVertex(int(vertex)));
        }
        const Point& centroid = mesh.GetTriangleCentroids()[t];
        EXPECT_FLOAT_EQ(sum.x / 3.0f, centroid.x);
        EXPECT_FLOAT_EQ(sum.y / 3.0f, centroid.y);
    }
    mesh.RebuildSortedBatch();
    EXPECT_EQ(8, mesh.GetSortedBatch().GetTriangleCount());
    EXPECT_EQ(10, mesh.GetSortedBatch().GetVertexCount());
}

// A draw sets the colour mode and then sorts the batch; a new colour keeps the batch's geometry, a moved
// vertex must reach it.
TEST(CMeshRenderBuffersTest, SortedBatchTakesNewColoursAndMovedVertices)
{
    CMesh mesh = MeshFixtures::TwoDisjointTriangles();
    mesh.Update(CProgressManager());
    const Point eye(0.0f, 0.0f, 10.0f);
    // Alpha is set before the colour mode so that the colours written by the mode carry it. The
    // returned batch belongs to the mesh, so a kept reference shows the state of the latest draw.
    const auto draw = [&](float alpha) -> const CSortedTriangleBatch&
    {
        mesh.SetAlpha(alpha);
        mesh.SetColorMode(2, 0);
        CSortedTriangleBatch& batch = mesh.GetSortedBatch();
        batch.Sort(eye);
        return batch;
    };
    // Sorting puts the farthest triangle first, so this index is the first vertex of that
    // triangle: 3 for the second triangle, 0 for the first.
    const auto firstSorted = [](const CSortedTriangleBatch& batch) { return batch.GetSortedIndices()[0]; };
    EXPECT_EQ(3u, firstSorted(draw(0.5f))) << "the triangle at x = 5 is farther from the eye";
    EXPECT_FLOAT_EQ(0.25f, draw(0.25f).GetRecords()[3]);
    mesh.GetVertex(0) = Point(-20.0f, 0.0f, 0.0f);
    mesh.SetUpdateFlags(CMesh::kUpdateAll);
    mesh.Update(CProgressManager());
    const CSortedTriangleBatch& moved = draw(0.25f);
    EXPECT_FLOAT_EQ(-20.0f, moved.GetRecords()[7]);
    EXPECT_EQ(0u, firstSorted(moved)) << "the moved triangle is now the farthest";
}

// The batch reads the render buffer in place, also after an update that gave the buffer new storage
// without any colour change in between.
TEST(CMeshRenderBuffersTest, SortedBatchFollowsRenderBuffersThatMove)
{
    CMesh mesh = MeshFixtures::SingleTriangle();
    mesh.Update(CProgressManager());
    EXPECT_EQ(mesh.GetRenderBuffer(), mesh.GetSortedBatch().GetRecords());
    mesh.Allocate(50, 1);
    // Allocate leaves the new triangle without corners, and a triangle with an unset corner is not
    // drawn, so the count of 1 below depends on this loop.
    for (int k = 0; k < 3; ++k)
        mesh.GetTriangle(0).SetCorner(k, &mesh.GetKnot(k));
    mesh.Update(CProgressManager());
    const CSortedTriangleBatch& batch = mesh.GetSortedBatch();
    EXPECT_EQ(mesh.GetRenderBuffer(), batch.GetRecords());
    EXPECT_EQ(50, batch.GetVertexCount());
    EXPECT_EQ(1, batch.GetTriangleCount());
}

TEST(CMeshRenderBuffersTest, RenderUpdatesThenCallsTheInstalledFunction)
{
    ScopedRecorder recorder;
    CMesh empty;
    empty.Render({}, false, true, false, 0, 0);
    EXPECT_EQ(0, g_lastCall.count) << "a mesh without triangles draws nothing";
    EXPECT_EQ(0x31, empty.GetUpdateFlags()) << "and runs no update";

    CMesh mesh = MeshFixtures::Tetrahedron();
    mesh.Render({2}, true, false, false, 3, 1);
    EXPECT_EQ(1, g_lastCall.count);
    EXPECT_EQ(0, g_lastCall.pendingSeen);
    EXPECT_TRUE(g_lastCall.transparent);
    EXPECT_EQ(3, g_lastCall.patchSet);
    EXPECT_EQ(std::set<int>{2}, g_lastCall.selection);
    EXPECT_TRUE(mesh.HasRenderBuffers());
}

TEST(CMeshRenderBuffersTest, BuffersFollowAMeshThatGrowsAndShrinks)
{
    CMesh mesh = MeshFixtures::SingleTriangle();
    mesh.Update(CProgressManager());
    // Assignment brings the new shape but no buffers, so they must be made again. FlatGrid(4) has
    // 4 x 4 vertices, hence 3 x 3 squares of two triangles, 18 in all.
    mesh = MeshFixtures::FlatGrid(4);
    EXPECT_FALSE(mesh.HasRenderBuffers());
    mesh.Update(CProgressManager());
    EXPECT_EQ(18, mesh.GetRenderTriangleCount());
    mesh.Allocate(3, 1);
    for (int k = 0; k < 3; ++k)
        mesh.GetTriangle(0).SetCorner(k, &mesh.GetKnot(k));
    mesh.Update(CProgressManager());
    EXPECT_EQ(1, mesh.GetRenderTriangleCount());
    EXPECT_EQ(1u, mesh.GetTriangleCentroids().size());
}

TEST(CMeshRenderBuffersTest, SeparateArraysAndCentroidsFollowEachUpdate)
{
    CMesh mesh = MeshFixtures::SingleTriangle();
    EXPECT_EQ(nullptr, mesh.GetPositionArray()) << "no arrays before the first update";
    mesh.Update(CProgressManager());
    const float firstX = mesh.GetPositionArray()[3];
    const float firstCentroidX = mesh.GetTriangleCentroids()[0].x;
    // Moving one of three corners by 3 shifts the centroid by 3 / 3 = 1.
    mesh.GetVertex(1).x += 3.0f;
    mesh.GetVertexColor(1)[2] = 255;
    mesh.SetUpdateFlags(CMesh::kUpdateAll);
    mesh.Update(CProgressManager());
    EXPECT_FLOAT_EQ(firstX + 3.0f, mesh.GetPositionArray()[3]);
    EXPECT_FLOAT_EQ(firstCentroidX + 1.0f, mesh.GetTriangleCentroids()[0].x);
    for (int v = 0; v < 3; ++v)
    {
        // The record of vertex 2 starts at float 20, so its position, floats 27 to 29, must equal
        // entries 6 to 8 of the position array.
        const float* record = mesh.GetRenderBuffer() + v * CMesh::kRenderRecordFloats;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(record[k], mesh.GetColorArray()[v * 4 + k]) << "vertex " << v;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(record[4 + k], mesh.GetNormalArray()[v * 3 + k]) << "vertex " << v;
            EXPECT_EQ(record[7 + k], mesh.GetPositionArray()[v * 3 + k]) << "vertex " << v;
        }
    }
}
