// The transfer operations end to end: the built TessorelTransfer module, copied into a temporary Plugins
// folder and loaded by CPluginLibrary, run by RunPluginOperation on a worker thread with a
// CPluginOperationHelperV3 over a real project in a temporary folder; results are read back from the
// project and the plug-in's folder.

#include "TransferTestBunny.h"
#include "TransferTestProject.h"
#include "TransferTestSurface.h"

#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/CPluginOperationHelperV3.h"
#include "pluginhost/RunPluginOperation.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "toolbox/StreamTestSupport.h"
#include "transfer/AverageEdgeLength.h"
#include "blobs/CLandmarkRecordSet.h"
#include "landmarks/PairLandmarkSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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
        host.callbacks.showResult = [this](const CMesh*, const CLandmarkData*, bool, const std::string&)
        { ++shown; };
        host.callbacks.askYesNo = [this](const std::string& text)
        {
            asked.push_back(text);
            return answerYes;
        };
        CPluginOperationRequest request;
        request.operation = *plugin.GetOperation(static_cast<std::size_t>(operation));
        request.jobs = MakePluginJobs(database, request.operation.type, items);
        bool succeeded = false;
        std::thread worker([&] { succeeded = RunPluginOperation(host, request, report); });
        worker.join();
        boxesDuringRun = messages.size();
        // The words of the one box the project tree shows at the end.
        if (const std::string words = host.GetClosingWords(); !words.empty())
            messages.push_back(words);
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
    std::size_t boxesDuringRun = 0;
    std::vector<std::string> asked;
    bool answerYes = false;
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

// A target that already holds every landmark (placed by the deforming transfer, then transferred exactly
// by triangle): the operation's summary and what the write-back did come in
// one closing box after the question, and a No leaves the target's landmarks and says nothing reached it.
TEST_F(TransferThroughHostTest, KeptLandmarksAreToldAsNothingTransferredInOneClosingBox)
{
    const CMesh twin = Surface::Build(32, 0, true);
    MakeProject({"atlas.ply", Surface::Build(32, 0, false), Truth()}, {{"twin.ply", twin, {}}});
    std::string report;
    ASSERT_TRUE(Run(kTransfer, ids, report)) << report << Summary();
    EXPECT_EQ(0u, boxesDuringRun) << "no box while the operation runs";
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("1 of 1 targets done")) << messages[0];
    EXPECT_NE(std::string::npos,
              messages[0].find("Written back into the project:\r\n\"twin.ply\": 40 landmark "
                               "points added."))
        << messages[0];

    for (const bool yes : {false, true})
    {
        SCOPED_TRACE(yes);
        const CLandmarkData before = ReadLandmarks(ids[1]);
        messages.clear();
        asked.clear();
        answerYes = yes;
        ASSERT_TRUE(Run(kTransferSameStructure, ids, report)) << report << Summary();
        ASSERT_EQ(1u, asked.size()) << "the exact transfer places them a little elsewhere";
        EXPECT_EQ(0u, boxesDuringRun);
        ASSERT_EQ(1u, messages.size());
        const std::string& words = messages[0];
        EXPECT_NE(std::string::npos, words.find("1 of 1 targets done")) << words;
        EXPECT_EQ(std::string::npos, words.find("nothing is transferred")) << "no contradiction: " << words;
        EXPECT_EQ(yes,
                  words.find("Nothing was transferred to \"twin.ply\": it keeps its own places of the") ==
                      std::string::npos)
            << words;
        EXPECT_EQ(yes, words.find("moved to the transferred places.") != std::string::npos) << words;
        const std::string box = DescribePluginRunEnd(true, false, "", report, words);
        EXPECT_EQ(0u, box.find(words));
        EXPECT_TRUE(box.ends_with("\r\n\r\nFinished plugin operation."))
            << "one box, ending as every run ends";
        const CLandmarkData after = ReadLandmarks(ids[1]);
        ASSERT_EQ(40, after.GetNumberOfPoints());
        EXPECT_EQ(!yes, before.GetPoint(20).position == after.GetPoint(20).position);
    }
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

