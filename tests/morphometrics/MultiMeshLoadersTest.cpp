// The multi-mesh loaders and the step loop on sphere specimens stored in a real project, writing real
// blob files: sequences, cancelling, failed loads, the cache of the point-set loader, tree alignment and
// warping; and the export's point files from the same project.

#include "AtlasScene.h"

#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/ExportPointExtraction.h"
#include "morphometrics/ExtractAtlasLandmarkPoints.h"
#include "morphometrics/MultiMeshLoaders.h"
#include "morphometrics/PrecomputeMorphBlob.h"
#include "morphometrics/RunAlignmentSteps.h"

#include "project/CBlobOnDisk.h"
#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CMeshList.h"
#include "project/CModelDatabase.h"
#include "project/MorphBlobStorage.h"
#include "project/CSpecimenSet.h"
#include "project/RunExport.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using CMeshBlend::CBlobOnDisk;
using CMeshBlend::CMeshData;
using CMeshBlend::CMeshDatabase;
using CMeshBlend::CMeshList;
using Point = Toolbox::CPoint<float>;

namespace
{

// Assign puts the text in as the whole content, and the seek then leaves the position behind the
// last byte instead of at the start.
void Fill(Toolbox::CMemoryFile& stream, const std::string& text)
{
    stream.Assign(text.data(), text.size());
    stream.Seek(0, Toolbox::CGenericFile::kSeekEnd);
}

// A rotation about z by angle, then a shift along x.
AtlasScene::Motion Turn(float angle, float shift)
{
    // The lambda captures angle and shift by value, so the motion stays usable after Turn has
    // returned. The angle is in radians: Turn(0.4f, 1) takes (1, 0, 0) to about (1.921, 0.389, 0),
    // and Turn(0, 0) leaves every point where it is.
    return [=](const Point& p)
    {
        const float c = std::cos(angle), s = std::sin(angle);
        return Point(c * p.x - s * p.y + shift, s * p.x + c * p.y, p.z);
    };
}

// A project holding sphere specimens "atlas.ply", "s1.ply", ... (one shape under rigid motions, paired
// point by point with the atlas), and a folder for blob files.
class LoaderTest : public testing::Test
{
protected:
    // The specimens are built in memory first and stored last. A fatal assertion here keeps the
    // test body from running, so the tests can rely on an open project.
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("specimens", path));
        ASSERT_TRUE(database.Open(path));
        const std::vector<AtlasScene::Motion> motions = {Turn(0, 0), Turn(0.4f, 1), Turn(-0.7f, -2),
                                                         Turn(1, 3)};
        std::vector<CMeshData> specimens(motions.size());
        for (std::size_t k = 0; k < motions.size(); ++k)
            AtlasScene::MakeSphereSpecimen(
                specimens[k], k == 0 ? "atlas.ply" : "s" + std::to_string(k) + ".ply", motions[k]);
        // Each moved specimen is paired with the atlas, not with the other moved ones. This has to
        // come before the storing loop, because Store writes the landmarks as they are at that
        // moment.
        for (std::size_t k = 1; k < specimens.size(); ++k)
            AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
        for (CMeshData& specimen : specimens)
            ids.push_back(Store(specimen));
    }

    // Imports a placeholder first, a PLY header with no vertices and default landmarks, just to
    // get an item with an id. The real mesh and landmarks are then written over it through the
    // item's back end. The checks are non-fatal, so a failed import still runs on to the return.
    int Store(CMeshData& specimen)
    {
        const std::string name = specimen.GetLandmarks().GetModelName();
        Toolbox::CMemoryFile mesh;
        Toolbox::CMemoryFile landmarks;
        Fill(mesh, "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n");
        CLandmarkData().Write(landmarks);
        CImportQuestions questions;
        int id = 0;
        EXPECT_TRUE(database.ImportModel(mesh, landmarks, name, ".ply", 0, questions, id));
        std::unique_ptr<CMeshDatabase> storage(CMeshDatabase::Create(id, &database));
        EXPECT_EQ(name, storage->GetName());
        EXPECT_TRUE(storage->SaveMesh(specimen.GetMesh()));
        EXPECT_TRUE(storage->WriteLandmarks(specimen.GetLandmarks()));
        return id;
    }

    // Turns test shorthand into list items: a negative number becomes a null entry, a number below
    // 100 is an index into ids, and anything from 100 up is used directly as a database id.
    // List({0, -1, 998}) therefore gives the atlas, a null item and an item with id 998, which the
    // project does not hold. Indices below 100 must stay within the four stored specimens.
    CMeshList List(const std::vector<int>& indices)
    {
        CMeshList list;
        for (const int i : indices)
            list.Add(i < 0
                         ? nullptr
                         : CMeshDatabase::Create(i < 100 ? ids[static_cast<std::size_t>(i)] : i, &database));
        return list;
    }

    // The callback holds a pointer to the fixture and appends to messages, so texts pile up over
    // all loads of a test. A test that makes several loads has to clear the list itself if it
    // counts them.
    CAlignmentOptions Options()
    {
        CAlignmentOptions options;
        options.report = [this](const std::string& text) { messages.push_back(text); };
        return options;
    }

    // Making the object does not yet make the file: the failed-load test finds no file on disk
    // after calling this.
    std::unique_ptr<CBlobOnDisk> Blob(const std::string& name)
    {
        return CBlobOnDisk::Create(folder.File(""), name);
    }

    // The order of these members matters. path is initialised from folder, so folder must be
    // declared first, and since members are destroyed in reverse order the database goes before
    // the folder that holds its file.
    StreamTest::TempFolder folder;
    std::string path = folder.File("specimens.tess");
    CModelDatabase database;
    std::vector<int> ids;
    std::vector<std::string> messages;
};

