#include "transfer/LandmarkTransfer.h"

#include "transfer/AverageEdgeLength.h"

#include "bench/OpenMeshConversion.h"

#include "TransferTestBunny.h"
#include "TransferTestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

namespace
{

using Toolbox::CPoint;
namespace Bunny = TransferTestBunny;
using Shape = CPoint<float> (*)(const CPoint<float>&);

CPoint<float> Moved(const CPoint<float>& p)
{
    return Bunny::Move(p);
}

// Stretched by 1.3 along the body (x), then turned and moved.
CPoint<float> Stretched(const CPoint<float>& p)
{
    return Bunny::Move(CPoint<float>(1.3f * p.x, p.y, p.z));
}

// The scan with every triangle that has a corner below cutHeight (y) left out, as a scanner that missed
// the base gives it, reshaped; vertices no triangle uses are dropped.
CMesh CutAndReshaped(const CMesh& scan, float cutHeight, Shape shape)
{
    std::vector<CPoint<float>> vertices(scan.GetVertices().begin(), scan.GetVertices().end());
    std::vector<std::array<int, 3>> triangles;
    for (int t = 0; t < scan.GetTriangleCount(); ++t)
    {
        const TRI& tri = scan.GetTriangle(t);
        const std::array<int, 3> corners = {tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)};
        if (std::all_of(corners.begin(), corners.end(), [&](int v) { return vertices[v].y >= cutHeight; }))
            triangles.push_back(corners);
    }
    for (CPoint<float>& p : vertices)
        p = shape(p);
    CMesh cut;
    MakeMesh(vertices, triangles).ExtractLargestComponent(cut);
    cut.ComputeVertexNormals();
    return cut;
}

// Seven landmarks clicked beside extreme vertices of the scan; the fourth is the lowest.
std::vector<TransferLandmark> ScanLandmarks(const CMesh& scan)
{
    std::vector<int> beside;
    std::vector<TransferLandmark> landmarks;
    for (const CPoint<float>& point : Bunny::ScanLandmarks(scan, beside))
        landmarks.push_back({std::to_string(landmarks.size() + 1), 0, 0, point, {0, 0, 1}});
    return landmarks;
}

struct PartialCase
{
    const char* name;
    Shape shape;
};

class PartialScanTransferTest : public ::testing::TestWithParam<PartialCase>
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::path(::testing::TempDir()) / "PartialScanTransferTest";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The template scan (the bunny refined once by Loop subdivision, 7,350 vertices) with its seven
    // landmarks, and the target: its copy without the triangles below 12% of the height, reshaped, with the
    // landmarks 2, 5, 6 and 7 (all on the surface both have) moved by the shape.
    void MakeCutTarget(Shape shape)
    {
        const CMesh bunny = Bunny::Load();
        ASSERT_GT(bunny.GetVertexCount(), 0);
        scan = LoopSubdivided(bunny, 1);
        scan.ComputeVertexNormals();
        for (const auto& p : scan.GetVertices())
            low = std::min(low, p.y), high = std::max(high, p.y);
        cutHeight = low + 0.12f * (high - low);
        target = CutAndReshaped(scan, cutHeight, shape);
        edge = AverageEdgeLength(target);
        landmarks = ScanLandmarks(scan);
        ASSERT_EQ(landmarks.size(), 7u);
        ASSERT_LT(landmarks[3].position.y, cutHeight);
        for (const int k : {2, 5, 6, 7})
        {
            paired.push_back(landmarks[static_cast<std::size_t>(k - 1)]);
            ASSERT_GT(paired.back().position.y, cutHeight + 0.05f * (high - low)) << k;
            paired.back().position = shape(paired.back().position);
        }
    }

    std::filesystem::path folder;
    CMesh scan, target;
    std::vector<TransferLandmark> landmarks, paired;
    float low = INFINITY, high = -INFINITY, cutHeight = 0, edge = 0;
};

// With the target's landmarks paired, template vertices over the missing base must not pull the rest:
// landmarks 1 (20% of the height), 3 (the ear tip) land within 1.5 target edge lengths of where the shape
// puts them, as on the whole copy; landmark 4, the lowest, lies over the missing base and is named.
TEST_P(PartialScanTransferTest, LandmarksOnTheSurfaceBothHaveLandRightAndTheOneOverTheCutIsNamed)
{
    const PartialCase& test = GetParam();
    MakeCutTarget(test.shape);
    ASSERT_FALSE(HasFatalFailure());

    const TransferOutcome outcome =
        TransferLandmarks(9, scan, landmarks, target, paired, {"bunny", "cut"}, folder.string());

    ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << outcome.why;
    ASSERT_EQ(outcome.landmarks.size(), 7u);
    for (const TransferLandmark& landmark : outcome.landmarks)
    {
        const CPoint<float>& original =
            landmarks[static_cast<std::size_t>(std::stoi(landmark.name) - 1)].position;
        const float error = (landmark.position - test.shape(original)).Length();
        std::printf("%s: landmark %s at %.0f%% of the height: %.2f edge lengths\n", test.name,
                    landmark.name.c_str(), 100 * (original.y - low) / (high - low), error / edge);
        if (original.y > cutHeight + 0.05f * (high - low))
        {
            EXPECT_LT(error, 1.5f * edge) << "landmark " << landmark.name;
        }
    }
    EXPECT_NE(outcome.notes.find("the target lacks part of the template's surface"), std::string::npos)
        << outcome.notes;
    const std::size_t named = outcome.notes.find("landmark \"4\" matched poorly");
    ASSERT_NE(named, std::string::npos) << outcome.notes;
    EXPECT_NE(outcome.notes.find("over surface the target lacks", named), std::string::npos) << outcome.notes;
    for (const char* intact : {"\"1\"", "\"3\""})
        EXPECT_EQ(outcome.notes.find(intact), std::string::npos) << outcome.notes;
}

// The target's four landmarks placed but not paired with the template (their names are the target's own):
// they take no part and are named with the way to use them, and without control points the place of every
// transferred landmark is in doubt on the cut target, so each is named.
TEST_P(PartialScanTransferTest, UnpairedLandmarksOnACutTargetAreNamedAndEveryPlaceInDoubtToo)
{
    MakeCutTarget(GetParam().shape);
    ASSERT_FALSE(HasFatalFailure());
    for (TransferLandmark& landmark : paired)
        landmark.name = "own " + landmark.name;

    const TransferOutcome outcome =
        TransferLandmarks(9, scan, landmarks, target, paired, {"bunny", "cut"}, folder.string());

    ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << outcome.why;
    ASSERT_EQ(outcome.landmarks.size(), 7u);
    std::printf("%s\n", outcome.notes.c_str());
    EXPECT_NE(outcome.notes.find("the target's landmarks \"own 2\", \"own 5\", \"own 6\", \"own 7\" took no part "
                                 "(not paired with the template: pair them in Edit > Correspondences to use them as "
                                 "control points)"),
              std::string::npos)
        << outcome.notes;
    for (const TransferLandmark& landmark : outcome.landmarks)
        EXPECT_NE(outcome.notes.find("\"" + landmark.name + "\""), std::string::npos)
            << "landmark " << landmark.name << ": " << outcome.notes;
}

INSTANTIATE_TEST_SUITE_P(Copies, PartialScanTransferTest,
                         ::testing::Values(PartialCase{"Moved", &Moved},
                                           PartialCase{"Stretched", &Stretched}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