// Two scans of one shape, the target added to the project before the atlas and selected first: the
// template is the atlas the dialog showed, the result has its topology, is named after the target and lies
// on the target.
TEST_F(TransferThroughHostTest, ProjectionOfARealScanKeepsTheAtlasAsTemplate)
{
    namespace Bunny = TransferTestBunny;
    const CMesh bunny = Bunny::Load();
    ASSERT_EQ(1839, bunny.GetVertexCount());
    const CMesh target = Bunny::Moved(Bunny::Resplit(bunny));
    ASSERT_NE(bunny.GetVertexCount(), target.GetVertexCount());
    std::vector<Point> landmarks, moved;
    for (const int v : Bunny::LandmarkVertices(bunny))
    {
        landmarks.push_back(bunny.GetVertex(v));
        moved.push_back(Bunny::Move(bunny.GetVertex(v)));
    }
    CLandmarkData atlasData = TransferTestProject::SinglePoints({"bunny.ply", bunny, landmarks});
    TransferTestProject::PairOneToOne(atlasData, "moved.ply", landmarks.size());
    CLandmarkData targetData = TransferTestProject::SinglePoints({"moved.ply", target, moved});
    TransferTestProject::PairOneToOne(targetData, "bunny.ply", moved.size());
    const int targetId = TransferTestProject::AddModel(database, target, targetData);
    const int atlasId = TransferTestProject::AddModel(database, bunny, atlasData);
    ASSERT_LT(targetId, atlasId);
    ids = {atlasId, targetId};

    std::string report;
    ASSERT_TRUE(Run(kProjectTemplate, {targetId, atlasId}, report)) << report << Summary();
    const int group = database.FindItem(CPluginOperationHelperImplementation::kResultGroupName, 0, false);
    const int model = database.FindItem("Template_moved.ply", group, true);
    ASSERT_NE(0, model) << Summary();
    std::unique_ptr<CMeshBlend::CMeshDatabase> item(CMeshBlend::CMeshDatabase::Create(model, &database));
    CMesh result;
    ASSERT_TRUE(item->LoadMesh(result));
    ASSERT_EQ(bunny.GetVertexCount(), result.GetVertexCount()) << "the template's topology";
    EXPECT_EQ(bunny.GetTriangleCount(), result.GetTriangleCount());
    const float diagonal = Surface::BoxDiagonal(target);
    float worst = 0;
    for (int i = 0; i < result.GetVertexCount(); ++i)
        worst = std::max(worst, (result.GetVertex(i) - Bunny::Move(bunny.GetVertex(i))).Length());
    EXPECT_LT(worst / diagonal, 0.01f);
    std::printf("projection of the scan onto its moved, resplit copy: worst vertex %.5f of the diagonal\n",
                worst / diagonal);
}

