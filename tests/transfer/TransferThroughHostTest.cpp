// The transfer operations end to end: the built TessorelTransfer module, copied into a temporary Plugins
// folder and loaded by CPluginLibrary, run by RunPluginOperation on a worker thread with a
// CPluginOperationHelperV3 over a real project in a temporary folder; results are read back from the
// project and the plug-in's folder.

#include "TransferTestProject.h"
#include "TransferTestSurface.h"

#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/CPluginOperationHelperV3.h"
#include "pluginhost/RunPluginOperation.h"
#include "project/CModelDatabaseItems.h"
#include "toolbox/StreamTestSupport.h"
#include "transfer/AverageEdgeLength.h"
#include "trees/blobs/CLandmarkRecordSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{

namespace fs = std::filesystem;
namespace Surface = TransferTestSurface;
using TransferTestProject::Specimen;
using Point = Toolbox::CPoint<float>;

constexpr int kProjectTemplate = 6;
constexpr int kSpline = 7;
constexpr int kCompare = 8;
constexpr int kTransfer = 9;
constexpr int kTransferSameStructure = 10;

// The atlas's 40 points on the undeformed surface, and the first `shared` of them deformed.
std::vector<Point> Truth()
{
    return Surface::Landmarks(40, 7);
}

std::vector<Point> DeformedTruth(int shared)
{
    std::vector<Point> points;
    for (int k = 0; k < shared; ++k)
        points.push_back(Surface::Deform(Truth()[k]));
    return points;
}

class TransferThroughHostTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(folder.File("Plugins"));
        fs::create_directory(folder.File("transfer"));
        setenv("TESSOREL_TRANSFER_DIR", folder.File("transfer").c_str(), 1);
        const std::string copy = folder.File("Plugins/TessorelTransfer.so");
        fs::copy_file(TESSOREL_TRANSFER_PLUGIN, copy);
        ASSERT_TRUE(plugin.Load(copy, "TessorelTransfer.so", false)) << plugin.GetErrorText();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("transfer", path));
        ASSERT_TRUE(database.Open(path));
    }

    void TearDown() override { unsetenv("TESSOREL_TRANSFER_DIR"); }

    void MakeProject(const Specimen& atlas, const std::vector<Specimen>& targets)
    {
        ids = TransferTestProject::FillProject(database, atlas, targets);
        ASSERT_EQ(targets.size() + 1, ids.size());
    }

    // Runs the operation over items on a worker thread, as the project tree does, and waits for it.
    bool Run(int operation, const std::vector<int>& items, std::string& report)
    {
        CPluginOperationHelperV3 host;
        host.plugin = &plugin;
        host.operationIndex = operation;
        host.database = &database;
        host.itemIds = items;
        host.atlasId = ids[0];
        host.callbacks.showMessage = [this](const std::string& text) { messages.push_back(text); };
        host.callbacks.showResult = [this](const CMesh*, const CLandmarkData*, bool) { ++shown; };
        CPluginOperationRequest request;
        request.operation = *plugin.GetOperation(static_cast<std::size_t>(operation));
        request.jobs = MakePluginJobs(database, request.operation.type, items);
        bool succeeded = false;
        std::thread worker([&] { succeeded = RunPluginOperation(host, request, report); });
        worker.join();
        return succeeded;
    }

    CLandmarkData ReadLandmarks(int id)
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> item(CMeshBlend::CMeshDatabase::Create(id, &database));
        CLandmarkData data;
        bool newer = false;
        EXPECT_TRUE(item->ReadLandmarks(data, newer));
        return data;
    }

    std::vector<unsigned char> ProjectBytes()
    {
        database.UpdateFile();
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::vector<std::string> FilesStartingWith(const std::string& prefix)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.File("transfer")))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Summary() const
    {
        std::string all;
        for (const std::string& text : messages)
            all += text + "\n";
        return all;
    }

    StreamTest::TempFolder folder;
    std::string path = folder.File("transfer.tess");
    CPluginLibrary plugin;
    CModelDatabase database;
    std::vector<int> ids;
    std::vector<std::string> messages;
    int shown = 0;
};

TEST_F(TransferThroughHostTest, LandmarkTransferWritesAllFortyLandmarksIntoTheTarget)
{
    const CMesh target = Surface::Build(30, 0.37, true); // 18,000 triangles, turned tessellation
    MakeProject({"atlas.ply", Surface::Build(32, 0, false), Truth()},
                {{"target.ply", target, DeformedTruth(15)}});
    ASSERT_EQ(20480, Surface::Build(32, 0, false).GetTriangleCount());

    std::string report;
    ASSERT_TRUE(Run(kTransfer, ids, report)) << report << Summary();
    EXPECT_NE(std::string::npos, Summary().find("1 of 1 targets done")) << Summary();

    const CLandmarkData stored = ReadLandmarks(ids[1]);
    ASSERT_EQ(40, stored.GetNumberOfPoints());
    const float diagonal = Surface::BoxDiagonal(target);
    const float edge = AverageEdgeLength(target);
    const std::vector<Point> truth = DeformedTruth(40);
    for (int k = 0; k < 15; ++k)
        EXPECT_LT((stored.GetPoint(k).position - truth[k]).Length(), 1e-5f * diagonal) << k;
    for (int k = 15; k < 40; ++k)
    {
        const Point& p = stored.GetPoint(k).position;
        EXPECT_LT(Surface::DistanceToSurface(target, p), 1e-5f * diagonal) << k;
        EXPECT_LT((p - truth[k]).Length(), 2 * edge) << k;
    }
    const CLandmarkData atlas = ReadLandmarks(ids[0]);
    ASSERT_EQ(40, atlas.GetNumberOfPoints());
    EXPECT_EQ(Truth()[20], atlas.GetPoint(20).position) << "the atlas is never written";
}

