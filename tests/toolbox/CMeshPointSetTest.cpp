/*
 * Checks a point set that is a view of a mesh's vertices. Positions pass through it in both
 * directions, by copy, assignment, scaling and CopyTo, while the number of points and the missing
 * marks and flags stay out of the mesh. Plain CSimplePointSet objects serve as the source or
 * target on the other side.
 */
#include "toolbox/CMeshPointSet.h"

#include "MeshFixtures.h"
#include "toolbox/CMesh.h"

#include <gtest/gtest.h>

namespace
{

using Point = Toolbox::CPoint<float>;

constexpr float kTolerance = 1e-5f;

void ExpectPointNear(const Point& expected, const Point& actual)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance);
    EXPECT_NEAR(expected.y, actual.y, kTolerance);
    EXPECT_NEAR(expected.z, actual.z, kTolerance);
}

// Copying from a mesh view used to throw, because the view has no flags to read.
TEST(CMeshPointSetTest, CopyingAndAssigningFromAMeshViewTakesItsVertices)
{
    CMesh mesh = MeshFixtures::Tetrahedron();
    const CMeshPointSet view(mesh);
    CSimplePointSet copied(view);
    CSimplePointSet assigned;
    // The target starts with a point that is missing and has flag 7, so the loop below also proves
    // that assignment clears old state.
    assigned.AddPoint(Point(9, 9, 9), true, 7);
    EXPECT_NO_THROW(assigned = view);
    for (const CSimplePointSet* set : {&copied, &assigned})
    {
        ASSERT_EQ(4, set->GetCount());
        for (int i = 0; i < 4; ++i)
        {
            ExpectPointNear(mesh.GetVertex(i), *set->GetPoint(i));
            EXPECT_FALSE(set->IsMissing(i));
            EXPECT_EQ(0, set->GetFlag(i));
        }
    }
}

TEST(CMeshPointSetTest, AssigningIntoAMeshViewMovesTheVertices)
{
    CMesh mesh = MeshFixtures::SingleTriangle();
    CMeshPointSet view(mesh);
    CSimplePointSet moved(view);
    moved.ScaleAbout(3.0f, Point());
    // Goes through the base type, as code that knows only CSimplePointSet would. Scaling by 3
    // about the origin took (1, 0, 0) to (3, 0, 0), and that must arrive in the mesh.
    CSimplePointSet& asSet = view;
    asSet = moved;
    ASSERT_EQ(3, mesh.GetVertexCount());
    ExpectPointNear(Point(3, 0, 0), mesh.GetVertex(1));
    ExpectPointNear(Point(0, 3, 0), mesh.GetVertex(2));
}

TEST(CMeshPointSetTest, ScalingAboutTheCentroidDoublesTheMeshExtent)
{
    CMesh mesh = MeshFixtures::FlatGrid(4);
    CMeshPointSet view(mesh);
    Point centroid;
    view.GetCentroid(centroid);
    std::array<float, 6> before{};
    view.GetBounds(before);
    view.ScaleAbout(2.0f, centroid);
    std::array<float, 6> after{};
    view.GetBounds(after);
    EXPECT_EQ(16, mesh.GetVertexCount());
    // The bounds hold a low and a high value per axis, at 2 * axis and 2 * axis + 1.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(2 * (before[2 * axis + 1] - before[2 * axis]), after[2 * axis + 1] - after[2 * axis],
                    kTolerance);
}

TEST(CMeshPointSetTest, CountChangesAndFlagsDoNotReachTheMesh)
{
    CMesh mesh = MeshFixtures::Tetrahedron();
    CMeshPointSet view(mesh);
    // None of these five calls may have an effect. Index 4 is therefore still one past the end
    // below, where GetPoint gives null but SetPoint throws.
    view.Resize(10);
    view.Clear();
    view.SetMissing(1, true);
    view.SetFlag(1, 5);
    view.AddPoint(Point(5, 5, 5), false, 0);
    EXPECT_EQ(4, view.GetCount());
    EXPECT_EQ(4, mesh.GetVertexCount());
    EXPECT_FALSE(view.IsMissing(1));
    EXPECT_EQ(0, view.GetFlag(1));
    EXPECT_EQ(nullptr, view.GetPoint(4));
    EXPECT_THROW(view.SetPoint(4, Point()), std::out_of_range);
}

TEST(CMeshPointSetTest, CopyToWritesPositionsAndKeepsTheTargetsFlags)
{
    CMesh mesh = MeshFixtures::Tetrahedron();
    const CMeshPointSet view(mesh);
    CSimplePointSet target;
    // Two points for a view of four: the first two keep their marks and get new positions, and the
    // two that CopyTo adds start with flag 0.
    target.AddPoint(Point(9, 9, 9), true, 3);
    target.AddPoint(Point(9, 9, 9), false, 4);
    view.CopyTo(target);
    ASSERT_EQ(4, target.GetCount());
    EXPECT_TRUE(target.IsMissing(0));
    EXPECT_EQ(3, target.GetFlag(0));
    EXPECT_EQ(4, target.GetFlag(1));
    EXPECT_EQ(0, target.GetFlag(3));
    for (int i = 0; i < 4; ++i)
        ExpectPointNear(mesh.GetVertex(i), *target.GetPoint(i));
}

} // namespace
