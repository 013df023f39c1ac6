// The blobs of every edge of a three-leaf tree of sphere specimens, computed through the tree alignment
// into a tree folder and into a project: names, step counts, texts, refusals that delete nothing, a stop
// after the first edge; and a specimen compared along the computed tree.

#include "AtlasScene.h"
#include "common/StoreSpecimen.h"

#include "trees/CEdgeBlobOptions.h"
#include "trees/CEvolutionaryTree.h"
#include "trees/CTreeDrawRequest.h"
#include "trees/CTreeLoadingInterface.h"
#include "trees/CTreeEditor.h"
#include "trees/DescribeUnequalScans.h"
#include "trees/DescribeUnmatchedTriangles.h"
#include "trees/EdgeBlobsComputed.h"
#include "trees/TreesUsingSpecimens.h"
#include "trees/MeasureModelAlongTree.h"
#include "trees/RecordingPainter.h"

#include "project/CBlobInterface.h"
#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CMeshName.h"
#include "project/CModelDatabase.h"
#include "project/CTreeInDatabase.h"
#include "project/CTreeOnDisk.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

using CMeshBlend::CTreeInterface;
using Point = Toolbox::CPoint<float>;

namespace
{

// Root -> X (1) -> {A = atlas.ply (1), B = s1.ply (1)}, Root -> C = s2.ply (2); ids 0 Root, 1 X, 2 A, 3 B, 4
// C.
std::string TreeText(const std::string& modelOfC)
{
    return "Version 1\r\n\"Root\" \"none.ply\" 2\r\n1.000000 \"X\"\r\n2.000000 \"C\"\r\n"
           "\"X\" \"none.ply\" 2\r\n1.000000 \"A\"\r\n1.000000 \"B\"\r\n"
           "\"A\" \"atlas.ply\" 0\r\n\"B\" \"s1.ply\" 0\r\n\"C\" \"" +
           modelOfC + "\" 0\r\n\"end\"\r\n";
}

AtlasScene::Motion Turn(float angle, float shift)
{
    return [=](const Point& p)
    {
        const float c = std::cos(angle), s = std::sin(angle);
        return Point(c * p.x - s * p.y + shift, s * p.x + c * p.y, p.z);
    };
}

// Progress and texts as a dialog would see them; stopAt answers false from that edge on.
struct CProgressLog
{
    std::vector<std::string> texts;
    std::vector<std::pair<int, int>> steps;
    int stopAt = -1;
    CProgressManager Manager()
    {
        CProgressManager manager;
        manager.SetMessageCallback(
            [](const char* text, void* self)
            {
                static_cast<CProgressLog*>(self)->texts.push_back(text);
                return true;
            },
            this);
        manager.SetProgressCallback(
            [](int step, int total, void* self)
            {
                auto& me = *static_cast<CProgressLog*>(self);
                me.steps.emplace_back(step, total);
                return me.stopAt < 0 || step < me.stopAt;
            },
            this);
        return manager;
    }
};

class ComputeEdgeBlobsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string path = folder.File("p.tess");
        ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
        ASSERT_TRUE(database.Open(path));
        ASSERT_TRUE(database.AddTree("t.tree", 0, 64, treeItem));
        std::filesystem::create_directories(folder.File("tree"));
        std::vector<CMeshBlend::CMeshData> specimens(4);
        // Three different shapes: the sphere, stretched along x and turned, flattened along z and moved.
        const AtlasScene::Motion turned = Turn(0.4f, 1), moved = Turn(-0.7f, -2);
        const std::vector<AtlasScene::Motion> motions = {
            Turn(0, 0), [=](const Point& p) { return turned(Point(1.6f * p.x, p.y, p.z)); },
            [=](const Point& p) { return moved(Point(p.x, p.y, 0.6f * p.z)); }, Turn(0.2f, 1)};
        // s3.ply is a scan with one vertex more than the others.
        const std::vector<std::string> names = {"atlas.ply", "s1.ply", "s2.ply", "s3.ply"};
        for (std::size_t k = 0; k < 4; ++k)
            AtlasScene::MakeSphereSpecimen(specimens[k], names[k], motions[k]);
        CMesh& extra = specimens[3].GetMesh();
        extra.AddVertex();
        extra.GetVertex(extra.GetVertexCount() - 1) = Point(0, 0, 0);
        for (std::size_t k = 1; k < 4; ++k)
            AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
        for (std::size_t k = 0; k < 4; ++k)
        {
            Store(specimens[k], names[k]);
            std::unique_ptr<CMeshBlend::CMeshName> file(
                CMeshBlend::CMeshName::Create(folder.File("tree/"), names[k]));
            ASSERT_TRUE(file->SaveMesh(specimens[k].GetMesh()));
            ASSERT_TRUE(file->WriteLandmarks(specimens[k].GetLandmarks()));
        }
    }

    void Store(CMeshBlend::CMeshData& specimen, const std::string& name)
    {
        StoreSpecimen(database, name, specimen.GetMesh(), specimen.GetLandmarks());
    }

    std::vector<std::pair<std::string, std::unique_ptr<CTreeInterface>>> BackEnds()
    {
        std::vector<std::pair<std::string, std::unique_ptr<CTreeInterface>>> list;
        list.emplace_back("on disk", CMeshBlend::CTreeOnDisk::Create(folder.File("tree/"), "t.tree"));
        list.emplace_back("in the project", CMeshBlend::CTreeInDatabase::Create(treeItem, &database));
        return list;
    }

    // The tree of text, stored and read back through storage.
    CEvolutionaryTree Load(CTreeInterface& storage, const std::string& text)
    {
        Toolbox::CMemoryFile file;
        file.Assign(text.data(), text.size());
        EXPECT_TRUE(storage.WriteStructure(file));
        Toolbox::CMemoryFile stored;
        EXPECT_TRUE(storage.ReadStructure(stored));
        stored.Seek(0, Toolbox::CGenericFile::kSeekSet);
        CEvolutionaryTree tree;
        EXPECT_TRUE(tree.ReadFile(stored));
        tree.SetStorage(&storage);
        return tree;
    }

    static int Steps(CTreeInterface& storage, const std::string& name)
    {
        if (!storage.HasBlob(name))
            return -1;
        auto blob = storage.GetBlob(name);
        return blob->Open() ? blob->GetStepCount() : -1;
    }

    // An old "From0To1.blob" of 7 steps with a mesh at step 0, as an earlier computation left it.
    static void WriteOldBlob(CTreeInterface& storage)
    {
        auto old = storage.GetBlob("From0To1.blob");
        CMeshBlend::CBlobInterface::MissingList missing;
        ASSERT_TRUE(old->Create(7, 1, missing, true));
        CMesh mesh;
        mesh.Allocate(3, 1);
        for (int c = 0; c < 3; ++c)
        {
            mesh.GetVertex(c) = Point(float(c), float(c % 2), 0);
            mesh.GetTriangle(0).SetCorner(c, &mesh.GetKnot(c));
        }
        ASSERT_TRUE(old->WriteMesh(0, 0, mesh, 1.0f));
        old->Close();
    }

    // The old blob is still there and readable, and nothing else of a run is left.
    static void ExpectOldBlobOnly(CTreeInterface& storage, const std::string& what)
    {
        EXPECT_EQ(7, Steps(storage, "From0To1.blob")) << what;
        auto old = storage.GetBlob("From0To1.blob");
        CMesh mesh;
        float weight = 0;
        EXPECT_TRUE(old->Open() && old->ReadMesh(0, 0, mesh, weight) && mesh.GetVertexCount() == 3) << what;
        for (const char* name : {"From0To4.blob", "From1To2.blob", "FullTree.blob"})
            EXPECT_FALSE(storage.HasBlob(name)) << what << ": " << name;
        for (const char* name : {"From0To1.blob", "From0To4.blob", "FullTree.blob"})
            EXPECT_FALSE(storage.HasBlob(std::string(CTreeInterface::kStagedPrefix) + name))
                << what << ": " << name;
    }

    StreamTest::TempFolder folder;
    CModelDatabase database;
    int treeItem = 0;
};

} // namespace