// Landmark transfer between two scans of one shape: the target keeps its own points, its group and its
// pairing with the atlas; the atlas landmarks it lacked join it, paired with the atlas, on its surface at
// their moved places; and an operation that reads the pairing afterwards still runs.
TEST_F(TransferThroughHostTest, LandmarkTransferOnARealScanKeepsWhatTheTargetHad)
{
    namespace Bunny = TransferTestBunny;
    const CMesh bunny = Bunny::Load();
    const CMesh target = Bunny::Moved(Bunny::Resplit(bunny));
    const std::vector<int> vertices = Bunny::LandmarkVertices(bunny);
    ASSERT_GE(vertices.size(), 12u);
    constexpr std::size_t kShared = 6;
    std::vector<Point> landmarks, moved;
    for (const int v : vertices)
        landmarks.push_back(bunny.GetVertex(v));
    for (std::size_t k = 0; k < kShared; ++k)
        moved.push_back(Bunny::Move(landmarks[k]));
    CLandmarkData atlasData = TransferTestProject::SinglePoints({"bunny.ply", bunny, landmarks});
    TransferTestProject::PairOneToOne(atlasData, "moved.ply", kShared);
    // The target: its shared points, paired, then a point of its own in a group of its own.
    CLandmarkData targetData = TransferTestProject::SinglePoints({"moved.ply", target, moved});
    TransferTestProject::PairOneToOne(targetData, "bunny.ply", kShared);
    CLandmarkPoint own;
    own.position = target.GetVertex(100);
    targetData.AddSinglePoint(targetData.FindOrAddPoint(own, -1));
    const int group = targetData.AddGroup();
    targetData.AssignGroup({"s" + std::to_string(kShared + 1)}, group);
    ids = {TransferTestProject::AddModel(database, bunny, atlasData),
           TransferTestProject::AddModel(database, target, targetData)};
    ASSERT_NE(0, ids[0]);
    ASSERT_NE(0, ids[1]);
    const CLandmarkData before = ReadLandmarks(ids[1]);

    std::string report;
    ASSERT_TRUE(Run(kTransfer, ids, report)) << report << Summary();
    const CLandmarkData after = ReadLandmarks(ids[1]);
    const std::size_t added = landmarks.size() - kShared;
    ASSERT_EQ(before.GetNumberOfPoints() + static_cast<int>(added), after.GetNumberOfPoints());
    for (int k = 0; k < before.GetNumberOfPoints(); ++k)
        EXPECT_EQ(before.GetPoint(k).position, after.GetPoint(k).position) << k;
    EXPECT_EQ(before.GetGroupMembers(group), after.GetGroupMembers(group));
    const COneWayCurveCorrespondence* pairing =
        after.GetCorrespondence(after.FindCorrespondence("bunny.ply"));
    ASSERT_NE(nullptr, pairing) << "the target is still paired with the atlas";
    EXPECT_EQ(static_cast<int>(landmarks.size()), pairing->GetNumberOfSinglePointPairs());
    const CLandmarkData atlasAfter = ReadLandmarks(ids[0]);
    const COneWayCurveCorrespondence* back =
        atlasAfter.GetCorrespondence(atlasAfter.FindCorrespondence("moved.ply"));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(static_cast<int>(landmarks.size()), back->GetNumberOfSinglePointPairs());
    // Each new point stands where the atlas's landmark it pairs with moved to, on the target's surface.
    const float diagonal = Surface::BoxDiagonal(target);
    float worst = 0, worstOff = 0;
    for (int i = 0; i < pairing->GetNumberOfSinglePointPairs(); ++i)
    {
        const auto& pair = pairing->GetSinglePointPair(i);
        const Point& p = after.GetPoint(after.GetSinglePoint(pair.a).GetPointIndex()).position;
        const Point truth =
            Bunny::Move(atlasAfter.GetPoint(atlasAfter.GetSinglePoint(pair.b).GetPointIndex()).position);
        worst = std::max(worst, (p - truth).Length());
        worstOff = std::max(worstOff, Surface::DistanceToSurface(target, p));
    }
    EXPECT_LT(worst / diagonal, 0.02f);
    EXPECT_LT(worstOff / diagonal, 1e-4f);
    std::printf("landmark transfer between the scans: worst landmark %.5f of the diagonal from its place\n",
                worst / diagonal);

    // An operation that reads the pairing through the atlas runs on the target afterwards.
    messages.clear();
    ASSERT_TRUE(Run(kSpline, ids, report)) << report << Summary();
    EXPECT_NE(std::string::npos, Summary().find("1 of 1 targets done")) << Summary();
}

