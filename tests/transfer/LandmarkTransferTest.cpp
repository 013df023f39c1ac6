#include "transfer/LandmarkTransfer.h"
#include "transfer/LandmarkWords.h"
#include "transfer/TransferEngineData.h"

#include "transfer/AverageEdgeLength.h"

#include "TransferTestBunny.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "TransferTestMeshes.h"
#include "TransferTestSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>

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

namespace
{

namespace Bunny = TransferTestBunny;
using Shape = CPoint<float> (*)(const CPoint<float>&);

CPoint<float> Same(const CPoint<float>& p)
{
    return p;
}

// Stretched by 1.3 along the body (x), then turned and moved.
CPoint<float> Stretched(const CPoint<float>& p)
{
    return Bunny::Move(CPoint<float>(1.3f * p.x, p.y, p.z));
}

CMesh Reshaped(const CMesh& mesh, Shape shape)
{
    CMesh reshaped = mesh;
    for (int i = 0; i < reshaped.GetVertexCount(); ++i)
        reshaped.GetVertex(i) = shape(mesh.GetVertex(i));
    reshaped.ComputeVertexNormals();
    return reshaped;
}

// The template is the scan with seven landmarks, the target the scan reshaped with four of them: at the
// places the shape puts the template's, or clicked a vertex away from them (offset).
struct ScanCase
{
    const char* name;
    Shape shape;
    std::array<int, 4> paired; // landmark numbers, 1-based
    bool offset;
    float tolerance; // in mean edge lengths of the target
};

class ScanTransferTest : public LandmarkTransferTest, public ::testing::WithParamInterface<ScanCase>
{
};

TEST_P(ScanTransferTest, EveryTransferredLandmarkLandsWhereTheShapePutsIt)
{
    const ScanCase& test = GetParam();
    const CMesh scan = Bunny::Load();
    ASSERT_GT(scan.GetVertexCount(), 0);
    CMesh target = Reshaped(scan, test.shape);
    const float edge = AverageEdgeLength(target);
    std::vector<int> beside;
    const std::vector<CPoint<float>> points = Bunny::ScanLandmarks(scan, beside);
    ASSERT_EQ(points.size(), 7u);
    std::vector<TransferLandmark> targetSet;
    for (const int k : test.paired)
    {
        std::set<int> ring;
        CMesh(scan).GetNeighbourSet(beside[k - 1], ring, false);
        const CPoint<float> clicked = test.offset ? scan.GetVertex(*ring.begin()) : points[k - 1];
        targetSet.push_back(Named({test.shape(clicked)}, k)[0]);
    }

    const TransferOutcome outcome =
        TransferLandmarks(9, scan, Named(points), target, targetSet, {"bunny", "copy"}, folder.string());

    ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << outcome.why;
    ASSERT_EQ(outcome.landmarks.size(), 7u);
    for (std::size_t i = 4; i < outcome.landmarks.size(); ++i)
    {
        const int k = std::stoi(outcome.landmarks[i].name);
        EXPECT_LT(Distance(outcome.landmarks[i].position, test.shape(points[k - 1])), test.tolerance * edge)
            << "landmark " << k;
    }
    EXPECT_EQ(outcome.notes, "");
}

// The sets of four that a plain warp through them sent the template's ear onto its back (1, 2, 4, 7) or
// left landmark 4 seven edges off (2, 5, 6, 7) when clicked a vertex away; the ear's tip is never shared.
INSTANTIATE_TEST_SUITE_P(
    Scans, ScanTransferTest,
    ::testing::Values(ScanCase{"Identical", &Same, {1, 2, 4, 5}, false, 0.05f},
                      ScanCase{"IdenticalClickedBeside", &Same, {1, 2, 4, 7}, true, 1.5f},
                      ScanCase{"IdenticalClickedBesideOthers", &Same, {2, 5, 6, 7}, true, 1.5f},
                      ScanCase{"Stretched", &Stretched, {1, 2, 4, 5}, false, 0.5f},
                      ScanCase{"StretchedClickedBeside", &Stretched, {1, 2, 4, 7}, true, 1.5f},
                      ScanCase{"StretchedClickedBesideOthers", &Stretched, {2, 5, 6, 7}, true, 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// The scan without its ears: every triangle with a corner above y = 7.5 dropped.
CMesh Earless(const CMesh& scan)
{
    std::vector<CPoint<float>> vertices(scan.GetVertices().begin(), scan.GetVertices().end());
    std::vector<std::array<int, 3>> triangles;
    for (int t = 0; t < scan.GetTriangleCount(); ++t)
    {
        const TRI& tri = scan.GetTriangle(t);
        const std::array<int, 3> corners = {tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)};
        if (std::all_of(corners.begin(), corners.end(), [&](int v) { return vertices[v].y <= 7.5f; }))
            triangles.push_back(corners);
    }
    CMesh target;
    MakeMesh(vertices, triangles).ExtractLargestComponent(target);
    target.ComputeVertexNormals();
    return target;
}

TEST_F(LandmarkTransferTest, ALandmarkOnAPartTheTargetLacksIsReportedAsPoorlyMatched)
{
    const CMesh scan = Bunny::Load();
    ASSERT_GT(scan.GetVertexCount(), 0);
    CMesh target = Earless(scan);
    std::vector<int> beside;
    const std::vector<CPoint<float>> points = Bunny::ScanLandmarks(scan, beside);
    std::vector<TransferLandmark> targetSet;
    for (const int k : {1, 2, 4, 5})
        targetSet.push_back(Named({points[k - 1]}, k)[0]);

    const TransferOutcome outcome =
        TransferLandmarks(9, scan, Named(points), target, targetSet, {"bunny", "earless"}, folder.string());

    ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << outcome.why;
    // Landmarks 3 and 6 lie on the ears (the highest point and the one farthest back); 7 on the body.
    for (const char* onEar : {"landmark \"3\" matched poorly", "landmark \"6\" matched poorly"})
        EXPECT_NE(outcome.notes.find(onEar), std::string::npos) << outcome.notes;
    EXPECT_EQ(outcome.notes.find("\"7\""), std::string::npos) << outcome.notes;
}

// Many landmarks on the ears the target lacks, beside the four paired on its body: the poorly matched are
// named in one note, without the figures of each.
TEST_F(LandmarkTransferTest, ManyLandmarksOnAPartTheTargetLacksAreNamedInOneNote)
{
    const CMesh scan = Bunny::Load();
    ASSERT_GT(scan.GetVertexCount(), 0);
    CMesh target = Earless(scan);
    std::vector<int> beside;
    std::vector<CPoint<float>> points = Bunny::ScanLandmarks(scan, beside);
    std::vector<TransferLandmark> targetSet;
    for (const int k : {1, 2, 4, 5})
        targetSet.push_back(Named({points[k - 1]}, k)[0]);
    std::vector<TransferLandmark> templateSet = Named(points);
    std::vector<CPoint<float>> onEars;
    for (int v = 0; v < scan.GetVertexCount(); v += 5)
        if (scan.GetVertex(v).y > 8.5f)
            onEars.push_back(scan.GetVertex(v));
    ASSERT_GT(onEars.size(), 6u);
    for (const TransferLandmark& landmark : Named(onEars, 100))
        templateSet.push_back(landmark);

    const TransferOutcome outcome =
        TransferLandmarks(9, scan, templateSet, target, targetSet, {"bunny", "earless"}, folder.string());

    ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << outcome.why;
    const std::size_t at = outcome.notes.find(" landmark points matched poorly, of landmarks \"");
    ASSERT_NE(at, std::string::npos) << outcome.notes;
    EXPECT_EQ(outcome.notes.find("matched poorly", at + 20), std::string::npos) << outcome.notes;
    EXPECT_EQ(outcome.notes.find("\"7\""), std::string::npos) << outcome.notes;
    std::size_t named = 0;
    for (std::size_t k = 0; k < onEars.size(); ++k)
        named += outcome.notes.find("\"" + std::to_string(100 + k) + "\"") != std::string::npos;
    EXPECT_GT(named, 5u) << outcome.notes;
}

} // namespace

namespace
{

// The study's bunny scan, 0.15 units tall, as the template of the test bunny, 9.66 units tall and turned
// upside down, with three control points placed wrongly (the template's first three landmarks paired with
// points of the target's other end): the pose they give is wrong, the fit fails and most landmarks match
// poorly. The summary names each of them once in
// one note with the farthest landmark's figures, so the closing box stays readable instead of repeating the
// figures of every landmark in a box taller than the screen.
TEST_F(LandmarkTransferTest, ManyPoorlyMatchedLandmarksAreNamedInOneNote)
{
    CMesh small;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/average-peg/lapin_atlas_été.ply", small,
                                CProgressManager(), error))
        << error;
    small.ComputeVertexNormals();
    std::vector<CPoint<float>> points;
    for (int v = 0; v < small.GetVertexCount(); v += 400)
        points.push_back(small.GetVertex(v));
    CMesh target = Bunny::Load();
    for (int v = 0; v < target.GetVertexCount(); ++v) // half a turn about x
        target.GetVertex(v) =
            CPoint<float>(target.GetVertex(v).x, -target.GetVertex(v).y, -target.GetVertex(v).z);
    target.ComputeVertexNormals();

    std::vector<CPoint<float>> wrong; // the lowest three template landmarks, paired with the target's top
    for (int k = 0; k < 3; ++k)
        wrong.push_back(target.GetVertex(0));
    for (int v = 0; v < target.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            if (target.GetVertex(v).y < wrong[static_cast<std::size_t>(k)].y)
            {
                wrong.insert(wrong.begin() + k, target.GetVertex(v));
                wrong.pop_back();
                break;
            }
    std::vector<TransferLandmark> control = Named(wrong);
    std::vector<TransferLandmark> templateSet = Named(points);
    std::sort(templateSet.begin(), templateSet.end(),
              [](const TransferLandmark& a, const TransferLandmark& b)
              { return a.position.y < b.position.y; });
    for (std::size_t k = 0; k < 3; ++k)
        control[k].name = templateSet[k].name;

    const TransferOutcome outcome =
        TransferLandmarks(9, small, Named(points), target, control, {"small", "bunny"}, folder.string());

    ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << outcome.why;
    // "<N> landmark points matched poorly, of landmarks "1", "2", ... (the farthest, ...)": one note naming
    // each of the N once, the figures given for the farthest only.
    const std::size_t poor = std::strtoul(outcome.notes.c_str(), nullptr, 10);
    EXPECT_GT(poor, 5u) << outcome.notes.substr(0, 400);
    const std::string count = std::to_string(poor) + " landmark points matched poorly, of landmarks ";
    ASSERT_EQ(outcome.notes.rfind(count, 0), 0u) << outcome.notes.substr(0, 400);
    EXPECT_EQ(outcome.notes.find("matched poorly", count.size()), std::string::npos);
    const std::size_t farthest = outcome.notes.find(" (the farthest, ");
    ASSERT_NE(farthest, std::string::npos) << outcome.notes.substr(0, 400);
    const std::string list = outcome.notes.substr(count.size(), farthest - count.size());
    EXPECT_EQ(static_cast<std::size_t>(std::count(list.begin(), list.end(), '"')), 2 * poor) << list;
    EXPECT_LT(std::min(outcome.notes.find("; ", farthest), outcome.notes.size()), 8 * points.size() + 200)
        << outcome.notes.substr(0, 400);
}

} // namespace

// The notes name template landmarks by the primitives the user placed them with (the label after the
// atlas point number), each primitive once; a name without such a label is quoted as it stands.
TEST(LandmarkWordsTest, LandmarksAreNamedByTheirPrimitivesEachOnce)
{
    const struct
    {
        std::vector<std::string> names;
        const char* one;  // LandmarkWords of the first name
        const char* list; // LandmarkListWords of all
    } cases[] = {
        {{"12 s3"}, "the template's s3", "the template's s3"},
        {{"57 p1", "58 p1", "59 p1", "3 s1", "60 p1", "80 f1", "81 f1"},
         "a point of the template's p1",
         "the template's p1, s1 and f1"},
        {{"14 c1", "2 s2"}, "a point of the template's c1", "the template's c1 and s2"},
        {{"5 FR"}, "landmark \"5 FR\"", "landmark \"5 FR\""},
        {{"9 s0", "10 x2", "11 p", "12 p1x", "7"},
         "landmark \"9 s0\"",
         "landmarks \"9 s0\", \"10 x2\", \"11 p\", \"12 p1x\" and \"7\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(c.one, LandmarkWords(c.names.front()));
        EXPECT_EQ(c.list, LandmarkListWords(c.names));
    }
}
