#include "transfer/LandmarkTransfer.h"
#include "transfer/TransferEngineData.h"

#include "transfer/AverageEdgeLength.h"

#include "TransferTestMeshes.h"
#include "TransferTestSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{

using Toolbox::CPoint;
namespace Surface = TransferTestSurface;

float Distance(const CPoint<float>& a, const CPoint<float>& b)
{
    return (a - b).Length();
}

std::vector<TransferLandmark> Named(const std::vector<CPoint<float>>& points, int first = 1)
{
    std::vector<TransferLandmark> landmarks;
    for (std::size_t k = 0; k < points.size(); ++k)
        landmarks.push_back({std::to_string(first + static_cast<int>(k)), 0, 0, points[k], {0, 0, 1}});
    return landmarks;
}

class LandmarkTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::path(::testing::TempDir()) / "LandmarkTransferTest" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(LandmarkTransferTest, CarriesTheMissingLandmarksOntoADeformedDifferentlyTessellatedTarget)
{
    const CMesh templateMesh = Surface::Build(18, 0, false);
    CMesh target = Surface::Build(20, 0.37, true);
    const CMesh original = target;
    const std::vector<CPoint<float>> truth = Surface::Landmarks(40, 7);
    const std::vector<TransferLandmark> templateSet = Named(truth);
    std::vector<CPoint<float>> shared;
    for (int k = 0; k < 15; ++k)
        shared.push_back(Surface::Deform(truth[k]));
    const float edge = AverageEdgeLength(original);
    const float diagonal = Surface::BoxDiagonal(original);

    const TransferOutcome outcome = TransferLandmarks(9, templateMesh, templateSet, target, Named(shared),
                                                      {"atlas", "target"}, folder.string());

    ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << outcome.why;
    ASSERT_EQ(outcome.landmarks.size(), 40u);
    for (int k = 0; k < 15; ++k)
    {
        EXPECT_EQ(outcome.landmarks[k].name, std::to_string(k + 1));
        EXPECT_LT(Distance(outcome.landmarks[k].position, shared[k]), 1e-5f * diagonal) << k;
    }
    for (int k = 15; k < 40; ++k)
    {
        const TransferLandmark& landmark = outcome.landmarks[k];
        EXPECT_EQ(landmark.name, std::to_string(k + 1));
        EXPECT_LT(Surface::DistanceToSurface(original, landmark.position), 1e-5f * diagonal) << k;
        EXPECT_LT(Distance(landmark.position, Surface::Deform(truth[k])), 2 * edge) << k;
    }
}

TEST_F(LandmarkTransferTest, SharedLandmarksComeFirstInTheTargetsOrderThenTheTransferredOnes)
{
    const CMesh templateMesh = Surface::Build(6, 0, false);
    CMesh target = Surface::Build(7, 0.2, true);
    const std::vector<CPoint<float>> truth = Surface::Landmarks(6, 9);
    std::vector<TransferLandmark> shared;
    for (const int k : {5, 1, 2})
        shared.push_back({std::to_string(k), 0, 0, Surface::Deform(truth[k - 1]), {0, 1, 0}});
    // A target landmark marked missing has no place to steer by: the template's is transferred.
    shared.push_back({"6", 1, 0, CPoint<float>(0, 0, 0), {0, 0, 0}});
    std::vector<TransferLandmark> templateSet = Named(truth);
    templateSet[2].name = "3 tip";
    templateSet[3].missing = 1;

    const TransferOutcome outcome =
        TransferLandmarks(9, templateMesh, templateSet, target, shared, {"atlas", "t"}, folder.string());

    ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << outcome.why;
    std::vector<std::string> names;
    for (const TransferLandmark& landmark : outcome.landmarks)
        names.push_back(landmark.name);
    EXPECT_EQ(names, (std::vector<std::string>{"5", "1", "2", "3 tip", "4", "6"}));
    EXPECT_EQ(outcome.landmarks[1].normal, (Toolbox::CVector<float>(0, 1, 0)));
    EXPECT_EQ(outcome.landmarks[4].missing, 1);
}

TEST(LandmarkProjectionTest, ALandmarkSkipsANearerTargetVertexThatFacesAway)
{
    // The template sheet faces +z; the target holds a sheet facing +z at z = -0.1 and a nearer one
    // facing -z at z = 0.05.
    const CMesh sheet = MakeGridMesh(5, 1.0f);
    std::vector<CPoint<float>> points;
    std::vector<std::array<int, 3>> triangles;
    for (const float z : {-0.1f, 0.05f})
    {
        const int base = static_cast<int>(points.size());
        for (const auto& p : sheet.GetVertices())
            points.emplace_back(p.x, p.y, z);
        for (int t = 0; t < sheet.GetTriangleCount(); ++t)
        {
            const TRI& tri = sheet.GetTriangle(t);
            if (z < 0)
                triangles.push_back(
                    {base + tri.GetVertex(0), base + tri.GetVertex(1), base + tri.GetVertex(2)});
            else
                triangles.push_back(
                    {base + tri.GetVertex(0), base + tri.GetVertex(2), base + tri.GetVertex(1)});
        }
    }
    CMesh target = MakeMesh(points, triangles);
    TransferEngineData data(sheet, target, {}, {}, {CPoint<float>(2.2f, 1.6f, 0)}, {"a", "b"});
    TransferEngineData::Points positions;
    std::vector<Toolbox::CVector<float>> normals;
    data.ProjectLandmarksOntoTarget(positions, normals);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_NEAR(positions[0].x, 2.2f, 1e-5f);
    EXPECT_NEAR(positions[0].y, 1.6f, 1e-5f);
    EXPECT_NEAR(positions[0].z, -0.1f, 1e-6f);
    EXPECT_GT(normals[0].z, 0);
}

} // namespace