// Targets with five landmarks of which the first three are paired with the template (the template's
// surface bent, tessellated alike): the spline and the transfers never receive s4 and s5, and the closing
// words name them and why; s4 stands where the template's s7 lies on the target, so the transferred s7
// lands near it and is named as a second copy, or (for the same structure) on it and is paired with it,
// and then said to be paired, not to have taken no part. The write-back adds the landmarks the target
// lacked and leaves s4 and s5 where they were.
TEST_F(TransferThroughHostTest, TargetLandmarksNotPairedAreNamedWithTheTransferredOnesBesideThem)
{
    const CMesh target = Surface::Build(32, 0, true);
    std::vector<Point> own = DeformedTruth(3);
    own.push_back(DeformedTruth(40)[6]);
    own.push_back(target.GetVertex(4321));
    CLandmarkData atlasData = TransferTestProject::SinglePoints({"atlas.ply", CMesh(), Truth()});
    ids = {0};
    for (const char* name : {"tgta", "tgtb"})
    {
        TransferTestProject::PairOneToOne(atlasData, name, 3);
        CLandmarkData targetData = TransferTestProject::SinglePoints({name, CMesh(), own});
        TransferTestProject::PairOneToOne(targetData, "atlas.ply", 3);
        ids.push_back(TransferTestProject::AddModel(database, target, targetData));
    }
    ids[0] = TransferTestProject::AddModel(database, Surface::Build(32, 0, false), atlasData);
    ASSERT_EQ(0, std::count(ids.begin(), ids.end(), 0));
    constexpr const char* kBoth = "landmarks s4 and s5 took no part (not paired with the template: pair them "
                                  "in Edit > Correspondences for the plug-in to receive them)";
    // The transfer places s7 0.66 edge lengths from s4, a second copy; the transfer for the same structure
    // places it on s4's vertex, so the write-back pairs s4 with it in place of a copy.
    const struct
    {
        int operation;
        int target;
        const char* name;
        const char* unpaired;
        const char* written;
        int points;
    } runs[] = {
        {kSpline, 1, "tgta", kBoth, "", 5},
        {kTransfer, 1, "tgta",
         "landmark s5 took no part (not paired with the template: pair it in Edit > Correspondences for the "
         "plug-in to receive it); landmark s4 took no part (not paired with the template); the template's s7 "
         "was placed ",
         ": 37 landmark points added.", 42},
        {kTransferSameStructure, 2, "tgtb",
         "landmark s5 took no part (not paired with the template: pair it in Edit > Correspondences for the "
         "plug-in to receive it).",
         ": 36 landmark points added and 1 of its own unpaired landmark paired with the template's in "
         "place of a new copy (s4 with the template's s7).",
         41}};
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.operation);
        messages.clear();
        std::string report;
        ASSERT_TRUE(Run(run.operation, {ids[0], ids[static_cast<std::size_t>(run.target)]}, report))
            << report << Summary();
        const std::string words = messages.back();
        EXPECT_NE(std::string::npos, words.find("Landmarks the plug-in did not receive:\r\n\"" +
                                                std::string(run.name) + "\": " + run.unpaired))
            << words;
        const std::size_t twice = words.find("; the template's s7 was placed ");
        EXPECT_EQ(run.operation == kTransfer, twice != std::string::npos) << words;
        if (run.operation == kSpline)
            continue;
        if (run.operation == kTransfer)
        {
            EXPECT_NE(
                std::string::npos,
                words.find(" edge lengths from the target's own s4, which is not paired: if they mark one "
                           "feature, delete the transferred point (it is paired with the template's s7) and "
                           "then pair s4 with the template's s7 in Edit > Correspondences.",
                           twice))
                << words;
        }
        EXPECT_EQ(std::string::npos, words.find("own s5")) << words;
        EXPECT_NE(std::string::npos, words.find("\"" + std::string(run.name) + "\"" + run.written)) << words;
        const CLandmarkData after = ReadLandmarks(ids[static_cast<std::size_t>(run.target)]);
        ASSERT_EQ(run.points, after.GetNumberOfPoints());
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(own[static_cast<std::size_t>(k)], after.GetPoint(k).position) << k;
    }
}

