#include "transfer/TransferOperations.h"

#include "toolbox/CPlyFile.h"
#include "blobs/CLandmarkRecordSet.h"

#include "RecordingApp.h"
#include "TransferTestBunny.h"
#include "TransferTestMeshes.h"
#include "TransferTestSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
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
