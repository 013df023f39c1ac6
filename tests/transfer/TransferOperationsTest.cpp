#include "transfer/TransferOperations.h"

#include "transfer/AverageEdgeLength.h"
#include "transfer/KdTree.h"

#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"
#include "blobs/CLandmarkRecordSet.h"

#include "RecordingApp.h"
#include "TransferTestBunny.h"
#include "TransferTestMeshes.h"
#include "TransferTestSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

using TessorelPlugin::LANDMARKPOINTS;
using TessorelPlugin::MESH;
using TessorelPlugin::String;
using TessorelPlugin::Vector;
using Toolbox::CPoint;
namespace fs = std::filesystem;
namespace Surface = TransferTestSurface;

void ToPlugin(const CMesh& mesh, const std::string& name, std::int32_t id, MESH& out)
{
    out.points.Resize(mesh.GetVertexCount());
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
    {
        const auto& p = mesh.GetVertex(i);
        out.points.data[i] = {p.x, p.y, p.z, 0, 0, 1, 0.5f, 0.5f, 0.5f};
    }
    out.triangles.Resize(mesh.GetTriangleCount());
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int c = 0; c < 3; ++c)
            out.triangles.data[t].index[c] = mesh.GetTriangle(t).GetVertex(c);
    out.name = String(name.c_str());
    out.itemId = id;
}

void ToPlugin(const std::vector<CPoint<float>>& points, std::int32_t id, LANDMARKPOINTS& out)
{
    out.points.Resize(static_cast<std::int32_t>(points.size()));
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        auto& p = out.points.data[k];
        p.x = points[k].x, p.y = points[k].y, p.z = points[k].z;
        p.name = String(std::to_string(k + 1).c_str());
    }
    out.itemId = id;
}

struct Specimen
{
    CMesh mesh;
    std::string name;
    std::vector<CPoint<float>> landmarks;
};

// The template (atlas) with 12 landmarks and targets deformed from it.
Specimen Atlas(int n = 6)
{
    return {Surface::Build(n, 0, false), "atlas", Surface::Landmarks(12, 3)};
}

Specimen Deformed(const std::string& name, int n, double turn, int shared)
{
    Specimen s{Surface::Build(n, turn, true), name, {}};
    const auto truth = Surface::Landmarks(12, 3);
    for (int k = 0; k < shared; ++k)
        s.landmarks.push_back(Surface::Deform(truth[k]));
    return s;
}

class TransferOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::path(::testing::TempDir()) / "TransferOperationsTest" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        setenv("TESSOREL_TRANSFER_DIR", folder.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("TESSOREL_TRANSFER_DIR");
        unsetenv("TESSOREL_DIAGNOSTICS");
        fs::remove_all(folder);
    }

    void Load(const std::vector<Specimen>& specimens)
    {
        meshes.Resize(static_cast<std::int32_t>(specimens.size()));
        sets.Resize(static_cast<std::int32_t>(specimens.size()));
        for (std::size_t i = 0; i < specimens.size(); ++i)
        {
            ToPlugin(specimens[i].mesh, specimens[i].name, 100 + static_cast<int>(i), meshes.data[i]);
            ToPlugin(specimens[i].landmarks, 200 + static_cast<int>(i), sets.data[i]);
        }
    }

    fs::path folder;
    Vector<MESH> meshes;
    Vector<LANDMARKPOINTS> sets;
    RecordingApp app;
};

TEST_F(TransferOperationsTest, BijectiveTransferPutsEveryLandmarkOnTheDeformedTriangle)
{
    const Specimen atlas = Atlas(32);
    Load({atlas, Deformed("same", 32, 0, 0)});
    ASSERT_TRUE(RunLandmarkTransfer(10, &meshes, &sets, &app)) << app.messages.at(0);
    ASSERT_EQ(app.storedSets.size(), 1u);
    EXPECT_EQ(app.storedIds[0], 201);
    const auto& stored = app.storedSets[0];
    ASSERT_EQ(stored.size(), 12u);
    const float diagonal = Surface::BoxDiagonal(Surface::Build(32, 0, true));
    for (std::size_t k = 0; k < 12; ++k)
    {
        EXPECT_EQ(stored[k].name.GetText(), std::to_string(k + 1));
        const CPoint<float> truth = Surface::Deform(atlas.landmarks[k]);
        EXPECT_LT((CPoint<float>(stored[k].x, stored[k].y, stored[k].z) - truth).Length(), 1e-3f * diagonal)
            << k;
    }
}

// The Wuson figure as read from the test data (several pieces, binary STL).
CMesh LoadWuson()
{
    CMesh mesh;
    std::string error;
    EXPECT_TRUE(CStlFile().Load(TESSOREL_TEST_DATA_DIR "/wuson.stl", mesh, CProgressManager(), error))
        << error;
    return mesh;
}

// Scaled by 0.8, turned 40 degrees about x and then 40 degrees about y, moved by (3, -2, 1).
CPoint<float> ScaledAndTurned(const CPoint<float>& p)
{
    const double c = std::cos(40 * M_PI / 180), s = std::sin(40 * M_PI / 180);
    const double x = 0.8 * p.x, y0 = 0.8 * p.y, z0 = 0.8 * p.z;
    const double y = c * y0 - s * z0, z1 = s * y0 + c * z0;
    return CPoint<float>(static_cast<float>(c * x + s * z1 + 3), static_cast<float>(y - 2),
                         static_cast<float>(-s * x + c * z1 + 1));
}