TEST_F(TransferThroughHostTest, WithOnlyTheTemplateSelectedEachOperationShowsWhatItWasPassed)
{
    MakeProject({"atlas.ply", Surface::Build(8, 0, false), Surface::Landmarks(12, 3)}, {});
    const auto before = ProjectBytes();
    for (const int operation : {kProjectTemplate, kSpline, kCompare, kTransfer, kTransferSameStructure})
    {
        SCOPED_TRACE(operation);
        messages.clear();
        std::string report;
        EXPECT_TRUE(Run(operation, {ids[0]}, report)) << report << Summary();
        EXPECT_EQ("", report);
        ASSERT_EQ(1u, messages.size());
        // The write-back operations' closing words end without the message's last line end.
        EXPECT_EQ(0u, messages[0].find("Plugin Result:\r\nNumber of landmark sets passed: 1\r\n"
                                       "Number of meshes passed: 1"))
            << messages[0];
    }
    EXPECT_TRUE(FilesStartingWith("TPS_").empty());
    EXPECT_EQ(before, ProjectBytes());
}

} // namespace

// The shared bunny pair (a scan and the same scan moved, every landmark paired), with the moved scan's
// first three single points unpaired on both sides and its third moved a third of an edge: the transfer
// pairs the first two with the template's in place of copies and advises on the third once - delete the
// transferred point, then pair - not also "pair it" before the transferred point is gone. Its flexible patch,
// paired too, is named as taking no part: no pairing brings a target's flexible patch to the plug-in.
TEST_F(TransferThroughHostTest, OnRealScansAnUnpairedLandmarkBesideTheTransferredOneIsAdvisedOnce)
{
    const std::string scans = TESSOREL_TEST_DATA_DIR "/average-peg/";
    CImportQuestions questions;
    ids.assign(2, 0);
    ASSERT_TRUE(database.ImportModelFile(scans + "lapin_atlas_\xC3\xA9t\xC3\xA9.ply", 0, questions, ids[0]));
    ASSERT_TRUE(database.ImportModelFile(scans + "lapin_d\xC3\xA9plac\xC3\xA9.ply", 0, questions, ids[1]));
    CLandmarkData atlas = ReadLandmarks(ids[0]);
    CLandmarkData target = ReadLandmarks(ids[1]);
    ASSERT_GE(target.GetNumberOfSinglePoints(), 3);
    auto unpair = [](CLandmarkData& data, bool ownSide)
    {
        for (int c = 0; c < data.GetNumberOfCorrespondences(); ++c)
        {
            COneWayCurveCorrespondence& pairs = *data.GetCorrespondence(c);
            for (int i = pairs.GetNumberOfSinglePointPairs() - 1; i >= 0; --i)
                if ((ownSide ? pairs.GetSinglePointPair(i).a : pairs.GetSinglePointPair(i).b) < 3)
                    pairs.RemoveSinglePointPair(i);
        }
    };
    unpair(target, true);
    unpair(atlas, false);
    CMesh mesh;
    std::string error;
    CPlyFile file;
    ASSERT_TRUE(file.Load(scans + "lapin_d\xC3\xA9plac\xC3\xA9.ply", mesh, CProgressManager(), error))
        << error;
    std::unique_ptr<CMeshBlend::CMeshDatabase> item(CMeshBlend::CMeshDatabase::Create(ids[1], &database));
    CLandmarkPoint third = target.GetPoint(target.GetSinglePoint(2).GetPointIndex());
    third.position.x += AverageEdgeLength(mesh) / 3;
    target.SetPoint(target.GetSinglePoint(2).GetPointIndex(), third, false);
    ASSERT_TRUE(item->WriteLandmarks(target));
    std::unique_ptr<CMeshBlend::CMeshDatabase> atlasItem(
        CMeshBlend::CMeshDatabase::Create(ids[0], &database));
    ASSERT_TRUE(atlasItem->WriteLandmarks(atlas));

    std::string report;
    ASSERT_TRUE(Run(kTransfer, {ids[0], ids[1]}, report)) << report << Summary();
    const std::string& words = messages.back();
    const std::string name = "\"lapin_d\xC3\xA9plac\xC3\xA9\": ";
    EXPECT_NE(std::string::npos,
              words.find("Landmarks the plug-in did not receive:\r\n" + name +
                         "landmark s3 took no part (not paired with the template); the template's s3 was "
                         "placed 0.3"))
        << words;
    EXPECT_NE(
        std::string::npos,
        words.find(" edge lengths from the target's own s3, which is not paired: if they mark one "
                   "feature, delete the transferred point (it is paired with the template's s3) and then "
                   "pair s3 with the template's s3 in Edit > Correspondences; landmark f1 took no part (the "
                   "plug-in receives a target's flexible patches neither as control points nor to compare: "
                   "its points stay as they were)."))
        << words;
    EXPECT_EQ(std::string::npos, words.find("for the plug-in to receive")) << words;
    EXPECT_NE(std::string::npos,
              words.find(name +
                         "1 landmark point added and 2 of its own unpaired landmarks paired with the "
                         "template's in place of new copies (s1 with the template's s1 and s2 with the "
                         "template's s2)."))
        << words;
}