// Compares vertices by index, not by nearest point, so the result means something only for meshes
// with the same vertex order. The loop runs over a's count, so b needs at least as many vertices.
// Two empty meshes give 0, which is why tests check the vertex count separately.
float MaxDistance(const CMesh& a, const CMesh& b)
{
    float most = 0;
    for (int v = 0; v < a.GetVertexCount(); ++v)
    {
        const Toolbox::CVector<float> d = a.GetVertex(v) - b.GetVertex(v);
        most = std::max(most, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    return most;
}

// Answers false to the text given (and to every later report).
struct CCancelAt
{
    std::string text;
    bool cancelled = false;
    // The manager keeps a plain pointer to this object, so the object must outlive every use of
    // the manager. The callbacks capture nothing and reach their state through the void pointer.
    CProgressManager Manager()
    {
        CProgressManager manager;
        manager.SetMessageCallback(
            [](const char* t, void* self)
            {
                auto& me = *static_cast<CCancelAt*>(self);
                // Once set, the flag stays set, so a later report with another text cannot revive
                // the run. The progress callback reads the same flag and so refuses from then on
                // as well.
                me.cancelled = me.cancelled || me.text == t;
                return !me.cancelled;
            },
            this);
        manager.SetProgressCallback(
            [](int, int, void* self) { return !static_cast<CCancelAt*>(self)->cancelled; }, this);
        return manager;
    }
};

} // namespace

TEST(StepWeightsTest, InterpolatesAndNormalisesUnlessTheSumIsZero)
{
    // The sum is 2 at every position, which makes the expected values easy to follow. Step 1 of 5
    // lies a quarter of the way along: {1.5, 0.5}, divided by 2, is {0.75, 0.25}. A single step
    // has no ends to sit on and takes the midpoint, {1, 1} before dividing. For {1, -1} the sum is
    // 0, so the weights come back undivided.
    const std::vector<float> start = {2, 0}, end = {0, 2};
    EXPECT_EQ((std::vector<float>{1, 0}), InterpolateStepWeights(start, end, 0, 2));
    EXPECT_EQ((std::vector<float>{0, 1}), InterpolateStepWeights(start, end, 1, 2));
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f}), InterpolateStepWeights(start, end, 0, 1));
    EXPECT_EQ((std::vector<float>{0.75f, 0.25f}), InterpolateStepWeights(start, end, 1, 5));
    EXPECT_EQ((std::vector<float>{1, -1}), InterpolateStepWeights({1, -1}, {1, -1}, 0, 2));
}