CMesh Transformed(const CMesh& mesh, CPoint<float> (*move)(const CPoint<float>&))
{
    CMesh moved = mesh;
    for (int i = 0; i < moved.GetVertexCount(); ++i)
        moved.GetVertex(i) = move(mesh.GetVertex(i));
    return moved;
}

float LargestExtent(const CMesh& mesh)
{
    CPoint<float> low = mesh.GetVertex(0), high = low;
    for (const auto& p : mesh.GetVertices())
    {
        low = CPoint<float>(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = CPoint<float>(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    return std::max({high.x - low.x, high.y - low.y, high.z - low.z});
}

// The triangles of the largest piece of mesh, in mesh's order.
std::vector<int> LargestPieceTriangles(const CMesh& mesh)
{
    std::vector<std::vector<int>> components;
    mesh.FindConnectedComponents(components);
    std::vector<int> largest =
        *std::max_element(components.begin(), components.end(),
                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    std::sort(largest.begin(), largest.end());
    return largest;
}

// Landmarks on the given triangles of mesh at the barycentric place (0.2, 0.3, 0.5), as a click puts
// them: on the surface, inside a triangle.
std::vector<CPoint<float>> OnTriangles(const CMesh& mesh, const std::vector<int>& triangles)
{
    std::vector<CPoint<float>> points;
    for (const int t : triangles)
    {
        const TRI& tri = mesh.GetTriangle(t);
        const CPoint<float>&a = mesh.GetVertex(tri.GetVertex(0)), &b = mesh.GetVertex(tri.GetVertex(1)),
              &c = mesh.GetVertex(tri.GetVertex(2));
        points.emplace_back(0.2f * a.x + 0.3f * b.x + 0.5f * c.x, 0.2f * a.y + 0.3f * b.y + 0.5f * c.y,
                            0.2f * a.z + 0.3f * b.z + 0.5f * c.z);
    }
    return points;
}

// Seven triangles spread over the piece: those of its extreme vertices along the axes and one diagonal.
std::vector<int> SpreadTriangles(const CMesh& mesh, const std::vector<int>& piece)
{
    const float directions[7][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0},
                                    {0, 0, 1}, {0, 0, -1}, {1, 1, 1}};
    std::vector<int> chosen;
    for (const auto& d : directions)
    {
        int best = piece.front();
        float bestValue = -INFINITY;
        for (const int t : piece)
        {
            const CPoint<float>& p = mesh.GetVertex(mesh.GetTriangle(t).GetVertex(0));
            const float value = d[0] * p.x + d[1] * p.y + d[2] * p.z;
            if (value > bestValue)
                bestValue = value, best = t;
        }
        chosen.push_back(best);
    }
    return chosen;
}

float Gap(const TessorelPlugin::POINT& stored, const CPoint<float>& expected)
{
    return (CPoint<float>(stored.x, stored.y, stored.z) - expected).Length();
}

// Triangles of the piece (up to count, spread over it) whose landmark at (0.2, 0.3, 0.5) lies nearer to a
// vertex that is no corner of the triangle: long, thin triangles whose nearest vertex's ring misses them.
std::vector<int> TrianglesAwayFromTheirNearestVertex(const CMesh& mesh, const std::vector<int>& piece,
                                                     std::size_t count)
{
    KdTree tree;
    tree.Build(mesh);
    std::vector<int> away;
    for (const int t : piece)
    {
        const int nearest = tree.FindNearestIndex(OnTriangles(mesh, {t}).front());
        const TRI& tri = mesh.GetTriangle(t);
        if (nearest != tri.GetVertex(0) && nearest != tri.GetVertex(1) && nearest != tri.GetVertex(2))
            away.push_back(t);
    }
    std::vector<int> chosen;
    for (std::size_t k = 0; k < count && !away.empty(); ++k)
        chosen.push_back(away[k * away.size() / count]);
    return chosen;
}

// A scaled, turned copy with the same triangles: every landmark lands where the transform puts it, those
// spread over the piece and those inside triangles that do not touch their nearest vertex (anchored on
// their own triangle, not on one around that vertex).
TEST_F(TransferOperationsTest, BijectiveTransferPutsEveryLandmarkWhereTheTransformPutsItOnAScan)
{
    const CMesh wuson = LoadWuson();
    ASSERT_GT(wuson.GetTriangleCount(), 0);
    const std::vector<int> piece = LargestPieceTriangles(wuson);
    const std::vector<int> away = TrianglesAwayFromTheirNearestVertex(wuson, piece, 8);
    ASSERT_EQ(away.size(), 8u) << "Wuson has long, thin triangles";
    const CMesh copy = Transformed(wuson, ScaledAndTurned);
    const float body = LargestExtent(copy);
    for (const auto& [what, triangles] : {std::pair{"spread", SpreadTriangles(wuson, piece)}, {"away", away}})
    {
        SCOPED_TRACE(what);
        RecordingApp host;
        const std::vector<CPoint<float>> landmarks = OnTriangles(wuson, triangles);
        Load({{wuson, "wuson", landmarks}, {copy, "copy", {}}});
        ASSERT_TRUE(RunLandmarkTransfer(10, &meshes, &sets, &host)) << host.messages.at(0);
        ASSERT_EQ(host.storedSets.size(), 1u);
        const auto& stored = host.storedSets[0];
        ASSERT_EQ(stored.size(), landmarks.size());
        for (std::size_t k = 0; k < landmarks.size(); ++k)
        {
            EXPECT_EQ(stored[k].name.GetText(), std::to_string(k + 1));
            EXPECT_LT(Gap(stored[k], ScaledAndTurned(landmarks[k])), 1e-6f * body) << k;
        }
    }
}

// Wuson cut down to its largest piece with every other piece's vertices left in the file: both transfers
// give the landmarks they give on the same meshes without those vertices.
TEST_F(TransferOperationsTest, VerticesNoTriangleUsesChangeNoTransferredLandmark)
{
    const CMesh wuson = LoadWuson();
    ASSERT_GT(wuson.GetTriangleCount(), 0);
    const std::vector<int> piece = LargestPieceTriangles(wuson);
    ASSERT_LT(static_cast<int>(piece.size()), wuson.GetTriangleCount()) << "Wuson has several pieces";
    std::vector<std::array<int, 3>> triangles, compactTriangles;
    std::vector<int> newIndex(static_cast<std::size_t>(wuson.GetVertexCount()), -1);
    std::vector<CPoint<float>> compactPoints;
    for (const int t : piece)
        for (int c = 0; c < 3; ++c)
            newIndex[static_cast<std::size_t>(wuson.GetTriangle(t).GetVertex(c))] = 0;
    for (int v = 0; v < wuson.GetVertexCount(); ++v)
        if (newIndex[static_cast<std::size_t>(v)] == 0)
        {
            newIndex[static_cast<std::size_t>(v)] = static_cast<int>(compactPoints.size());
            compactPoints.push_back(wuson.GetVertex(v));
        }
    for (const int t : piece)
    {
        const TRI& tri = wuson.GetTriangle(t);
        triangles.push_back({tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)});
        compactTriangles.push_back({newIndex[static_cast<std::size_t>(tri.GetVertex(0))],
                                    newIndex[static_cast<std::size_t>(tri.GetVertex(1))],
                                    newIndex[static_cast<std::size_t>(tri.GetVertex(2))]});
    }
    const CMesh withUnused = MakeMesh(wuson.GetVertices(), triangles);
    const CMesh compact = MakeMesh(compactPoints, compactTriangles);
    ASSERT_GT(withUnused.GetVertexCount(), compact.GetVertexCount());
    const std::vector<CPoint<float>> landmarks =
        OnTriangles(withUnused, SpreadTriangles(withUnused, LargestPieceTriangles(withUnused)));
    std::vector<CPoint<float>> paired;
    for (const int k : {0, 2, 4, 6})
        paired.push_back(ScaledAndTurned(landmarks[static_cast<std::size_t>(k)]));

    for (const int operation : {9, 10})
    {
        SCOPED_TRACE(operation);
        std::vector<std::vector<TessorelPlugin::POINT>> results;
        for (const CMesh* mesh : {&withUnused, &compact})
        {
            RecordingApp host;
            Load({{*mesh, "wuson", landmarks},
                  {Transformed(*mesh, ScaledAndTurned), "copy",
                   operation == 9 ? paired : std::vector<CPoint<float>>{}}});
            ASSERT_TRUE(RunLandmarkTransfer(operation, &meshes, &sets, &host)) << host.messages.at(0);
            ASSERT_EQ(host.storedSets.size(), 1u) << host.messages.at(0);
            results.push_back(host.storedSets[0]);
        }
        ASSERT_EQ(results[0].size(), landmarks.size());
        ASSERT_EQ(results[1].size(), landmarks.size());
        for (std::size_t k = 0; k < landmarks.size(); ++k)
        {
            EXPECT_EQ(std::string(results[0][k].name.GetText()), results[1][k].name.GetText());
            EXPECT_EQ(Gap(results[0][k], CPoint<float>(results[1][k].x, results[1][k].y, results[1][k].z)),
                      0.0f)
                << k;
        }
    }
}

// The bunny scan, tessellated again and turned over, as a target of operation 9: landmark-free, the
// transfer finds which way up it is and the summary says plainly that it is done; with three control
// landmarks paired the wrong way round (each name placed where the next landmark belongs), the landmarks
// land bent out of the template's shape, and the summary counts the target as done with a poor fit (the
// note says how poor and where).
TEST_F(TransferOperationsTest, ATargetWhoseLandmarksFitPoorlyIsDoneWithAPoorFit)
{
    const CMesh bunny = TransferTestBunny::Load();
    ASSERT_GT(bunny.GetTriangleCount(), 0);
    std::vector<CPoint<float>> landmarks;
    for (int v = 0; v < bunny.GetVertexCount(); v += 90)
        landmarks.push_back(bunny.GetVertex(v));
    const auto turnedOver = [](const CPoint<float>& p) { return CPoint<float>(p.x + 30, -p.y, -p.z); };
    for (const bool mislabelled : {false, true})
    {
        CMesh shaped = bunny;
        for (int v = 0; v < shaped.GetVertexCount(); ++v)
            shaped.GetVertex(v) = turnedOver(bunny.GetVertex(v));
        std::vector<CPoint<float>> control; // named "1", "2", "3"
        for (std::size_t k = 0; k < 3 && mislabelled; ++k)
            control.push_back(turnedOver(landmarks[(k + 1) % 3 * 6]));
        if (mislabelled)
            for (const std::size_t k : {1u, 2u})
                std::swap(landmarks[k], landmarks[k * 6]); // the template's "1" to "3" at the same places
        RecordingApp host;
        Load({{bunny, "bunny", landmarks}, {TransferTestBunny::Resplit(shaped), "copy", control}});
        ASSERT_TRUE(RunLandmarkTransfer(9, &meshes, &sets, &host)) << host.messages.at(0);
        const std::string& summary = host.messages.at(0);
        EXPECT_EQ(mislabelled,
                  summary.find("1 of 1 targets done, 1 of them with a poor fit\r\n") != std::string::npos)
            << summary;
        EXPECT_EQ(!mislabelled, summary.find("1 of 1 targets done\r\n") != std::string::npos) << summary;
        EXPECT_EQ(mislabelled,
                  summary.find("Note \"copy\": ") != std::string::npos &&
                      summary.find("poor fit: the transferred landmarks lie ") != std::string::npos)
            << summary;
    }
}

// The bunny scan's moved copy as the target of operation 9, facing out and inside out (as a mirrored
// export gives it): the inside-out target is turned before the transfer, so every landmark lands where it
// lands on the target facing out, near where the motion puts it, and the summary names the turned target.
TEST_F(TransferOperationsTest, AnInsideOutTargetGetsTheLandmarksOfTheTargetFacingOut)
{
    const CMesh bunny = TransferTestBunny::Load();
    ASSERT_GT(bunny.GetTriangleCount(), 0);
    std::vector<CPoint<float>> landmarks, paired;
    for (const int v : TransferTestBunny::LandmarkVertices(bunny))
        landmarks.push_back(bunny.GetVertex(v));
    for (std::size_t k = 0; k < 4; ++k)
        paired.push_back(TransferTestBunny::Move(landmarks[k]));
    const CMesh facingOut = TransferTestBunny::Moved(bunny);
    std::vector<std::array<int, 3>> turned;
    for (int t = 0; t < facingOut.GetTriangleCount(); ++t)
    {
        const TRI& tri = facingOut.GetTriangle(t);
        turned.push_back({tri.GetVertex(0), tri.GetVertex(2), tri.GetVertex(1)});
    }
    const CMesh insideOut = MakeMesh(facingOut.GetVertices(), turned);
    const float edge = AverageEdgeLength(facingOut);

    std::vector<std::vector<TessorelPlugin::POINT>> results;
    for (const CMesh* target : {&facingOut, &insideOut})
    {
        RecordingApp host;
        Load({{bunny, "bunny", landmarks}, {*target, "moved", paired}});
        ASSERT_TRUE(RunLandmarkTransfer(9, &meshes, &sets, &host)) << host.messages.at(0);
        ASSERT_EQ(host.storedSets.size(), 1u) << host.messages.at(0);
        const std::string& summary = host.messages.at(0);
        EXPECT_EQ(target == &insideOut,
                  summary.find("Note \"moved\": The scan \"moved\" was turned before the transfer: all " +
                               std::to_string(facingOut.GetTriangleCount()) +
                               " of its triangles faced inward (it was inside out)") != std::string::npos)
            << summary;
        EXPECT_EQ(summary.find("poorly"), std::string::npos) << summary;
        results.push_back(host.storedSets[0]);
    }
    ASSERT_EQ(results[0].size(), landmarks.size());
    ASSERT_EQ(results[1].size(), landmarks.size());
    for (std::size_t k = 0; k < landmarks.size(); ++k)
    {
        const CPoint<float> facingOutPlace(results[0][k].x, results[0][k].y, results[0][k].z);
        EXPECT_LT(Gap(results[1][k], facingOutPlace), 1e-3f * edge) << k;
        EXPECT_LT(Gap(results[1][k], TransferTestBunny::Move(landmarks[k])), 0.5f * edge) << k;
    }
}

// The bunny's moved copy mirrored (x to -x, its corner order kept, so that it faces inward as stored) with
// its landmarks mirrored likewise, as a left element beside right ones, at the template's size, as a
// juvenile (0.85 and 0.7 of it) and in other units (1000 times): operations 9 and 7 refuse it by name as a
// mirror image of the template, with the way to mirror it back, before anything is stored or written, and
// never call it inside out.
TEST_F(TransferOperationsTest, AMirroredTargetIsRefusedByNameBeforeAnythingIsWritten)
{
    const CMesh bunny = TransferTestBunny::Load();
    ASSERT_GT(bunny.GetTriangleCount(), 0);
    std::vector<CPoint<float>> landmarks;
    for (const int v : TransferTestBunny::LandmarkVertices(bunny))
        landmarks.push_back(bunny.GetVertex(v));
    for (const float scale : {1.0f, 0.85f, 0.7f, 1000.0f})
    {
        const auto mirror = [scale](const CPoint<float>& p)
        { return CPoint<float>(-p.x * scale, p.y * scale, p.z * scale); };
        std::vector<CPoint<float>> mirrored;
        for (const CPoint<float>& p : landmarks)
            mirrored.push_back(mirror(TransferTestBunny::Move(p)));
        CMesh target = TransferTestBunny::Moved(bunny);
        for (int v = 0; v < target.GetVertexCount(); ++v)
            target.GetVertex(v) = mirror(target.GetVertex(v));
        for (const int operation : {9, 7})
        {
            SCOPED_TRACE("operation " + std::to_string(operation) + " at " + std::to_string(scale));
            RecordingApp host;
            Load({{bunny, "bunny", landmarks}, {target, "mirrored", mirrored}});
            if (operation == 9)
                RunLandmarkTransfer(operation, &meshes, &sets, &host);
            else
                RunTemplateProjection(operation, &meshes, &sets, &host);
            ASSERT_FALSE(host.messages.empty());
            const std::string& summary = host.messages.back();
            EXPECT_NE(summary.find("0 of 1 targets done"), std::string::npos) << summary;
            EXPECT_NE(summary.find(
                          "Refused \"mirrored\": \"mirrored\" is a mirror image of the template \"bunny\": "),
                      std::string::npos)
                << summary;
            EXPECT_NE(summary.find("Project > Reflect > A"), std::string::npos) << summary;
            EXPECT_EQ(summary.find("inside out"), std::string::npos) << summary;
            EXPECT_TRUE(host.storedSets.empty());
            EXPECT_TRUE(fs::is_empty(folder)) << "nothing is written";
        }
    }
}

// A target that already holds every landmark gets nothing new: the summary says so without claiming what
// became of its landmarks (the write-back says that), and it is the operation's only message.
TEST_F(TransferOperationsTest, ATargetHoldingEveryLandmarkIsToldNothingNewReachesIt)
{
    Specimen held = Deformed("held", 6, 0, 12);
    for (CPoint<float>& p : held.landmarks)
        p = CPoint<float>(p.x + 0.01f, p.y, p.z);
    for (const int operation : {9, 10})
    {
        SCOPED_TRACE(operation);
        RecordingApp host;
        Load({Atlas(), held});
        ASSERT_TRUE(RunLandmarkTransfer(operation, &meshes, &sets, &host));
        EXPECT_EQ(host.storedSets.size(), 1u);
        ASSERT_EQ(host.messages.size(), 1u);
        const std::string& summary = host.messages[0];
        EXPECT_NE(summary.find("1 of 1 targets done"), std::string::npos) << summary;
        EXPECT_NE(summary.find("Nothing new for \"held\": it already holds all 12 landmarks, so the transfer "
                               "can only move them to the transferred places"),
                  std::string::npos)
            << summary;
        EXPECT_EQ(summary.find("nothing is transferred"), std::string::npos) << summary;
    }
}

// Target landmarks placed but not paired with the template carry names the template's lack: they take no
// part, and the summary names them with the way to use them; paired ones are not named.
TEST_F(TransferOperationsTest, UnpairedTargetLandmarksAreNamedInTheSummary)
{
    Specimen target = Deformed("bcut", 6, 0, 5);
    Load({Atlas(), target});
    for (const int k : {1, 3})
        sets.data[1].points.data[k].name = String(("own " + std::to_string(k)).c_str());
    sets.data[1].points.data[4].missing = 1;
    ASSERT_TRUE(RunLandmarkTransfer(9, &meshes, &sets, &app));
    ASSERT_EQ(app.messages.size(), 1u);
    const std::string& summary = app.messages[0];
    EXPECT_NE(summary.find("1 of 1 targets done"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Note \"bcut\": the target's landmarks \"own 1\", \"own 3\" took no part (not "
                           "paired with the template: pair them in Edit > Correspondences to use them as "
                           "control points)"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("the target's landmarks \"5\" took no part (marked missing"), std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("\"1\", "), std::string::npos) << "paired landmarks are not named: " << summary;

    // Every target landmark paired: no such line.
    RecordingApp paired;
    Load({Atlas(), Deformed("paired", 6, 0, 5)});
    ASSERT_TRUE(RunLandmarkTransfer(9, &meshes, &sets, &paired));
    EXPECT_EQ(paired.messages.at(0).find("took no part"), std::string::npos) << paired.messages.at(0);
}

// A template without landmarks has nothing to give: both transfers refuse every target with that reason.
TEST_F(TransferOperationsTest, ATemplateWithoutLandmarksIsRefusedForThatReason)
{
    for (const int operation : {9, 10})
    {
        SCOPED_TRACE(operation);
        RecordingApp host;
        Specimen bare = Atlas();
        bare.landmarks.clear();
        Load({bare, Deformed("t", 6, 0, 3)});
        ASSERT_TRUE(RunLandmarkTransfer(operation, &meshes, &sets, &host));
        EXPECT_TRUE(host.storedSets.empty());
        const std::string& summary = host.messages.at(0);
        EXPECT_NE(summary.find("0 of 1 targets done"), std::string::npos) << summary;
        EXPECT_NE(summary.find("Refused \"t\": the template has no landmarks to transfer"), std::string::npos)
            << summary;
        EXPECT_EQ(summary.find("already holds"), std::string::npos) << summary;
    }
}

// The comparison pairs the meshes vertex by vertex: a target whose triangle count differs is refused in the
// words of the bijective transfer, and no file is written.
TEST_F(TransferOperationsTest, ComparisonRefusesMeshesWhoseCountsDiffer)
{
    Load({Atlas(), Atlas()});
    meshes.data[1].name = String("more");
    MESH& more = meshes.data[1];
    Vector<TessorelPlugin::TRIANGLE> triangles;
    triangles.Resize(more.triangles.count + 1);
    for (std::int32_t t = 0; t < more.triangles.count; ++t)
        triangles.data[t] = more.triangles.data[t];
    triangles.data[more.triangles.count] = more.triangles.data[0];
    more.triangles = triangles;
    for (const int operation : {8, 10})
    {
        SCOPED_TRACE(operation);
        RecordingApp host;
        if (operation == 8)
            RunTemplateProjection(8, &meshes, &sets, &host);
        else
            RunLandmarkTransfer(10, &meshes, &sets, &host);
        const std::string& summary = host.messages.at(0);
        EXPECT_NE(summary.find("0 of 1 targets done"), std::string::npos) << summary;
        EXPECT_NE(summary.find("Refused \"more\": its point and triangle counts differ from the template's"),
                  std::string::npos)
            << summary;
    }
    EXPECT_FALSE(fs::exists(folder / "zBothMeshes_more.comp"));
}

TEST_F(TransferOperationsTest, TargetsThatCannotBeUsedAreRefusedWithASummaryLine)
{
    Specimen noTriangles{CMesh(), "empty", {}};
    Specimen flat{Surface::Build(3, 0, false), "flat", {}};
    for (int i = 0; i < flat.mesh.GetVertexCount(); ++i)
        flat.mesh.GetVertex(i) = CPoint<float>(1, 1, 1);
    Specimen coarse = Deformed("coarse", 4, 0, 0);
    Load({Atlas(), noTriangles, flat, coarse, Deformed("bad index", 6, 0, 0)});
    meshes.data[4].triangles.data[5].index[1] = 100000;
    // The summary is the whole answer: no second message follows it.
    EXPECT_TRUE(RunLandmarkTransfer(10, &meshes, &sets, &app));
    EXPECT_TRUE(app.storedSets.empty());
    ASSERT_EQ(app.messages.size(), 1u);
    const std::string& summary = app.messages[0];
    EXPECT_NE(summary.find("0 of 4 targets done"), std::string::npos) << summary;
    for (const char* line : {"Refused \"empty\": the mesh has no points",
                             "Refused \"flat\": all points of the mesh lie in one place",
                             "Refused \"coarse\": its point and triangle counts differ from the template's",
                             "Refused \"bad index\": triangle 5 names a point the mesh does not have"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
}

TEST_F(TransferOperationsTest, FewerLandmarkSetsThanMeshesIsRefused)
{
    Load({Atlas(), Deformed("t", 6, 0, 0)});
    sets.Resize(1);
    for (const int operation : {6, 9})
    {
        RecordingApp host;
        const bool answer = operation == 6 ? RunTemplateProjection(operation, &meshes, &sets, &host)
                                           : RunLandmarkTransfer(operation, &meshes, &sets, &host);
        EXPECT_FALSE(answer);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find("fewer landmark sets than meshes"), std::string::npos);
    }
}

TEST_F(TransferOperationsTest, ProjectionAddsOneModelPerTargetOverTheTarget)
{
    Load({Atlas(), Deformed("first", 7, 0.3, 6), Deformed("second", 6, 0.5, 6)});
    ASSERT_TRUE(RunTemplateProjection(6, &meshes, &sets, &app)) << app.messages.at(0);
    ASSERT_EQ(app.addedNames, (std::vector<std::string>{"Template_first", "Template_second"}));
    EXPECT_EQ(app.resultMeshPoints, meshes.data[0].points.count);
    // The last model lies over its target: its landmarks near the target's shared landmarks.
    const auto shared = Deformed("second", 6, 0.5, 6).landmarks;
    ASSERT_EQ(app.resultPoints.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_LT(
            (CPoint<float>(app.resultPoints[k].x, app.resultPoints[k].y, app.resultPoints[k].z) - shared[k])
                .Length(),
            0.5f)
            << k;
}

// Projecting a real scan onto a moved and turned copy of itself gives the scan over the copy: every
// vertex at the moved place of its own vertex, the template's topology, named after the target.
TEST_F(TransferOperationsTest, ProjectionOfAScanOntoItsMovedCopyCoincidesWithTheCopy)
{
    namespace Bunny = TransferTestBunny;
    const CMesh bunny = Bunny::Load();
    ASSERT_EQ(1839, bunny.GetVertexCount());
    std::vector<CPoint<float>> landmarks, moved;
    for (const int v : Bunny::LandmarkVertices(bunny))
    {
        landmarks.push_back(bunny.GetVertex(v));
        moved.push_back(Bunny::Move(bunny.GetVertex(v)));
    }
    const CMesh target = Bunny::Moved(bunny);
    Load({{bunny, "bunny.ply", landmarks}, {target, "moved.ply", moved}});
    ASSERT_TRUE(RunTemplateProjection(6, &meshes, &sets, &app)) << app.messages.at(0);
    ASSERT_EQ(app.addedNames, std::vector<std::string>{"Template_moved.ply"});
    ASSERT_EQ(bunny.GetVertexCount(), app.resultMeshPoints);
    EXPECT_EQ(bunny.GetTriangleCount(), app.resultMeshTriangles);
    const float diagonal = Surface::BoxDiagonal(target);
    float worstFromOwn = 0, worstFromSurface = 0;
    for (int i = 0; i < bunny.GetVertexCount(); ++i)
    {
        const auto& r = app.resultMeshVertices[static_cast<std::size_t>(i)];
        const CPoint<float> p(r.x, r.y, r.z);
        worstFromOwn = std::max(worstFromOwn, (p - Bunny::Move(bunny.GetVertex(i))).Length());
        worstFromSurface = std::max(worstFromSurface, Surface::DistanceToSurface(target, p));
    }
    EXPECT_LT(worstFromOwn / diagonal, 0.01f);
    EXPECT_LT(worstFromSurface / diagonal, 0.005f);
    std::printf("projection of the scan onto its moved copy: worst vertex %.5f, worst distance to the "
                "surface %.5f of the diagonal\n",
                worstFromOwn / diagonal, worstFromSurface / diagonal);
}

TEST_F(TransferOperationsTest, DiagnosticsFollowThePipelinesStepNumbers)
{
    std::vector<std::string> transfer{"SITemplateMesh_t16.ply", "SIMatchingsAfterSmoothing0t0.comp",
                                      "SIMatchingsAfterSmoothing1t0.comp", "TemplateMesh_t0.ply",
                                      "zBothMeshes_t0.comp"};
    for (int n = 1; n <= 16; ++n)
        transfer.push_back("AfterSmoothingProjection_" + std::to_string(n) + "t" + std::to_string(n) +
                           ".comp");
    const std::pair<int, std::vector<std::string>> cases[] = {
        {6, {"SITemplateMesh_t8.ply", "TemplateMesh_t1.ply", "TemplateMesh_t88.ply"}},
        {9, transfer},
        {10, {}}};
    for (const auto& [operation, expected] : cases)
    {
        SCOPED_TRACE(operation);
        const fs::path diagnostics = folder / ("diagnostics" + std::to_string(operation));
        fs::create_directories(diagnostics);
        setenv("TESSOREL_DIAGNOSTICS", diagnostics.c_str(), 1);
        Load({Atlas(), Deformed("t", 6, 0, 6)});
        RecordingApp host;
        ASSERT_TRUE(operation == 6 ? RunTemplateProjection(operation, &meshes, &sets, &host)
                                   : RunLandmarkTransfer(operation, &meshes, &sets, &host))
            << host.messages.at(0);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(diagnostics))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(names, sorted);
    }
}

TEST_F(TransferOperationsTest, SplineAndComparisonWriteOneFilePerTargetInsideTheFolder)
{
    Specimen same = Atlas();
    same.name = "../../same";
    Load({Atlas(), same});
    ASSERT_TRUE(RunTemplateProjection(7, &meshes, &sets, &app)) << app.messages.at(0);
    EXPECT_TRUE(fs::exists(folder / "TPS_same.ply"));
    // The summary says where the file went.
    EXPECT_NE(app.messages.at(0).find("Written to the folder " + folder.string()), std::string::npos)
        << app.messages.at(0);
    EXPECT_NE(app.messages.at(0).find("    TPS_same.ply\r\n"), std::string::npos) << app.messages.at(0);
    EXPECT_TRUE(app.addedNames.empty());
    EXPECT_TRUE(app.storedSets.empty());

    RecordingApp paneC;
    ASSERT_TRUE(RunTemplateProjection(8, &meshes, &sets, &paneC)) << paneC.messages.at(0);
    CLandmarkRecordSet comparison;
    std::string error;
    ASSERT_TRUE(comparison.LoadFile((folder / "zBothMeshes_same.comp").string(), error)) << error;
    ASSERT_EQ(comparison.meshes.size(), 2u);
    const auto& a = comparison.meshes[0].vertices;
    const auto& b = comparison.meshes[1].vertices;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_LT(std::fabs(a[i].x - b[i].x) + std::fabs(a[i].y - b[i].y) + std::fabs(a[i].z - b[i].z),
                  1e-4f);
    EXPECT_NE(std::find(paneC.calls.begin(), paneC.calls.end(), "ShowResult reset"), paneC.calls.end());
}

// A second run onto a target of the same name (from another project, say) keeps the first result and
// writes beside it, and its closing words name the file written; a file another user left under the name
// (a lab's shared output folder) is kept the same way.
TEST_F(TransferOperationsTest, ASecondRunKeepsTheFirstResultAndNamesTheFileItWrote)
{
    const auto bytesOf = [](const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Specimen same = Atlas();
    same.name = "same";
    Load({Atlas(), same});
    ASSERT_TRUE(RunTemplateProjection(7, &meshes, &sets, &app)) << app.messages.at(0);
    const std::string first = bytesOf(folder / "TPS_same.ply");
    ASSERT_FALSE(first.empty());
    // Someone else's file under the name the next run would take.
    std::ofstream(folder / "TPS_same (2).ply") << "another user's file";
    if (::geteuid() == 0)
        ASSERT_EQ(0, ::chown((folder / "TPS_same (2).ply").c_str(), 54321, 54321));
    const std::pair<int, std::string> runs[] = {
        {7, "    TPS_same (3).ply (TPS_same.ply, there before, was kept)\r\n"},
        {8, "    zBothMeshes_same.comp\r\n"},
        {7, "    TPS_same (4).ply (TPS_same.ply, there before, was kept)\r\n"}};
    for (const auto& [operation, named] : runs)
    {
        RecordingApp again;
        ASSERT_TRUE(RunTemplateProjection(operation, &meshes, &sets, &again)) << again.messages.at(0);
        EXPECT_NE(again.messages.at(0).find(named), std::string::npos) << again.messages.at(0);
    }
    EXPECT_EQ(first, bytesOf(folder / "TPS_same.ply"));
    EXPECT_EQ("another user's file", bytesOf(folder / "TPS_same (2).ply"));
    EXPECT_EQ(first, bytesOf(folder / "TPS_same (3).ply"));
    EXPECT_EQ(first, bytesOf(folder / "TPS_same (4).ply"));
    // Nothing but the results: no temporary file is left beside them.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"TPS_same (2).ply", "TPS_same (3).ply", "TPS_same (4).ply",
                                        "TPS_same.ply", "zBothMeshes_same.comp"}),
              names);
}

TEST_F(TransferOperationsTest, SplineWarpsEveryConnectedPartOfTheTemplate)
{
    // A 4 x 4 grid in z = 0 and, apart from it, a 3 x 3 grid in z = 1; the target's landmarks are the
    // template's moved up by 5, so the warped template lies 5 higher, both parts of it.
    const CMesh large = MakeGridMesh(4, 1.0f);
    const CMesh small = MakeGridMesh(3, 1.0f);
    std::vector<CPoint<float>> points = large.GetVertices();
    for (const auto& p : small.GetVertices())
        points.emplace_back(p.x + 10, p.y, 1.0f);
    std::vector<std::array<int, 3>> triangles;
    for (const CMesh* part : {&large, &small})
        for (int t = 0; t < part->GetTriangleCount(); ++t)
        {
            const int offset = part == &small ? large.GetVertexCount() : 0;
            const TRI& tri = part->GetTriangle(t);
            triangles.push_back(
                {offset + tri.GetVertex(0), offset + tri.GetVertex(1), offset + tri.GetVertex(2)});
        }
    const std::vector<CPoint<float>> landmarks = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {10, 0, 1}, {12, 2, 1}};
    std::vector<CPoint<float>> raised;
    for (const auto& p : landmarks)
        raised.emplace_back(p.x, p.y, p.z + 5);
    Load({{MakeMesh(points, triangles), "two parts", landmarks}, {MakeGridMesh(3, 1.0f), "target", raised}});

    ASSERT_TRUE(RunTemplateProjection(7, &meshes, &sets, &app)) << app.messages.at(0);
    CMesh written;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load((folder / "TPS_target.ply").string(), written, CProgressManager(), error))
        << error;
    ASSERT_EQ(static_cast<int>(points.size()), written.GetVertexCount());
    EXPECT_EQ(static_cast<int>(triangles.size()), written.GetTriangleCount());
    for (int i = 0; i < written.GetVertexCount(); ++i)
        EXPECT_LT((written.GetVertex(i) - CPoint<float>(points[i].x, points[i].y, points[i].z + 5)).Length(),
                  1e-3f)
            << i;
}

TEST_F(TransferOperationsTest, CancelStopsAfterThePassAndStoresNothing)
{
    Load({Atlas(), Deformed("a", 6, 0, 0), Deformed("b", 6, 0, 0)});
    app.cancelAtReport = 1;
    EXPECT_FALSE(RunLandmarkTransfer(10, &meshes, &sets, &app));
    EXPECT_TRUE(app.storedSets.empty());
    EXPECT_NE(app.messages.at(0).find("Cancelled"), std::string::npos);
}

TEST_F(TransferOperationsTest, ABadSpinImageFileFailsTheTargetNamingFileAndReason)
{
    {
        std::ofstream file(folder / "TemplateMeshSI_atlas.txt");
        file << "3 10 10 1 2 3";
    }
    Load({Atlas(), Deformed("t", 7, 0.2, 6)});
    // The failure is in the summary, the operation's only answer.
    EXPECT_TRUE(RunLandmarkTransfer(9, &meshes, &sets, &app));
    const std::string& summary = app.messages.at(0);
    EXPECT_NE(summary.find("Failed \"t\": " + (folder / "TemplateMeshSI_atlas.txt").string() + ": "),
              std::string::npos)
        << summary;
}

} // namespace
