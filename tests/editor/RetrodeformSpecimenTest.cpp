#include "editor/RetrodeformSpecimen.h"

#include "landmarks/CLandmarkData.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"

#include <gtest/gtest.h>

using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

namespace
{
// A quarter turn about z followed by a stretch of 2 along z: (x, y, z) -> (-y, x, 2 z).
MathMatrixBase<float> Matrix()
{
    const float values[9] = {0, -1, 0, 1, 0, 0, 0, 0, 2};
    return MathMatrixBase<float>(3, 3, values);
}

void ExpectPoint(const Point& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
    EXPECT_NEAR(p.z, z, 1e-3f);
}
} // namespace

// The specimen is corrected where it stands: about the centroid of its present vertices, which the result
// keeps, so that its coordinates stay at the specimen's place and scale.
TEST(RetrodeformSpecimen, TurnsAboutTheSpecimensCentroidAndKeepsIt)
{
    CSimplePointSet source;
    source.AddPoint(Point(2, 1, 1), false, 0);
    source.AddPoint(Point(1, 3, 2), false, 0);
    source.AddPoint(Point(7, 7, 7), true, 0);
    EXPECT_EQ(Point(1.5f, 2, 1.5f), RetrodeformationPivot(source, CLandmarkData()));

    CLandmarkData sourceLandmarks;
    CLandmarkPoint point;
    point.position = Point(1, 1, 3);
    point.rayOrigin = Point(1, 1, 4);
    point.rayDirection = Vector(0, 0, -1);
    point.normal = Vector(1, 0, 0);
    const int kept = sourceLandmarks.FindOrAddPoint(point, -1);
    sourceLandmarks.AddSinglePoint(kept);
    CLandmarkPoint missing;
    missing.position = Point(5, 5, 5);
    missing.missing = true;
    sourceLandmarks.FindOrAddPoint(missing, -1);

    CSimplePointSet vertices;
    CLandmarkData landmarks;
    RetrodeformSpecimen(Matrix(), source, sourceLandmarks, vertices, landmarks);

    ASSERT_EQ(vertices.GetCount(), 3);
    ExpectPoint(*vertices.GetPoint(0), 2.5f, 2.5f, 0.5f);
    ExpectPoint(*vertices.GetPoint(1), 0.5f, 1.5f, 2.5f);
    EXPECT_TRUE(vertices.IsMissing(2));
    ExpectPoint(*vertices.GetPoint(2), 7, 7, 7);

    ASSERT_EQ(landmarks.GetNumberOfPoints(), 2);
    EXPECT_EQ(landmarks.GetNumberOfSinglePoints(), 1);
    const CLandmarkPoint& moved = landmarks.GetPoint(kept);
    ExpectPoint(moved.position, 2.5f, 1.5f, 4.5f);
    ExpectPoint(moved.rayOrigin, 2.5f, 1.5f, 6.5f);
    ExpectPoint(Point(moved.rayDirection.x, moved.rayDirection.y, moved.rayDirection.z), 0, 0, -2);
    ExpectPoint(Point(moved.normal.x, moved.normal.y, moved.normal.z), 0, 1, 0);
    ExpectPoint(landmarks.GetPoint(1 - kept).position, 5, 5, 5);

    // A specimen without vertices keeps the centroid of its present landmark points.
    EXPECT_EQ(Point(1, 1, 3), RetrodeformationPivot(CSimplePointSet(), sourceLandmarks));
}