TEST_F(LoaderTest, SpeciesAverageWritesEveryStepAndItemOfOneAlignedShape)
{
    auto blob = Blob("average.blob");
    ASSERT_TRUE(LoadMeshesForSpeciesAverage(List({0, 1, 2}), {1, 0, 0}, {0, 0, 1}, 2, CProgressManager(),
                                            *blob, false, false, Options()));
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The loader closes the blob when it is done, so it has to be opened again before anything can
    // be read back.
    EXPECT_FALSE(blob->IsOpen());
    ASSERT_TRUE(blob->Open());
    EXPECT_EQ(2, blob->GetStepCount());
    EXPECT_EQ(3, blob->GetItemCount());
    // With two steps, step 0 has exactly the start weights and step 1 the end weights. Both
    // already sum to 1, so normalising leaves them unchanged.
    const std::vector<std::vector<float>> weights = {{1, 0, 0}, {0, 0, 1}};
    for (int step = 0; step < 2; ++step)
    {
        CMesh first;
        float weight = 0;
        ASSERT_TRUE(blob->ReadMesh(step, 0, first, weight));
        EXPECT_FLOAT_EQ(weights[step][0], weight);
        // Guards the distance checks below, which an empty mesh would pass with a distance of 0.
        EXPECT_GT(first.GetVertexCount(), 100);
        for (int item = 1; item < 3; ++item)
        {
            CMesh mesh;
            ASSERT_TRUE(blob->ReadMesh(step, item, mesh, weight));
            EXPECT_FLOAT_EQ(weights[step][item], weight);
            ASSERT_EQ(first.GetVertexCount(), mesh.GetVertexCount());
            // One shape under rigid motions: every specimen lands on the same mesh.
            EXPECT_LT(MaxDistance(first, mesh), 2e-3f) << step << " " << item;
        }
        CSimplePointSet points;
        std::array<float, 3> centroid{};
        float scale = 0;
        std::array<int, 4> integers{};
        ASSERT_TRUE(blob->ReadInfo(step, points, centroid, scale, integers));
        EXPECT_EQ(6, points.GetCount());
        EXPECT_TRUE(std::isfinite(centroid[0]) && std::isfinite(scale) && scale > 0);
    }
}

TEST_F(LoaderTest, CancelAtTheFourthOfFiveStepsKeepsTheFirstThreeAndClosesTheBlob)
{
    auto blob = Blob("cancel.blob");
    // The text counts from 1, so the fourth report belongs to step index 3. Cancelling there
    // leaves indices 0, 1 and 2 written.
    CCancelAt cancel{"Iteration 4 of 5"};
    EXPECT_FALSE(LoadMeshesForSpeciesAverage(List({0, 1}), {1, 0}, {0, 1}, 5, cancel.Manager(), *blob, false,
                                             false, Options()));
    EXPECT_FALSE(blob->IsOpen());
    ASSERT_TRUE(blob->Open());
    for (int step = 0; step < 5; ++step)
    {
        CMesh mesh;
        float weight = 0;
        // A step that was not written may show up as a failed read or as an empty mesh. Both count
        // as not read, so the test does not depend on which of the two the blob gives.
        const bool read = blob->ReadMesh(step, 0, mesh, weight) && mesh.GetVertexCount() > 0;
        EXPECT_EQ(step < 3, read) << step;
    }
}

