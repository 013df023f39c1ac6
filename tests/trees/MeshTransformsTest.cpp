/*
 * Checks the scaling, framing and base plane alignment of a mesh and its landmarks against
 * coordinates worked out by hand. The alignment tests take a known rectangle, move it rigidly with
 * MovedBasePlane, and expect it back on the reference rectangle, or untouched when the call is
 * refused. Mesh vertices and landmarks start at the same corners there, so a step that moves one
 * without the other shows up.
 */
#include "trees/MeshTransforms.h"

#include "MeshLoaderTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using P = Toolbox::CPoint<float>;

// Compares axis by axis, so a failure names the coordinate that is off. A tolerance of 0 demands
// equal values.
void ExpectNear(const P& actual, const P& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A 2 x 4 rectangle with its corners in the order of the reference rectangle (0, 4), (2, 4), (2, 0), (0, 0),
// turned a quarter about z, tilted about x and moved away: the base plane of a specimen.
std::vector<P> MovedBasePlane()
{
    // Corner 0 goes from (0, 4, 0) to (-4, 0, 0) by the quarter turn, stays there in the tilt
    // because it lies on the x axis, and ends at (1, -3, 7). Corner 3 starts at the origin and so
    // ends at the bare shift (5, -3, 7).
    const std::vector<P> flat = {{0, 4, 0}, {2, 4, 0}, {2, 0, 0}, {0, 0, 0}};
    std::vector<P> moved;
    const float c = std::cos(0.7f);
    const float s = std::sin(0.7f);
    for (const P& p : flat)
    {
        const P turned(-p.y, p.x, p.z); // quarter turn about z
        const P tilted(turned.x, c * turned.y - s * turned.z, s * turned.y + c * turned.z); // about x
        moved.emplace_back(tilted.x + 5, tilted.y - 3, tilted.z + 7);
    }
    return moved;
}
} // namespace

TEST(MeshTransformsTest, ScalesMeshAndPresentLandmarksAboutTheCentre)
{
    CMesh mesh;
    FillQuadMesh(mesh, {{1, 0, 0}, {3, 0, 0}, {3, 2, 0}, {1, 2, 0}});
    CSimplePointSet points = MakePointSet({{2, 2, 2}, {4, 4, 4}});
    points.SetMissing(1, true);

    ScaleMeshAndLandmarks(mesh, points, {1, 0, 0}, 2.0f);

    // Vertex 2 lies (2, 2, 0) from the centre, which doubles to (4, 4, 0) and gives (5, 4, 0).
    // Vertex 0 is the centre itself and stays, and landmark 1 stays because it is marked missing.
    ExpectNear(mesh.GetVertex(2), {5, 4, 0});
    ExpectNear(mesh.GetVertex(0), {1, 0, 0});
    ExpectNear(*points.GetPoint(0), {3, 4, 4});
    ExpectNear(*points.GetPoint(1), {4, 4, 4});
}

TEST(MeshTransformsTest, FramePointsOfASquare)
{
    // Counter-clockwise unit square seen from +z: normal +z, u towards +x (middle of corners 1 and 2).
    const CSimplePointSet frame = BuildFramePoints({0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0});
    ASSERT_EQ(frame.GetCount(), 5);
    ExpectNear(*frame.GetPoint(0), {1, 1, 0});
    ExpectNear(*frame.GetPoint(1), {1, 1, 1});
    ExpectNear(*frame.GetPoint(2), {1, 1, -1});
    ExpectNear(*frame.GetPoint(3), {2, 1, 0});
    ExpectNear(*frame.GetPoint(4), {0, 1, 0});
    const std::array<float, 6> cn = CentreAndNormal({0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0});
    // Element 5 is the z of the normal. Two edges of length 2 give a cross product of 4; summing
    // the four corners instead of averaging them would give 16.
    EXPECT_FLOAT_EQ(cn[5], 4.0f); // each corner normal is (0, 0, 4), unnormalised
}

TEST(MeshTransformsTest, AlignsTheBasePlaneOntoTheReferenceRectangle)
{
    const std::vector<P> corners = MovedBasePlane();
    CMesh mesh;
    FillQuadMesh(mesh, corners);
    CSimplePointSet points = MakePointSet({corners[0], corners[1], corners[2], corners[3], {5, -3, 7}});

    ASSERT_TRUE(AlignMeshToBasePlane(mesh, points, {0, 1, 2, 3}, {0, 2, 0, 4, 0, 6}));

    // The bounds come in pairs of low and high for x, y and z. The corners go to the x and y
    // limits in the order high y first, and to z = 3, the middle of 0 and 6.
    const std::vector<P> expected = {{0, 4, 3}, {2, 4, 3}, {2, 0, 3}, {0, 0, 3}};
    for (int k = 0; k < 4; ++k)
    {
        ExpectNear(*points.GetPoint(k), expected[static_cast<std::size_t>(k)]);
        ExpectNear(mesh.GetVertex(k), expected[static_cast<std::size_t>(k)]);
    }
    // The extra point (the rectangle's former corner 3 before the move) follows rigidly.
    ExpectNear(*points.GetPoint(4), {0, 0, 3});
}

TEST(MeshTransformsTest, RefusedAlignmentsLeaveMeshAndPointsAlone)
{
    struct Case
    {
        const char* name;
        std::array<int, 4> corners;
        bool emptySet;
        // Index of the landmark to mark as missing, or -1 for none.
        int missing;
    };
    const Case cases[] = {
        {"empty point set", {0, 1, 2, 3}, true, -1},
        {"index past the set", {0, 1, 2, 4}, false, -1},
        {"negative index", {-1, 1, 2, 3}, false, -1},
        {"missing corner", {0, 1, 2, 3}, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<P> corners = MovedBasePlane();
        CMesh mesh;
        FillQuadMesh(mesh, corners);
        CSimplePointSet points = c.emptySet ? CSimplePointSet() : MakePointSet(corners);
        if (c.missing >= 0)
            points.SetMissing(c.missing, true);
        EXPECT_FALSE(AlignMeshToBasePlane(mesh, points, c.corners, {0, 2, 0, 4, 0, 6}));
        // Corners can fail late in the list, as index 4 does in last place, so they must be
        // checked before anything moves. The tolerance of 0 would reveal even a move that was
        // undone with rounding.
        for (int k = 0; k < 4; ++k)
            ExpectNear(mesh.GetVertex(k), corners[static_cast<std::size_t>(k)], 0.0f);
        if (!c.emptySet)
            ExpectNear(*points.GetPoint(0), corners[0], 0.0f);
    }
}