TEST(EdgeStepsTest, StepsPerUnitOfBranchLengthAtLeastTwo)
{
    EXPECT_EQ(3, CEvolutionaryTree::GetEdgeSteps(10, 0.26f));
    EXPECT_EQ(2, CEvolutionaryTree::GetEdgeSteps(10, 0.04f));
    EXPECT_EQ(2, CEvolutionaryTree::GetEdgeSteps(10, 0));
    EXPECT_EQ(2, CEvolutionaryTree::GetEdgeSteps(0, 5));
}

TEST_F(ComputeEdgeBlobsTest, EveryEdgeGetsItsBlobInAFolderAndInAProject)
{
    for (auto& [where, storage] : BackEnds())
    {
        CEvolutionaryTree tree = Load(*storage, TreeText("s2.ply"));
        CProgressLog overall, detail;
        CEdgeBlobOptions options;
        options.stepsPerUnit = 3;
        options.overall = overall.Manager();
        options.detail = detail.Manager();
        std::string error = "old";
        ASSERT_TRUE(tree.ComputeEdgeBlobs(options, error)) << where << ": " << error;
        EXPECT_EQ("", error);
        EXPECT_EQ(3, Steps(*storage, "From0To1.blob")) << where;
        EXPECT_EQ(6, Steps(*storage, "From0To4.blob")) << where;
        EXPECT_EQ(3, Steps(*storage, "From1To2.blob")) << where;
        EXPECT_EQ(3, Steps(*storage, "From1To3.blob")) << where;
        EXPECT_EQ(5, Steps(*storage, "FullTree.blob")) << where;
        EXPECT_EQ((std::vector<std::string>{"Computing blobs for each tree edge...", "Ready."}),
                  overall.texts);
        EXPECT_EQ("Finished.", detail.texts.back());
        EXPECT_EQ((std::pair<int, int>{5, 5}), overall.steps.back());

        // The leaf A ends its edge in its own shape (6 landmarks of the sphere specimens).
        auto blob = storage->GetBlob("From1To2.blob");
        ASSERT_TRUE(blob->Open());
        CSimplePointSet points;
        std::array<float, 3> centre{};
        float scale = 0;
        std::array<int, 4> integers{};
        ASSERT_TRUE(blob->ReadInfo(2, points, centre, scale, integers)) << where;
        EXPECT_EQ(6, points.GetCount());
    }
}