TEST_F(LoaderTest, CancelReachesTheRunningStepWhichIsNotWritten)
{
    auto blob = Blob("running.blob");
    // The worker polls the loop's manager at its step: the first poll after the loop's own report of step 1
    // cancels, while the alignment of step 1 runs.
    struct CCounter
    {
        bool stepStarted = false;
        int calls = 0;
    } counter;
    CProgressManager manager;
    manager.SetMessageCallback(
        [](const char* text, void* c)
        {
            auto& me = *static_cast<CCounter*>(c);
            // Only notes that step 1 has begun. This callback never cancels, so the refusal can
            // come only from the progress callback.
            me.stepStarted = me.stepStarted || std::string(text) == "Iteration 1 of 2";
            return true;
        },
        &counter);
    manager.SetProgressCallback(
        [](int, int, void* c)
        {
            auto& me = *static_cast<CCounter*>(c);
            // Polls before the step are let through uncounted, because the first operand already
            // decides. After the report, the first poll raises calls to 1 and goes on, and the
            // second raises it to 2 and cancels. As calls only grows, every later poll is refused
            // too.
            return !me.stepStarted || ++me.calls < 2;
        },
        &counter);
    EXPECT_FALSE(LoadMeshesForSpeciesAverage(List({0, 1}), {1, 0}, {0, 1}, 2, manager, *blob, false, false,
                                             Options()));
    ASSERT_TRUE(blob->Open());
    CMesh mesh;
    float weight = 0;
    EXPECT_FALSE(blob->ReadMesh(0, 0, mesh, weight) && mesh.GetVertexCount() > 0);
    // Shows that the cancelling poll really took place. Without this, a load that failed for some
    // other reason would also satisfy the checks above.
    EXPECT_GE(counter.calls, 2);
}