TEST_F(TransferThroughHostTest, SameStructureTransferPlacesEveryLandmarkAndRefusesOtherTessellations)
{
    const CMesh twin = Surface::Build(32, 0, true);
    MakeProject({"atlas.ply", Surface::Build(32, 0, false), Truth()},
                {{"twin.ply", twin, {}}, {"other.ply", Surface::Build(30, 0.37, true), DeformedTruth(15)}});
    const CLandmarkData otherBefore = ReadLandmarks(ids[2]);

    std::string report;
    ASSERT_TRUE(Run(kTransferSameStructure, ids, report)) << report << Summary();
    EXPECT_NE(std::string::npos, Summary().find("1 of 2 targets done")) << Summary();
    EXPECT_NE(
        std::string::npos,
        Summary().find("Refused \"other.ply\": its point and triangle counts differ from the template's"))
        << Summary();

    const CLandmarkData stored = ReadLandmarks(ids[1]);
    ASSERT_EQ(40, stored.GetNumberOfPoints());
    const float diagonal = Surface::BoxDiagonal(twin);
    const std::vector<Point> truth = DeformedTruth(40);
    for (int k = 0; k < 40; ++k)
        EXPECT_LT((stored.GetPoint(k).position - truth[k]).Length(), 1e-3f * diagonal) << k;
    EXPECT_EQ(otherBefore.GetNumberOfPoints(), ReadLandmarks(ids[2]).GetNumberOfPoints())
        << "a refused target keeps its landmarks";
}

TEST_F(TransferThroughHostTest, ProjectionSplineAndComparisonReachTheProjectAndThePluginsFolder)
{
    const std::vector<Point> truth = Surface::Landmarks(12, 3);
    std::vector<Point> deformed;
    for (const Point& p : truth)
        deformed.push_back(Surface::Deform(p));
    MakeProject({"atlas.ply", Surface::Build(8, 0, false), truth},
                {{"first.ply", Surface::Build(8, 0.2, true), deformed},
                 {"second.ply", Surface::Build(9, 0.4, true), deformed},
                 {"copy.ply", Surface::Build(8, 0, false), truth}});
    std::string report;

    // 6: one "Template_<target>" model per target in the result group.
    ASSERT_TRUE(Run(kProjectTemplate, {ids[0], ids[1], ids[2]}, report)) << report << Summary();
    const int group = database.FindItem(CPluginOperationHelperImplementation::kResultGroupName, 0, false);
    ASSERT_NE(0, group);
    for (const char* name : {"Template_first.ply", "Template_second.ply"})
    {
        const int model = database.FindItem(name, group, true);
        ASSERT_NE(0, model) << name << "\n" << Summary();
        EXPECT_EQ(CModelDatabase::kTypeModel, database.GetItem(model).GetType());
    }

    // 7: a file per target, the project untouched.
    const auto before = ProjectBytes();
    ASSERT_TRUE(Run(kSpline, {ids[0], ids[1], ids[2]}, report)) << report << Summary();
    EXPECT_EQ((std::vector<std::string>{"TPS_first.ply.ply", "TPS_second.ply.ply"}),
              FilesStartingWith("TPS_"));
    EXPECT_EQ(before, ProjectBytes());

    // 8 on identical meshes: the two aligned meshes coincide, and pane C is filled.
    shown = 0;
    ASSERT_TRUE(Run(kCompare, {ids[0], ids[3]}, report)) << report << Summary();
    const auto written = FilesStartingWith("zBothMeshes_");
    ASSERT_EQ(1u, written.size());
    CLandmarkRecordSet comparison;
    std::string error;
    ASSERT_TRUE(comparison.LoadFile(folder.File("transfer/" + written[0]), error)) << error;
    ASSERT_EQ(2u, comparison.meshes.size());
    const auto& a = comparison.meshes[0].vertices;
    const auto& b = comparison.meshes[1].vertices;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_LT(std::fabs(a[i].x - b[i].x) + std::fabs(a[i].y - b[i].y) + std::fabs(a[i].z - b[i].z),
                  1e-4f);
    EXPECT_EQ(1, shown);
}

TEST_F(TransferThroughHostTest, WithOnlyTheTemplateSelectedEachOperationShowsWhatItWasPassed)
{
    MakeProject({"atlas.ply", Surface::Build(8, 0, false), Surface::Landmarks(12, 3)}, {});
    const auto before = ProjectBytes();
    for (const int operation : {kProjectTemplate, kSpline, kTransfer, kTransferSameStructure})
    {
        SCOPED_TRACE(operation);
        messages.clear();
        std::string report;
        EXPECT_TRUE(Run(operation, {ids[0]}, report)) << report << Summary();
        EXPECT_EQ("", report);
        EXPECT_EQ(std::vector<std::string>{"Plugin Result:\r\nNumber of landmark sets passed: 1\r\n"
                                           "Number of meshes passed: 1\r\n"},
                  messages);
    }
    EXPECT_TRUE(FilesStartingWith("TPS_").empty());
    EXPECT_EQ(before, ProjectBytes());
}

} // namespace