// The atlas bunny with its single points, curve, patch and flexible patch, and its decimated copy with
// landmarks of its own (s1..s6, c1, p1, f1) that are not paired with it, through the shipped transfer: every
// primitive of the template reaches the target, the flexible patch f1 too, paired with the template's; the
// target's own f1 is named as taking no part; the right transfer casts no doubt on any place (the few
// template points over the scan's open slivers are no missing surface), and the words name no point number.
TEST_F(TransferThroughHostTest, OnTheDecimatedScanEveryTemplatePrimitiveArrivesAndNoPlaceIsInDoubt)
{
    const std::string atlasName = "lapin_atlas_\xC3\xA9t\xC3\xA9";
    const std::string targetFile =
        TESSOREL_TEST_DATA_DIR "/average-decimated/lapin_d\xC3\xA9\x63im\xC3\xA9.ply";
    CImportQuestions questions;
    ids.assign(2, 0);
    ASSERT_TRUE(database.ImportModelFile(TESSOREL_TEST_DATA_DIR "/average-peg/" + atlasName + ".ply", 0,
                                         questions, ids[0]));
    ASSERT_TRUE(database.ImportModelFile(targetFile, 0, questions, ids[1]));
    // Neither side pairs anything: the decimated scan's landmarks are its own.
    for (const int id : ids)
    {
        CLandmarkData data = ReadLandmarks(id);
        TransferTestProject::ClearPairs(data);
        std::unique_ptr<CMeshBlend::CMeshDatabase> item(CMeshBlend::CMeshDatabase::Create(id, &database));
        ASSERT_TRUE(item->WriteLandmarks(data));
    }
    const CLandmarkData atlas = ReadLandmarks(ids[0]);
    const CLandmarkData before = ReadLandmarks(ids[1]);
    ASSERT_EQ(1, atlas.GetNumberOfFlexiblePatches());
    ASSERT_EQ(1, before.GetNumberOfFlexiblePatches());

    std::string report;
    ASSERT_TRUE(Run(kTransfer, ids, report)) << report << Summary();
    const std::string& words = messages.back();

    const CLandmarkData after = ReadLandmarks(ids[1]);
    ASSERT_EQ(2, after.GetNumberOfFlexiblePatches()) << words;
    const CFlexiblePatch& placed = after.GetFlexiblePatch(1);
    const CFlexiblePatch& source = atlas.GetFlexiblePatch(0);
    EXPECT_TRUE(placed.IsComplete());
    ASSERT_EQ(source.GetColumns(), placed.GetColumns());
    ASSERT_EQ(source.GetRows(), placed.GetRows());
    for (int r = 0; r < placed.GetRows(); ++r)
        for (int c = 0; c < placed.GetColumns(); ++c)
            EXPECT_EQ(source.IsCellSet(r, c), placed.IsCellSet(r, c)) << r << ", " << c;
    const COneWayCurveCorrespondence* pairing = after.GetCorrespondence(after.FindCorrespondence(atlasName));
    ASSERT_NE(nullptr, pairing) << words;
    int flexible = -1;
    EXPECT_TRUE(pairing->FindFlexiblePatchB(1, flexible));
    EXPECT_EQ(0, flexible);
    const CLandmarkData atlasAfter = ReadLandmarks(ids[0]);
    const COneWayCurveCorrespondence* back =
        atlasAfter.GetCorrespondence(atlasAfter.FindCorrespondence("lapin_d\xC3\xA9\x63im\xC3\xA9"));
    ASSERT_NE(nullptr, back);
    EXPECT_TRUE(back->FindFlexiblePatchB(0, flexible));
    EXPECT_EQ(1, flexible);
    // Each cell stands where the decimated copy's own f1 has it (the copy keeps the atlas's shape).
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(targetFile, mesh, CProgressManager(), error)) << error;
    const float edge = AverageEdgeLength(mesh);
    const CFlexiblePatch& own = before.GetFlexiblePatch(0);
    float worst = 0;
    for (int r = 0; r < placed.GetRows(); ++r)
        for (int c = 0; c < placed.GetColumns(); ++c)
            worst = std::max(worst, (after.GetPoint(placed.GetPointIndex(r, c)).position -
                                     before.GetPoint(own.GetPointIndex(r, c)).position)
                                        .Length());
    std::printf("flexible patch transferred onto the decimated copy: worst cell %.2f edge lengths from the "
                "copy's own\n",
                worst / edge);
    EXPECT_LT(worst, 3 * edge);

    // A few template points over the copy's open slivers are no missing surface: no place is in doubt.
    EXPECT_EQ(std::string::npos, words.find("in doubt")) << words;
    EXPECT_EQ(std::string::npos, words.find("lacks part of the template's surface")) << words;
    EXPECT_EQ(std::string::npos, words.find("\"1\"")) << words;
    EXPECT_NE(std::string::npos,
              words.find("f1 took no part (the plug-in receives a target's flexible patches "
                         "neither as control points nor to compare"))
        << words;
    std::printf("%s\n", words.c_str());
}