TEST_F(LoaderTest, FailedLoadsAreAllReportedAndNothingIsWritten)
{
    struct Case
    {
        std::vector<int> list;
        std::vector<std::string> expected;
    };
    // The stored specimens 0 and 2 must cause no message. In the second case the null item and the
    // unknown id 998 are each reported, in list order, so the first failure does not end the
    // loading.
    const std::vector<Case> cases = {
        {{0, 999, 2}, {"Could not open file: "}},
        {{0, -1, 2, 998}, {"Could not open file: (not stored)", "Could not open file: "}},
    };
    for (const Case& c : cases)
    {
        // The fixture's list still holds the texts of the previous case, which would spoil the
        // count below.
        messages.clear();
        auto blob = Blob("failed.blob");
        EXPECT_FALSE(LoadMeshesForSpeciesAverage(List(c.list), std::vector<float>(c.list.size(), 1),
                                                 std::vector<float>(c.list.size(), 1), 2, CProgressManager(),
                                                 *blob, false, false, Options()));
        // Fatal on purpose, since the loop below indexes both lists together. The loop compares
        // only the beginning of each message, because rfind with position 0 can match nowhere
        // else.
        ASSERT_EQ(c.expected.size(), messages.size()) << testing::PrintToString(messages);
        for (std::size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(0u, messages[i].rfind(c.expected[i], 0)) << messages[i];
        EXPECT_FALSE(std::filesystem::exists(folder.File("failed.blob")));
    }
}

TEST_F(LoaderTest, PointSetLoaderComputesOnceAndAnswersTheSecondSpecimen)
{
    std::vector<CMeshData> specimens;
    CLandmarkPointSets sets;
    CSimplePointSet first, second;
    // The answer holds the points of the list's second specimen, here index 3. The same specimens
    // and sets are handed to the next call, which is what lets it answer from them.
    ASSERT_TRUE(LoadLandmarkPointSets(List({0, 3}), CProgressManager(), false, specimens, sets, false, first,
                                      Options()));
    ASSERT_EQ(6, first.GetCount());
    // The cache answers without loading: a list of missing items does not matter now.
    ASSERT_TRUE(LoadLandmarkPointSets(List({997, 996}), CProgressManager(), false, specimens, sets, false,
                                      second, Options()));
    ASSERT_EQ(6, second.GetCount());
    // Compared byte for byte without a tolerance, as the second answer must be the stored points
    // and not a new computation that comes close.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(0, std::memcmp(first.GetPoint(i), second.GetPoint(i), sizeof(Point)));
    EXPECT_TRUE(messages.empty());
}

TEST_F(LoaderTest, TreeAlignmentWritesOnlyTheFirstAndLastStep)
{
    auto blob = Blob("edge.blob");
    std::vector<CMeshData> specimens;
    CLandmarkPointSets sets;
    ASSERT_TRUE(LoadMeshesForTreeAlignment(List({0, 1, 2}), {1, 0, 0}, {0, 0.5f, 0.5f}, 5, CProgressManager(),
                                           *blob, false, specimens, sets, false, Options()));
    EXPECT_FALSE(blob->IsOpen());
    ASSERT_TRUE(blob->Open());
    // The blob keeps its full length of five steps although only steps 0 and 4 receive data, so a
    // reader cannot tell from the step count which steps are filled.
    EXPECT_EQ(5, blob->GetStepCount());
    for (int step = 0; step < 5; ++step)
    {
        CSimplePointSet points;
        std::array<float, 3> centroid{};
        float scale = 0;
        std::array<int, 4> integers{};
        const bool written = step == 0 || step == 4;
        EXPECT_EQ(written, blob->ReadInfo(step, points, centroid, scale, integers) && points.GetCount() > 0)
            << step;
        CMesh mesh;
        float weight = 0;
        EXPECT_EQ(written, blob->ReadMesh(step, 0, mesh, weight) && mesh.GetVertexCount() > 0) << step;
        if (written)
        {
            EXPECT_EQ((std::array<int, 4>{0, 1, 2, 3}), integers);
            EXPECT_EQ(6, points.GetCount());
            // At step 4 the end weight given for the first specimen is 0, yet 1 is expected here.
            // The weight stored with the mesh is therefore not that specimen's own step weight.
            EXPECT_FLOAT_EQ(1.0f, weight);
        }
    }
}

TEST_F(LoaderTest, WarpingWritesOneItemPerStepAndBothEndNodes)
{
    auto blob = Blob("From1To2.blob");
    auto nodes = Blob("FullTree.blob");
    CMeshBlend::CBlobInterface::MissingList missing;
    // The node blob must be created and open before the call, with one step for each node and a
    // single item. The loader fills only the steps named by its two node arguments, 0 and 2, and
    // leaves closing to the caller, while it closes the warp's own blob itself.
    ASSERT_TRUE(nodes->Create(3, 1, missing, true));
    std::unique_ptr<CMeshDatabase> root(CMeshDatabase::Create(ids[3], &database));
    ASSERT_TRUE(LoadMeshesForWarping(root.get(), List({0, 1, 2}), {1, 0, 0}, {0, 1, 0}, 3, CProgressManager(),
                                     *blob, *nodes, 0, 2, false, Options()));
    ASSERT_TRUE(nodes->Close());
    ASSERT_TRUE(blob->Open());
    EXPECT_EQ(1, blob->GetItemCount());
    CMesh last;
    float weight = 0;
    ASSERT_TRUE(blob->ReadMesh(2, 0, last, weight));
    ASSERT_TRUE(nodes->Open());
    CMesh first, second, middle;
    ASSERT_TRUE(nodes->ReadMesh(0, 0, first, weight));
    ASSERT_TRUE(nodes->ReadMesh(2, 0, second, weight));
    // Node 1 was not named in the call, so its step must still be without a mesh.
    EXPECT_FALSE(nodes->ReadMesh(1, 0, middle, weight) && middle.GetVertexCount() > 0);
    ASSERT_EQ(last.GetVertexCount(), second.GetVertexCount());
    // Exact equality is meant: the mesh of the second node is the same one as the last step of the
    // warp, so a tree drawn from either shows no jump.
    EXPECT_EQ(0, MaxDistance(last, second));
}

TEST_F(LoaderTest, ExportedPointFilesPairEveryKeptSpecimenWithItsOwnPoints)
{
    CExportParameters parameters;
    parameters.database = &database;
    // The separator is needed because file names are appended directly to this folder, as the
    // reads below do too.
    parameters.folder = folder.File("") + "/";
    parameters.atlasId = ids[0];
    parameters.ntsysFileName = "landmarks.dta";
    parameters.questions.report = [this](const std::string& text) { messages.push_back(text); };
    const CProgressManager progress;
    parameters.extractPoints =
        MakeExportPointExtraction(nullptr, false, progress, false, parameters.questions.report);
    // The atlas among the items is listed once, first; the items come in id order whatever the job order.
    parameters.jobs = {{CExportParameters::kPoints, ids[2]},
                       {CExportParameters::kNtsys, ids[1]},
                       {CExportParameters::kPoints, ids[0]},
                       {CExportParameters::kNtsys, ids[2]}};
    // The jobs ask for s1 only as NTSYS and for the atlas only as points, yet the checks below
    // expect all three specimens in both outputs. A requested point format thus covers every kept
    // specimen, not just the item of its job.
    ASSERT_TRUE(RunExport(parameters)) << testing::PrintToString(messages);

    std::vector<CSpecimenPoints> expected;
    std::unique_ptr<CMeshDatabase> atlas(CMeshDatabase::Create(ids[0], &database));
    // Computes the reference points directly, without any file. List order 0, 1, 2 matches the
    // order expected of the export, so one index k serves expected, names and the NTSYS specimens
    // alike.
    ASSERT_TRUE(ExtractAtlasLandmarkPoints(*atlas, List({0, 1, 2}), nullptr, nullptr, expected, progress,
                                           nullptr, false, Options().report));
    ASSERT_EQ(3u, expected.size());
    CSpecimenSet ntsys;
    std::string error;
    ASSERT_TRUE(ntsys.ReadFile(parameters.folder + "landmarks.dta", "9999", error)) << error;
    ASSERT_EQ(3, ntsys.GetSpecimenCount());
    const std::vector<std::string> names = {"atlas.ply", "s1.ply", "s2.ply"};
    for (int k = 0; k < 3; ++k)
    {
        const CSimplePointSet& points = expected[static_cast<std::size_t>(k)].Points;
        EXPECT_EQ(names[static_cast<std::size_t>(k)], ntsys.GetSpecimen(k).name);
        CNamedPointSet file;
        ASSERT_TRUE(
            file.ReadFile(parameters.folder + names[static_cast<std::size_t>(k)] + ".pts", "9999", error))
            << error;
        EXPECT_EQ(expected[static_cast<std::size_t>(k)].Names, file.names);
        ASSERT_EQ(points.GetCount(), file.points.GetCount());
        ASSERT_EQ(points.GetCount(), ntsys.GetSpecimen(k).points.GetCount());
        for (int i = 0; i < points.GetCount(); ++i)
        {
            EXPECT_NEAR(0, (*points.GetPoint(i) - *file.points.GetPoint(i)).Length(), 1e-5f);
            EXPECT_NEAR(0, (*points.GetPoint(i) - *ntsys.GetSpecimen(k).points.GetPoint(i)).Length(), 1e-4f);
        }
    }
}

// The pre-computed morph of a pair goes into the project under "Morphing Data" and reads back by name.
TEST_F(LoaderTest, PrecomputedMorphOfAPairIsStoredUnderMorphingDataAndOpensByName)
{
    CMeshData a;
    CMeshData b;
    std::string error;
    // Neither specimen has a storage back end yet, so the call must fail with a text in error and
    // must not leave an empty group in the project.
    EXPECT_FALSE(PrecomputeMorphBlob(a, b, &database, "atlas.s1.blob", CProgressManager(), false, false,
                                     Options(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(0, database.FindItem(kMorphingDataGroup, 0, false)) << "nothing made without specimens";

    a.SetStorage(CMeshDatabase::Create(ids[0], &database));
    b.SetStorage(CMeshDatabase::Create(ids[1], &database));
    error.clear();
    ASSERT_TRUE(PrecomputeMorphBlob(a, b, &database, "atlas.s1.blob", CProgressManager(), false, false,
                                    Options(), error))
        << error;
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The order of the two names counts: the morph stored for atlas and s1 is not found under the
    // reversed name.
    EXPECT_EQ(nullptr, OpenMorphBlob(&database, "s1.atlas.blob"));
    std::unique_ptr<CMeshBlend::CBlobInterface> blob = OpenMorphBlob(&database, "atlas.s1.blob");
    ASSERT_NE(nullptr, blob);
    EXPECT_EQ(2, blob->GetStepCount());
    EXPECT_EQ(2, blob->GetItemCount());
    // Step 0 item 0 is A in the common frame, the last step's item 0 has B's shape: the same sphere.
    CMesh start;
    CMesh end;
    float weight = 0;
    ASSERT_TRUE(blob->ReadMesh(0, 0, start, weight));
    ASSERT_TRUE(blob->ReadMesh(1, 0, end, weight));
    EXPECT_LT(MaxDistance(start, end), 2e-3f);

    // Pre-computing again replaces the pair's blob in the same group.
    ASSERT_TRUE(PrecomputeMorphBlob(a, b, &database, "atlas.s1.blob", CProgressManager(), false, false,
                                    Options(), error));
    // Counting the group's children shows the replacement: a second entry beside the first would
    // give 2.
    const int group = database.FindItem(kMorphingDataGroup, 0, false);
    EXPECT_EQ(1u, database.GetChildren(group).size());
}

// In plug-in mode the same jobs write no mesh or point files: the caller gets the kept specimens' back
// ends with their extracted points (as the files would hold them), or the mesh items' back ends in id
// order when no point format is asked.
TEST_F(LoaderTest, PluginModeHandsSpecimensAndPointsToTheCaller)
{
    const CProgressManager progress;
    std::vector<CSpecimenPoints> expected;
    std::unique_ptr<CMeshDatabase> atlas(CMeshDatabase::Create(ids[0], &database));
    ASSERT_TRUE(ExtractAtlasLandmarkPoints(*atlas, List({0, 1, 2}), nullptr, nullptr, expected, progress,
                                           nullptr, false, Options().report));
    const std::vector<std::string> names = {"atlas.ply", "s1.ply", "s2.ply"};
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> jobs; // (code, index into ids)
        bool points;
        std::vector<int> specimens; // indices into ids
    };
    // In the first case the jobs are out of order and name specimens 1 and 2 twice, but each
    // specimen must come out once, atlas first. In the second case s1 has no job and is left out,
    // while the atlas appears because it has a job of its own.
    const Case cases[] = {
        {"points and meshes", {{CExportParameters::kPly, 2}, {CExportParameters::kPoints, 2},
                               {CExportParameters::kObj, 1}, {CExportParameters::kNtsys, 0},
                               {CExportParameters::kPoints, 1}}, true, {0, 1, 2}},
        {"meshes only", {{CExportParameters::kStl, 2}, {CExportParameters::kPly, 0}}, false, {0, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CExportParameters parameters;
        parameters.database = &database;
        const std::string out = folder.File("out");
        // Both cases share this folder. Creating it again does no harm, and it must still be empty
        // after the second run.
        std::filesystem::create_directories(out);
        parameters.folder = out + "/";
        parameters.atlasId = ids[0];
        parameters.ntsysFileName = "landmarks.dta";
        parameters.questions.report = [this](const std::string& text) { messages.push_back(text); };
        parameters.extractPoints =
            MakeExportPointExtraction(nullptr, false, progress, false, parameters.questions.report);
        for (const auto& [code, index] : c.jobs)
            parameters.jobs.emplace_back(code, ids[static_cast<std::size_t>(index)]);
        CExportPluginOutput output;
        output.points.resize(7); // stale entries of an earlier run are dropped
        parameters.pluginOutput = &output;
        ASSERT_TRUE(RunExport(parameters)) << testing::PrintToString(messages);

        EXPECT_TRUE(std::filesystem::is_empty(out)) << "nothing written";
        ASSERT_EQ(static_cast<int>(c.specimens.size()), output.specimens.GetCount());
        // With meshes only, the list must be emptied and not merely left alone, since it went in
        // with seven entries.
        ASSERT_EQ(c.points ? c.specimens.size() : 0u, output.points.size());
        for (std::size_t k = 0; k < c.specimens.size(); ++k)
        {
            // k counts the positions in the output and s is the specimen's index in the project.
            // They differ in the second case, where position 1 holds specimen 2.
            const std::size_t s = static_cast<std::size_t>(c.specimens[k]);
            ASSERT_NE(nullptr, output.specimens.Get(static_cast<int>(k)));
            EXPECT_EQ(names[s], output.specimens.Get(static_cast<int>(k))->GetName());
            if (!c.points)
                continue;
            EXPECT_EQ(expected[s].Names, output.points[k].names);
            const CSimplePointSet& want = expected[s].Points;
            ASSERT_EQ(want.GetCount(), output.points[k].points.GetCount());
            for (int i = 0; i < want.GetCount(); ++i)
                EXPECT_NEAR(0, (*want.GetPoint(i) - *output.points[k].points.GetPoint(i)).Length(), 1e-5f);
        }
    }
}
