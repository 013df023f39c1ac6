// Normalisation of size and orientation before alignment, on spheres carrying single points.

#include "AtlasScene.h"

#include "morphometrics/ComputeAtlasLandmarkPoints.h"

#include "project/CMeshData.h"

#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <cmath>

using CMeshBlend::CMeshData;

namespace
{

// Allows for float rounding in the centroid, the scale and the transform applied to unit-sized
// spheres.
constexpr float kTolerance = 1e-3f;

// A sphere specimen of the given radius, centred on (cx, 0, 0).
void MakeSphereSpecimen(CMeshData& specimen, const std::string& name, float radius, float cx)
{
    AtlasScene::MakeSphereSpecimen(
        specimen, name,
        [=](const Toolbox::CPoint<float>& p)
        { return Toolbox::CPoint<float>(cx + radius * p.x, radius * p.y, radius * p.z); });
}

// Returns just the spread from a call that delivers two results through its arguments. The
// centroid is dropped.
float Spread(const CSimplePointSet& set)
{
    float spread = 0;
    Toolbox::CPoint<float> centroid;
    set.GetCentroidAndSpread(spread, centroid);
    return spread;
}

} // namespace

TEST(NormaliseLandmarkPointSetsTest, ASpecimenAtTwiceTheSizeIsScaledToTheAtlas)
{
    std::vector<CMeshData> specimens(2);
    MakeSphereSpecimen(specimens[0], "atlas.ply", 1.0f, 0.0f);
    MakeSphereSpecimen(specimens[1], "big.ply", 2.0f, 5.0f);
    AtlasScene::MirrorPairs(specimens[1].GetLandmarks(), specimens[0].GetLandmarks());
    // A copy, not a reference, so that it still holds the value from before the computation when
    // it is compared at the end.
    const Toolbox::CPoint<float> original = specimens[1].GetMesh().GetVertex(0);
    CLandmarkPointSets sets;
    std::vector<std::string> messages;
    ASSERT_TRUE(ComputeAtlasLandmarkPoints(specimens, sets, CProgressManager(), false, nullptr, nullptr,
                                           false, nullptr, false,
                                           [&](const std::string& t) { messages.push_back(t); }));
    ASSERT_EQ(2u, sets.InverseScales.size());
    EXPECT_NEAR(1.0f, sets.InverseScales[0], kTolerance);
    // The stored number is the inverse of the factor applied: the sphere of radius 2 was
    // multiplied by 0.5, and 2 would bring it back to its own size.
    EXPECT_NEAR(2.0f, sets.InverseScales[1], kTolerance);
    EXPECT_NEAR(Spread(sets.MeshVertices[0]), Spread(sets.MeshVertices[1]), kTolerance);
    ASSERT_EQ(2u, sets.Centroids.size());
    // Scaled about its own centre and moved by the same transform, the big sphere's landmarks are the
    // atlas's moved by the difference of the centroids.
    const Toolbox::CVector<float> shift = sets.Centroids[1] - sets.Centroids[0];
    // For example, the atlas point (1, 0, 0) corresponds to (7, 0, 0) on the big sphere. Halved
    // about the centre at x = 5 it becomes (6, 0, 0), which is the atlas point plus a shift of 5.
    for (int r = 0; r < sets.PointSets[0].Points.GetCount(); ++r)
    {
        const auto& a = *sets.PointSets[0].Points.GetPoint(r);
        const auto& b = *sets.PointSets[1].Points.GetPoint(r);
        EXPECT_NEAR(a.x + shift.x, b.x, kTolerance) << r;
        EXPECT_NEAR(a.y + shift.y, b.y, kTolerance) << r;
        EXPECT_NEAR(a.z + shift.z, b.z, kTolerance) << r;
    }
    // Without sliding the normals keep their directions and the meshes their coordinates.
    EXPECT_FLOAT_EQ(1.0f, sets.PointSets[0].Normals.GetPoint(0)->x);
    EXPECT_EQ(original, specimens[1].GetMesh().GetVertex(0));
    EXPECT_TRUE(messages.empty());
}

TEST(NormaliseLandmarkPointSetsTest, AMeshWithoutVerticesIsReportedByName)
{
    std::vector<CMeshData> specimens(2);
    MakeSphereSpecimen(specimens[0], "atlas.ply", 1.0f, 0.0f);
    MakeSphereSpecimen(specimens[1], "empty.ply", 1.0f, 0.0f);
    AtlasScene::MirrorPairs(specimens[1].GetLandmarks(), specimens[0].GetLandmarks());
    // Cleared only after the landmarks were made and paired, so the specimen still has valid
    // points and the missing vertices are the one thing wrong with it.
    specimens[1].GetMesh().Clear();
    CLandmarkPointSets sets;
    std::vector<std::string> messages;
    EXPECT_FALSE(ComputeAtlasLandmarkPoints(specimens, sets, CProgressManager(), false, nullptr, nullptr,
                                            false, nullptr, false,
                                            [&](const std::string& t) { messages.push_back(t); }));
    // Fatal, because back() on an empty list would be undefined.
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(std::string::npos, messages.back().find("The mesh of [empty.ply] has no vertices."))
        << messages.back();
    // An empty mesh has no size to divide by, so this checks that no infinity or NaN is left in
    // the scales. If the computation stopped before storing any, the loop simply has nothing to
    // check.
    for (const float scale : sets.InverseScales)
        EXPECT_TRUE(std::isfinite(scale));
}
