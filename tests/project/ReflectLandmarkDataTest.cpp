// Mirroring a specimen's landmarks: relabelling of a left/right pair after Yes and No, a point on the
// mid-plane, normals, a specimen without a complete base plane, and the mirrored mesh's orientation.

#include "project/ReflectLandmarkData.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"

#include <gtest/gtest.h>

using Point = Toolbox::CPoint<float>;

namespace
{

int Add(CLandmarkData& data, float x, float y, float z)
{
    CLandmarkPoint point;
    point.position = Point(x, y, z);
    point.normal = Toolbox::CVector<float>(x, 1, 0);
    return data.FindOrAddPoint(point, -1);
}

// Base-plane corners 0 to 3 in the plane y = 0, symmetric about x = 0; a left point 4 at x = -2, a right
// point 5 at x = 2, and a point 6 on the mid-plane.
CLandmarkData SymmetricSpecimen(bool basePlane = true)
{
    CLandmarkData data;
    const float corners[4][3] = {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}};
    for (int k = 0; k < 4; ++k)
    {
        const int point = Add(data, corners[k][0], corners[k][1], corners[k][2]);
        if (basePlane)
        {
            EXPECT_TRUE(data.SetBasePlanePoint(k, point));
        }
    }
    Add(data, -2, 1, 0.5f);
    Add(data, 2, 1, 0.5f);
    Add(data, 0, 2, 0.25f);
    return data;
}

void ExpectAt(const CLandmarkData& data, int i, float x, float y, float z)
{
    const Point& p = data.GetPoint(i).position;
    EXPECT_NEAR(x, p.x, 1e-5f) << i;
    EXPECT_NEAR(y, p.y, 1e-5f) << i;
    EXPECT_NEAR(z, p.z, 1e-5f) << i;
}

} // namespace

TEST(ReflectLandmarkDataTest, YesSwapsTheLeftRightPairAndNoKeepsTheMirroredIndices)
{
    for (const bool yes : {true, false})
    {
        CLandmarkData data = SymmetricSpecimen();
        int asked = 0;
        ReflectSpecimenLandmarks(data, [&] { return ++asked, yes; });
        EXPECT_EQ(1, asked);
        // Mirrored, point 4 stands at x = 2 and point 5 at x = -2; relabelled, each index is back on its
        // side.
        ExpectAt(data, 4, yes ? -2.0f : 2.0f, 1, 0.5f);
        ExpectAt(data, 5, yes ? 2.0f : -2.0f, 1, 0.5f);
        EXPECT_FLOAT_EQ(yes ? -2.0f : 2.0f, data.GetPoint(4).normal.x);
        ExpectAt(data, 6, 0, 2, 0.25f);
        ExpectAt(data, 0, yes ? -1.0f : 1.0f, 0, -1);
    }
}

TEST(ReflectLandmarkDataTest, FrameCoordinatesBringMirroredPointsOntoTheirCounterparts)
{
    CLandmarkData data = SymmetricSpecimen();
    const CLandmarkData before = data;
    std::vector<Point> unmirrored, mirrored;
    ASSERT_TRUE(ReflectLandmarkData(data, unmirrored, mirrored, false, true));
    ASSERT_EQ(7u, mirrored.size());
    EXPECT_NEAR(0, (mirrored[4] - unmirrored[5]).Length(), 1e-5f);
    EXPECT_NEAR(0, (mirrored[6] - unmirrored[6]).Length(), 1e-5f);
    // Without write the data is untouched.
    for (int i = 0; i < data.GetNumberOfPoints(); ++i)
        EXPECT_EQ(before.GetPoint(i).position.x, data.GetPoint(i).position.x);
}

TEST(ReflectLandmarkDataTest, WithoutACompleteBasePlaneThePointsAreOnlyMirrored)
{
    CLandmarkData data = SymmetricSpecimen(false);
    std::vector<Point> unmirrored, mirrored;
    EXPECT_FALSE(ReflectLandmarkData(data, unmirrored, mirrored, true, false));
    ExpectAt(data, 4, -2, 1, 0.5f);
    ReflectSpecimenLandmarks(data, [] { return ADD_FAILURE() << "asked", true; });
    ExpectAt(data, 4, 2, 1, 0.5f);
    ExpectAt(data, 5, -2, 1, 0.5f);
}

TEST(ReflectLandmarkDataTest, MirroredMeshKeepsItsTrianglesFacingOutwards)
{
    CMesh mesh;
    ASSERT_TRUE(mesh.Allocate(3, 1));
    mesh.GetVertex(1) = Point(1, 0, 0);
    mesh.GetVertex(2) = Point(0, 1, 0);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(mesh.GetTriangle(0).SetCorner(k, &mesh.GetKnot(k)));
    MirrorMesh(mesh);
    EXPECT_EQ(-1, mesh.GetVertex(1).x);
    Toolbox::CVector<float> normal;
    const TRI& t = mesh.GetTriangle(0);
    normal.SetTriangleNormal(mesh.GetVertex(t.GetVertex(0)), mesh.GetVertex(t.GetVertex(1)),
                             mesh.GetVertex(t.GetVertex(2)));
    // Before mirroring the triangle faced +z; mirrored in x with reversed corners it still does.
    EXPECT_GT(normal.z, 0);
}