// A run interrupted earlier (the program ended mid-way) left staged blobs, one of them for an edge the
// tree no longer has under that name: the next run commits only its own blobs and removes the rest.
TEST_F(ComputeEdgeBlobsTest, StagedBlobsOfAnInterruptedRunAreRemovedNotCommitted)
{
    for (auto& [where, storage] : BackEnds())
    {
        SCOPED_TRACE(where);
        CEvolutionaryTree tree = Load(*storage, TreeText("s2.ply"));
        const std::string stale = std::string(CTreeInterface::kStagedPrefix) + "From4To9.blob";
        {
            auto blob = storage->GetBlob(stale);
            CMeshBlend::CBlobInterface::MissingList missing;
            ASSERT_TRUE(blob->Create(2, 1, missing, true));
            blob->Close();
        }
        ASSERT_TRUE(storage->HasBlob(stale));
        CEdgeBlobOptions options;
        std::string error;
        ASSERT_TRUE(tree.ComputeEdgeBlobs(options, error)) << error;
        EXPECT_TRUE(storage->HasBlob("From0To4.blob"));
        EXPECT_FALSE(storage->HasBlob("From4To9.blob")) << "never committed under a real name";
        EXPECT_FALSE(storage->HasBlob(stale)) << "removed";
    }
}

TEST_F(ComputeEdgeBlobsTest, RefusalsDeleteNothing)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool storage;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"a leaf whose mesh is not stored", TreeText("s9.ply"), true,
         "The mesh \"s9.ply\" of the leaf \"C\" is not stored."},
        {"leaves at the root's time",
         "Version 1\r\n\"Root\" \"none.ply\" 2\r\n0.000000 \"A\"\r\n0.000000 \"B\"\r\n"
         "\"A\" \"atlas.ply\" 0\r\n\"B\" \"s1.ply\" 0\r\n\"end\"\r\n",
         true, "The tree gives no blend weights"},
        {"no storage", TreeText("s2.ply"), false, "The tree is not stored"},
        // Weights of all zeros would shrink such a leaf's edge to the origin.
        {"a leaf without a model", TreeText("none.ply"), true,
         "The leaf \"C\" has no model, so the tree gives it no shape. Choose a model for the leaf \"C\" or "
         "delete it."},
        // Its edge would end in a shape with every vertex at the origin.
        {"an inner node with a model of its own and a leaf without one",
         "Version 1\r\n\"Root\" \"none.ply\" 2\r\n1.000000 \"X\"\r\n2.000000 \"C\"\r\n"
         "\"X\" \"s3.ply\" 2\r\n1.000000 \"A\"\r\n1.000000 \"B\"\r\n"
         "\"A\" \"atlas.ply\" 0\r\n\"B\" \"s1.ply\" 0\r\n\"C\" \"none.ply\" 0\r\n\"end\"\r\n",
         true,
         "The node \"X\" has children and the model \"s3.ply\": the shape of a node with children is blended "
         "from its leaves, so it would not be its model. Give the model to a leaf (Add Child under \"X\" and "
         "choose it there) or choose \"none.ply\" as the model of \"X\".\nThe leaf \"C\" has no model, so "
         "the tree gives it no shape. Choose a model for the leaf \"C\" or delete it."},
    };
    for (auto& [where, storage] : BackEnds())
        for (const Case& c : cases)
        {
            auto old = storage->GetBlob("From0To1.blob");
            CMeshBlend::CBlobInterface::MissingList missing;
            ASSERT_TRUE(old->Create(7, 1, missing, true));
            old->Close();
            CEvolutionaryTree tree = Load(*storage, c.text);
            if (!c.storage)
                tree.SetStorage(nullptr);
            std::string error;
            CEdgeBlobOptions options;
            CProgressLog detail;
            options.detail = detail.Manager();
            EXPECT_FALSE(tree.ComputeEdgeBlobs(options, error)) << where << ", " << c.what;
            EXPECT_EQ(0u, error.find(c.error)) << where << ", " << c.what << ": " << error;
            // What was written, on the error and as the detail line's last word.
            EXPECT_TRUE(error.ends_with(" No blob was written; the tree's blobs were left as they were."))
                << error;
            EXPECT_EQ(std::vector<std::string>{"No blob was written."}, detail.texts)
                << where << ", " << c.what;
            EXPECT_EQ(7, Steps(*storage, "From0To1.blob")) << where << ", " << c.what;
            EXPECT_FALSE(storage->HasBlob("FullTree.blob")) << where << ", " << c.what;
        }
}