// A pairing record that only one side holds pairs nothing (a pair counts when both specimens' records
// hold it), as the atlas bunny and its decimated copy come to a new project: the atlas with its landmark
// file, which still holds its record for the copy from the project they were paired in, and the copy
// imported without its own; or the copy with its file, whose record names the atlas, beside an atlas
// whose own record was cleared. The transfer then gives the copy every template primitive, the flexible
// patch f1 too, each paired on both sides; the right transfer casts no doubt on any place; and
// a second run adds no second copy.
TEST_F(TransferThroughHostTest, ARecordOnlyOneSideHoldsPairsNothingAndEveryPrimitiveNamedArrives)
{
    const std::string atlasName = "lapin_atlas_\xC3\xA9t\xC3\xA9";
    const std::string targetName = "lapin_d\xC3\xA9\x63im\xC3\xA9";
    struct CCase
    {
        const char* what;
        bool targetFile;  // the copy imported with its landmark file (else from a copy of the scan alone)
        bool atlasRecord; // the atlas keeps its record for the copy (else its pairs are cleared)
    };
    const CCase cases[] = {{"the atlas's record alone", false, true},
                           {"the copy's record alone", true, false}};
    int round = 0;
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string place = folder.File("case" + std::to_string(++round));
        fs::create_directory(place);
        database.Close();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("transfer", place + "/transfer.tess"));
        ASSERT_TRUE(database.Open(place + "/transfer.tess"));
        std::string target = TESSOREL_TEST_DATA_DIR "/average-decimated/" + targetName + ".ply";
        if (!c.targetFile)
        {
            fs::copy_file(target, place + "/" + targetName + ".ply");
            target = place + "/" + targetName + ".ply";
        }
        CImportQuestions questions;
        ids.assign(2, 0);
        ASSERT_TRUE(database.ImportModelFile(TESSOREL_TEST_DATA_DIR "/average-peg/" + atlasName + ".ply", 0,
                                             questions, ids[0]));
        ASSERT_TRUE(database.ImportModelFile(target, 0, questions, ids[1]));
        CLandmarkData atlas = ReadLandmarks(ids[0]);
        ASSERT_NE(-1, atlas.FindCorrespondence(targetName)) << "the atlas's file names the copy";
        if (!c.atlasRecord)
        {
            TransferTestProject::ClearPairs(atlas);
            std::unique_ptr<CMeshBlend::CMeshDatabase> item(
                CMeshBlend::CMeshDatabase::Create(ids[0], &database));
            ASSERT_TRUE(item->WriteLandmarks(atlas));
        }
        if (c.targetFile)
        {
            ASSERT_NE(-1, ReadLandmarks(ids[1]).FindCorrespondence(atlasName))
                << "the copy's file names the atlas";
        }

        answerYes = true;
        messages.clear();
        std::string report;
        ASSERT_TRUE(Run(kTransfer, ids, report)) << report << Summary();
        const std::string words = messages.back();

        // Every complete template primitive is paired with the copy's, as both records now hold it.
        CLandmarkData atlasAfter = ReadLandmarks(ids[0]);
        CLandmarkData after = ReadLandmarks(ids[1]);
        atlasAfter.SetModelName(atlasName);
        after.SetModelName(targetName);
        PairLandmarkSets(atlasAfter, after, nullptr, nullptr);
        ASSERT_NE(nullptr, atlasAfter.GetActiveCorrespondence());
        const COneWayCurveCorrespondence& pairs = *atlasAfter.GetActiveCorrespondence();
        const auto paired = [&](char kind, int index)
        {
            int b = -1, rotation = 0;
            bool flag = false;
            switch (kind)
            {
            case 's':
                return pairs.FindB(index, b);
            case 'c':
                return pairs.FindCurveB(index, b, flag);
            case 'p':
                return pairs.FindPatchB(index, b, flag, rotation);
            default:
                return pairs.FindFlexiblePatchB(index, b);
            }
        };
        for (int i = 0; i < atlas.GetNumberOfSinglePoints(); ++i)
            EXPECT_TRUE(!atlas.GetSinglePoint(i).IsComplete() || paired('s', i)) << "s" << i + 1 << words;
        ASSERT_EQ(1, atlas.GetNumberOfFlexiblePatches());
        EXPECT_TRUE(paired('c', 0) && paired('p', 0)) << words;
        EXPECT_TRUE(paired('f', 0)) << "the template's f1 arrives\n" << words;

        // A right transfer: the box casts no doubt on any place.
        EXPECT_EQ(std::string::npos, words.find("in doubt")) << words;

        // A second run finds every primitive paired and adds none.
        messages.clear();
        ASSERT_TRUE(Run(kTransfer, ids, report)) << report << Summary();
        const CLandmarkData again = ReadLandmarks(ids[1]);
        EXPECT_EQ(after.GetNumberOfSinglePoints(), again.GetNumberOfSinglePoints()) << messages.back();
        EXPECT_EQ(after.GetNumberOfFlexiblePatches(), again.GetNumberOfFlexiblePatches()) << messages.back();
        EXPECT_EQ(after.GetNumberOfPoints(), again.GetNumberOfPoints()) << messages.back();
    }
}