TEST_F(ComputeEdgeBlobsTest, StopEndsTheRunAfterTheCurrentEdgeAndKeepsTheOldBlobs)
{
    auto storage = CMeshBlend::CTreeOnDisk::Create(folder.File("tree/"), "t.tree");
    WriteOldBlob(*storage);
    CEvolutionaryTree tree = Load(*storage, TreeText("s2.ply"));
    CProgressLog overall;
    overall.stopAt = 0;
    CEdgeBlobOptions options;
    options.overall = overall.Manager();
    std::string error;
    CProgressLog detail;
    options.detail = detail.Manager();
    EXPECT_FALSE(tree.ComputeEdgeBlobs(options, error));
    // The edge under way when the stop came was finished; the message says how far the run came.
    EXPECT_EQ("The computation of the tree's blobs was stopped. Edges computed: 1 of 4; not computed: 3. "
              "The tree's blobs were left as they were.",
              error);
    ExpectOldBlobOnly(*storage, "a stop");
    EXPECT_EQ("Ready.", overall.texts.back());
    EXPECT_EQ("Edges computed: 1 of 4; not computed: 3.", detail.texts.back());
}

TEST_F(ComputeEdgeBlobsTest, AFailedComputationKeepsTheOldBlobsReadable)
{
    // A leaf mesh file that is no mesh: the loaders cannot go on.
    std::ofstream(folder.File("tree/broken.ply"), std::ios::binary) << "ply\n";
    struct Case
    {
        const char* what;
        std::string text;
        bool warp;
        bool onDiskOnly;
        const char* message; // the beginning of the loader's first message
    };
    const std::vector<Case> cases = {
        {"warping without a root mesh", TreeText("s2.ply"), true, true, "Could not open file: RootMesh.ply"},
        {"a leaf mesh that does not load", TreeText("broken.ply"), false, true, "Could not open file: "},
    };
    for (auto& [where, storage] : BackEnds())
        for (const Case& c : cases)
        {
            if (c.onDiskOnly && where != "on disk")
                continue;
            SCOPED_TRACE(std::string(where) + ", " + c.what);
            WriteOldBlob(*storage);
            CEvolutionaryTree tree = Load(*storage, c.text);
            std::vector<std::string> messages;
            CEdgeBlobOptions options;
            options.warp = c.warp;
            options.alignment.report = [&](const std::string& text) { messages.push_back(text); };
            CProgressLog detail;
            options.detail = detail.Manager();
            std::string error;
            EXPECT_FALSE(tree.ComputeEdgeBlobs(options, error));
            EXPECT_EQ(0u, error.find("The blob of the edge from \"Root\" to \"X\" could not be computed. "
                                     "Edges computed: 0 of 4; not computed: 4. "
                                     "The tree's blobs were left as they were."))
                << error;
            // Never "Finished." after a failure.
            EXPECT_EQ("Edges computed: 0 of 4; not computed: 4.", detail.texts.back());
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(0u, messages[0].find(c.message)) << messages[0];
            ExpectOldBlobOnly(*storage, c.what);
        }
}

TEST_F(ComputeEdgeBlobsTest, ALeafScanOfAnotherVertexCountIsRefusedBeforeAnythingIsWritten)
{
    // C's scan (s3.ply) has one vertex more than the others: averaged vertex by vertex, every shape would
    // fall back to the atlas surface. Nothing is written, and the words name the leaf and both counts.
    const auto vertices = [&](const char* name)
    {
        CMesh mesh;
        std::unique_ptr<CMeshBlend::CMeshName> file(
            CMeshBlend::CMeshName::Create(folder.File("tree/"), name));
        return file->LoadMesh(mesh) ? mesh.GetVertexCount() : -1;
    };
    const int common = vertices("atlas.ply"), odd = vertices("s3.ply");
    ASSERT_EQ(common + 1, odd);
    for (auto& [where, storage] : BackEnds())
    {
        SCOPED_TRACE(where);
        WriteOldBlob(*storage);
        CEvolutionaryTree tree = Load(*storage, TreeText("s3.ply"));
        std::string error;
        CEdgeBlobOptions options;
        CProgressLog detail;
        options.detail = detail.Manager();
        EXPECT_FALSE(tree.ComputeEdgeBlobs(options, error));
        EXPECT_EQ("The leaf \"C\" has the scan \"s3.ply\", which has " + std::to_string(odd) +
                      " vertices, while the other scans of the tree have " + std::to_string(common) +
                      ". The tree's shapes are averaged vertex by vertex, so every scan must have the same "
                      "vertices in the same order (one mesh fitted to each specimen). Choose for the leaf "
                      "\"C\" a scan with the same vertices, or delete the leaf. No blob was written; the "
                      "tree's blobs were left as they were.",
                  error);
        ASSERT_FALSE(detail.texts.empty());
        EXPECT_EQ("No blob was written.", detail.texts.back());
        ExpectOldBlobOnly(*storage, where);
        // The same scans with C's model set to one of the right count compute.
        tree = Load(*storage, TreeText("s2.ply"));
        EXPECT_TRUE(tree.ComputeEdgeBlobs(CEdgeBlobOptions(), error)) << error;
    }
}

TEST(DescribeUnequalScansTest, TheOddScansAgainstTheCountMostShare)
{
    struct Case
    {
        const char* what;
        std::vector<CTreeScan> scans;
        std::vector<std::string> named; // in order, one paragraph each
        const char* others;
    };
    const std::vector<Case> cases = {
        {"equal", {{"A", "a.ply", 5}, {"B", "b.ply", 5}}, {}, ""},
        {"one odd leaf",
         {{"A", "a.ply", 5}, {"B", "b.ply", 6}, {"C", "c.ply", 5}},
         {"\"B\""},
         "the other scans of the tree have 5"},
        {"a tie keeps the atlas's count",
         {{"A", "a.ply", 5}, {"B", "b.ply", 6}},
         {"\"B\""},
         "the other scans of the tree have 5"},
        {"an odd atlas outside the leaves",
         {{"", "r.ply", 9}, {"A", "a.ply", 5}, {"B", "b.ply", 5}},
         {"The atlas \"r.ply\""},
         "the other scans of the tree have 5"},
        {"three counts",
         {{"A", "a.ply", 5}, {"B", "b.ply", 6}, {"C", "c.ply", 5}, {"D", "d.ply", 7}},
         {"\"B\"", "\"D\""},
         "2 of the tree's 4 scans have 5"},
        {"every count apart",
         {{"A", "a.ply", 5}, {"B", "b.ply", 6}, {"C", "c.ply", 7}},
         {"\"B\"", "\"C\""},
         "1 of the tree's 3 scans has 5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string words = DescribeUnequalScans(c.scans);
        const auto paragraphs = static_cast<std::size_t>(std::count(words.begin(), words.end(), '\n')) + 1;
        EXPECT_EQ(c.named.empty() ? 1u : c.named.size(), words.empty() ? 1u : paragraphs) << words;
        EXPECT_EQ(c.named.empty(), words.empty()) << words;
        std::size_t at = 0;
        for (const std::string& name : c.named)
        {
            at = words.find(name, at);
            EXPECT_NE(std::string::npos, at) << name << " in " << words;
        }
        EXPECT_NE(std::string::npos, words.find(c.others)) << words;
    }
}

// Two triangles of a square (vertices 0 to 3), as other files may list them, against copies whose vertices
// are numbered otherwise or whose triangles differ.
TEST(DescribeUnmatchedTrianglesTest, TheScansWhoseTrianglesJoinOtherVertices)
{
    using Triangles = std::vector<std::array<int, 3>>;
    const Triangles square = {{0, 1, 2}, {0, 2, 3}};
    const Triangles listedOtherwise = {{3, 0, 2}, {1, 2, 0}}; // other order, other first corners
    const Triangles turnedOver = {{0, 2, 1}, {0, 3, 2}};      // corners reversed: the same vertices
    const Triangles permuted = {{3, 2, 1}, {3, 1, 0}};        // vertex v numbered 3 - v
    const Triangles halved = {{0, 1, 2}};                     // one triangle fewer
    struct Case
    {
        const char* what;
        std::vector<CTreeScan> scans;
        std::vector<std::string> named; // in order, one paragraph each
        const char* difference;
    };
    const std::vector<Case> cases = {
        {"the same triangles listed otherwise",
         {{"A", "a.ply", 4, square}, {"B", "b.ply", 4, listedOtherwise}, {"C", "c.ply", 4, turnedOver}},
         {},
         ""},
        {"a permuted leaf",
         {{"A", "a.ply", 4, square}, {"B", "b.ply", 4, permuted}, {"C", "c.ply", 4, square}},
         {"The leaf \"B\" has the scan \"b.ply\""},
         "2 of its 2 triangles join vertices that no triangle of theirs joins (for example the vertices 0, 1 "
         "and 3), as where its vertices are numbered otherwise"},
        {"a tie keeps the atlas's triangles",
         {{"A", "a.ply", 4, square}, {"B", "b.ply", 4, permuted}},
         {"\"B\""},
         "numbered otherwise"},
        {"a leaf lacking a triangle",
         {{"A", "a.ply", 4, square}, {"B", "b.ply", 4, halved}},
         {"\"B\""},
         "it lacks 1 of their 2 triangles (for example the one joining the vertices 0, 2 and 3)"},
        {"a permuted atlas outside the leaves",
         {{"", "r.ply", 4, permuted}, {"A", "a.ply", 4, square}, {"B", "b.ply", 4, square}},
         {"The atlas \"r.ply\""},
         "Choose an atlas with the leaves' vertices and triangles."},
        {"a scan without triangles is not compared",
         {{"A", "a.ply", 4, square}, {"B", "b.ply", 4, {}}},
         {},
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string words = DescribeUnmatchedTriangles(c.scans);
        EXPECT_EQ(c.named.empty(), words.empty()) << words;
        const auto paragraphs = static_cast<std::size_t>(std::count(words.begin(), words.end(), '\n')) + 1;
        if (!c.named.empty())
            EXPECT_EQ(c.named.size(), paragraphs) << words;
        for (const std::string& name : c.named)
            EXPECT_NE(std::string::npos, words.find(name)) << name << " in " << words;
        EXPECT_NE(std::string::npos, words.find(c.difference)) << words;
    }
}

namespace
{

// A loader that only lays the tree out and keeps the edge blobs (no shapes are shown).
class CLayoutLoader : public CTreeLoadingInterface
{
public:
    bool LoadMesh(bool, bool) override { return false; }
};

} // namespace

TEST_F(ComputeEdgeBlobsTest, AModelFitsBestAtTheEndOfItsOwnEdge)
{
    auto storage = CMeshBlend::CTreeOnDisk::Create(folder.File("tree/"), "t.tree");
    CEvolutionaryTree tree = Load(*storage, TreeText("s2.ply"));
    std::string error;
    ASSERT_TRUE(tree.ComputeEdgeBlobs(CEdgeBlobOptions(), error)) << error;
    CLayoutLoader loader;
    loader.Attach(nullptr, nullptr, storage.get());
    CRecordingPainter painter;
    CTreeDrawRequest request;
    request.bounds = {0, 0, 400, 300};
    request.tree = &tree;
    request.addBlobs = true;
    loader.DrawTree(painter, request);
    ASSERT_EQ(4, loader.GetEdgeCount());

    CComparisonResults results;
    float shortest = 0;
    ASSERT_TRUE(
        MeasureModelAlongTree(tree, loader, "s1.ply", 500, CAlignmentOptions(), results, shortest, error))
        << error;
    ASSERT_EQ(4u, results.size());
    EXPECT_FLOAT_EQ(1, shortest);
    for (const auto& samples : results)
        EXPECT_EQ(500u, samples.size());
    CComparisonEntries entries;
    ASSERT_TRUE(ColourComparison(results, entries));
    int marked = 0;
    for (const auto& [parent, entry] : entries)
        if (entry.found)
        {
            ++marked;
            EXPECT_EQ(1, entry.parent);
            EXPECT_EQ(3, entry.child); // B, whose model is s1.ply
            EXPECT_GT(entry.position, 0.9f);
        }
    EXPECT_EQ(1, marked);

    // One sample per edge without a model: the change between each edge's ends.
    ASSERT_TRUE(MeasureModelAlongTree(tree, loader, "", 1, CAlignmentOptions(), results, shortest, error));
    ASSERT_EQ(4u, results.size());
    for (const auto& samples : results)
    {
        ASSERT_EQ(1u, samples.size());
        EXPECT_FALSE(samples[0].missing);
        EXPECT_GT(samples[0].edgeLength, 0);
    }
    EXPECT_TRUE(ColourRateOfChange(results, shortest, entries));

    struct Case
    {
        const char* model;
        const char* error;
    };
    for (const Case& c : {Case{"NONE.PLY", "Choose a file to compare"},
                          Case{"s9.ply", "The model \"s9.ply\" is not stored."}})
    {
        EXPECT_FALSE(
            MeasureModelAlongTree(tree, loader, c.model, 500, CAlignmentOptions(), results, shortest, error));
        EXPECT_EQ(c.error, error);
    }
}

// A model not paired with the tree's atlas fails every edge alike: the words name its node and model,
// not the first edge tried (whose specimens are fine).
TEST_F(ComputeEdgeBlobsTest, AnUnpairedModelIsNamedWithItsNode)
{
    CMeshBlend::CMeshData unpaired;
    AtlasScene::MakeSphereSpecimen(unpaired, "u.ply", Turn(0.3f, 2));
    Store(unpaired, "u.ply");
    auto storage = CMeshBlend::CTreeInDatabase::Create(treeItem, &database);
    CEvolutionaryTree tree = Load(*storage, TreeText("u.ply"));
    std::vector<std::string> messages;
    CEdgeBlobOptions options;
    options.alignment.report = [&](const std::string& text) { messages.push_back(text); };
    std::string error;
    EXPECT_FALSE(tree.ComputeEdgeBlobs(options, error));
    EXPECT_EQ(0u, error.find("The tree's blobs could not be computed because of the model \"u.ply\" of the "
                             "node \"C\": the alignment's messages say why."))
        << error;
    EXPECT_EQ(std::string::npos, error.find("edge from")) << error;
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(std::string::npos, messages[0].find("no correspondence with the atlas")) << messages[0];
    // Nothing is exported here: the words speak of no exported primitives.
    EXPECT_EQ(std::string::npos, messages[0].find("exported")) << messages[0];
}

// A leaf's specimen deleted, renamed or replaced after ComputeBlob: the tree's blobs go (its shapes came
// from the old scan), the question names the tree, and the Model box names the missing model.
TEST_F(ComputeEdgeBlobsTest, ALeafSpecimenDeletedRenamedOrReplacedDropsTheTreesShapes)
{
    enum class Change
    {
        kDelete,
        kRename,
        kDeleteThenImportAgain,
        kUnrelated
    };
    const struct
    {
        const char* what;
        Change change;
    } cases[] = {{"deleted", Change::kDelete},
                 {"renamed", Change::kRename},
                 {"deleted and imported again under its name", Change::kDeleteThenImportAgain},
                 {"another specimen deleted", Change::kUnrelated}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh s2.ply (the model of the leaf C) and an unrelated specimen each round.
        CMeshBlend::CMeshData scan, other;
        // Paired through the atlas's records, which name the specimen.
        AtlasScene::MakeSphereSpecimen(scan, "s2.ply", Turn(-0.5f, -2));
        if (database.FindItem("s2.ply", 0, false) == 0)
            Store(scan, "s2.ply");
        AtlasScene::MakeSphereSpecimen(other, "other.ply", Turn(0.1f, 0));
        if (database.FindItem("other.ply", 0, false) == 0)
            Store(other, "other.ply");
        auto storage = CMeshBlend::CTreeInDatabase::Create(treeItem, &database);
        CEvolutionaryTree tree = Load(*storage, TreeText("s2.ply"));
        std::string error;
        ASSERT_TRUE(tree.ComputeEdgeBlobs(CEdgeBlobOptions(), error)) << error;
        ASSERT_TRUE(HasEdgeBlobs(*storage, tree));

        const int changed =
            database.FindItem(c.change == Change::kUnrelated ? "other.ply" : "s2.ply", 0, false);
        const std::vector<CTreeUse> uses = FindTreesUsingSpecimens(database, {changed});
        const std::string words = DescribeTreesUsingSpecimens(uses, "deleted");
        if (c.change == Change::kUnrelated)
            EXPECT_TRUE(uses.empty()) << words;
        else
            EXPECT_EQ(
                "The tree \"t.tree\" uses \"s2.ply\" for the node \"C\": once it is deleted, the tree's "
                "computed shapes are dropped, and its nodes need a model again before ComputeBlob.",
                words);
        if (c.change == Change::kRename)
            database.GetItem(changed).SetName("s2 mended.ply");
        else
            ASSERT_TRUE(database.DeleteItem(changed));
        if (c.change == Change::kDeleteThenImportAgain)
            Store(scan, "s2.ply");
        EXPECT_EQ(c.change != Change::kUnrelated, DropBlobsOfTrees(database, uses, false));
        EXPECT_EQ(c.change == Change::kUnrelated, HasEdgeBlobs(*storage, tree));
        // The Model box of C names the model the project no longer holds.
        CTreeEditor editor(tree);
        const CTreeEditor::CFields fields = editor.Describe(4, editor.ListModels());
        const bool missing = c.change == Change::kDelete || c.change == Change::kRename;
        EXPECT_EQ(missing ? "s2.ply (missing)" : "", fields.missingModel);
        EXPECT_EQ(missing, fields.modelIndex == -1);
        if (c.change == Change::kRename)
            database.GetItem(changed).SetName("s2.ply");
    }
}

// A scan imported over a model answering Yes to overwriting it keeps the project item and rewrites its
// mesh: a tree using that model loses the shapes computed from the old mesh, which the question names
// before the answer and the import's note after it; an overwritten model no tree uses leaves the tree's
// shapes alone.
TEST_F(ComputeEdgeBlobsTest, AnImportOverwritingALeafsModelDropsTheTreesShapes)
{
    const struct
    {
        const char* model;
        bool dropped;
    } cases[] = {{"s3.ply", false}, {"s2.ply", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        auto storage = CMeshBlend::CTreeInDatabase::Create(treeItem, &database);
        CEvolutionaryTree tree = Load(*storage, TreeText("s2.ply"));
        std::string error;
        ASSERT_TRUE(tree.ComputeEdgeBlobs(CEdgeBlobOptions(), error)) << error;
        ASSERT_TRUE(HasEdgeBlobs(*storage, tree));

        // The file is named as the item, plus the extension the import takes off.
        CMeshBlend::CMeshData scan;
        AtlasScene::MakeSphereSpecimen(scan, c.model, Turn(0.9f, 3));
        Toolbox::CMemoryFile bytes;
        ASSERT_TRUE(CPlyFile::WriteMesh(bytes, scan.GetMesh(), false, CProgressManager(), error)) << error;
        const std::string path = folder.File(std::string(c.model) + ".ply");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.Tell());
        CImportQuestions questions;
        std::string asked;
        bool shapesWhenAsked = false;
        questions.overwriteQuestion =
            [&](const std::string&, const std::string&, const std::string& last, bool*, bool*, bool*)
        {
            asked = last;
            shapesWhenAsked = HasEdgeBlobs(*storage, tree);
            return true;
        };
        questions.describeOverwrite = [this](int item)
        { return DescribeTreesUsingOverwrittenMesh(database, item); };
        questions.meshOverwritten = [this](int item)
        { return DropBlobsOfTreesUsingOverwrittenMesh(database, item); };
        const int model = database.FindItem(c.model, 0, false);
        int id = 0;
        ASSERT_TRUE(database.ImportModelFile(path, 0, questions, id));
        EXPECT_EQ(model, id);
        EXPECT_EQ(!c.dropped, HasEdgeBlobs(*storage, tree));
        const std::string paragraph =
            "The tree \"t.tree\" uses \"s2.ply\" for the node \"C\": once it is overwritten, the tree's "
            "computed shapes are dropped, and ComputeBlob computes them again from the new mesh.";
        const std::string words = questions.messages.empty() ? "" : questions.messages.back();
        EXPECT_EQ(c.dropped, words.find(paragraph) != std::string::npos) << words;
        EXPECT_TRUE(shapesWhenAsked) << "nothing is dropped before the answer";
        EXPECT_EQ(c.dropped, asked.find(paragraph) != std::string::npos) << asked;
        EXPECT_EQ(0u, asked.find("(Overwriting a model will preserve")) << asked;
    }
}

// Computing the same tree again and again in a project: each run's blobs replace the last run's, whose
// room the next run takes again, so the project file stops growing after the second run.
TEST_F(ComputeEdgeBlobsTest, RepeatedComputationsReuseTheReplacedBlobsRoom)
{
    auto storage = CMeshBlend::CTreeInDatabase::Create(treeItem, &database);
    CEvolutionaryTree tree = Load(*storage, TreeText("s2.ply"));
    std::vector<std::uintmax_t> sizes;
    for (int run = 0; run < 5; ++run)
    {
        std::string error;
        // Not saved between runs, as the user presses ComputeBlob again and again.
        ASSERT_TRUE(tree.ComputeEdgeBlobs(CEdgeBlobOptions(), error)) << error;
        sizes.push_back(std::filesystem::file_size(folder.File("p.tess")));
    }
    ASSERT_GT(sizes[1], sizes[0]);
    // One run's blobs beside the last run's at most: later runs add no more than a little slack.
    const std::uintmax_t blobs = sizes[1] - sizes[0];
    for (std::size_t run = 2; run < sizes.size(); ++run)
        EXPECT_LE(sizes[run], sizes[1] + blobs / 4) << "run " << run << ": " << testing::PrintToString(sizes);
}
