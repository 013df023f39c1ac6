// Blob storage back ends: one table of operations run on a blob file and on a blob in the project with
// the same expectations; what differs between them; step records of older forms and damaged ones; a
// reading thread against a writing one on one project.

#include "ProjectTestSupport.h"

#include "project/CBlobInDatabase.h"
#include "project/CBlobOnDisk.h"

#include "toolbox/CSimplePointSet.h"

#include "blobs/BlobTestSupport.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace ProjectTest;
using CMeshBlend::CBlobInDatabase;
using CMeshBlend::CBlobInterface;
using CMeshBlend::CBlobOnDisk;

namespace
{

// The two points differ in both the missing mark and the flag, so a back end that drops or swaps
// either one is caught when the second point is read back as missing with flag 1.
CSimplePointSet Points()
{
    CSimplePointSet points;
    points.AddPoint(Toolbox::CPoint<float>(1, 2, 3), false, 0);
    points.AddPoint(Toolbox::CPoint<float>(4, 5, 6), true, 1);
    return points;
}

// A project with one group for a blob; the blob back ends to test are made on it.
class BlobStorage : public ::testing::Test
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests may rely on an open
    // project and a valid group id.
    void SetUp() override
    {
        const std::string path = folder.File("p.tess");
        ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
        ASSERT_TRUE(database.Open(path));
        ASSERT_TRUE(database.AddGroup("blob", 0, group));
    }

    // Hands out factories rather than finished blobs, so a test can make a second object on the
    // same storage and read what the first one wrote. The lambdas capture this and must not
    // outlive the fixture.
    std::vector<std::pair<std::string, std::function<std::unique_ptr<CBlobInterface>()>>> BackEnds()
    {
        return {{"on disk", [this] { return CBlobOnDisk::Create(folder.File(""), "x.blob"); }},
                {"in the project", [this] { return CBlobInDatabase::Create(group, &database); }}};
    }

    // Declared before the database and therefore destroyed after it, since the project file lies
    // in this folder.
    TempFolder folder;
    CModelDatabase database;
    int group = 0;
};

} // namespace

TEST_F(BlobStorage, BothBackEndsAnswerTheSame)
{
    // The vertex counts 5, 4 and 6 all differ, so the count alone tells which mesh came back.
    const CMesh a = BlobTest::MakeMesh(5, true, 1.0f), b = BlobTest::MakeMesh(4, false, 2.0f),
                c = BlobTest::MakeMesh(6, false, 3.0f);
    for (const auto& [name, make] : BackEnds())
    {
        SCOPED_TRACE(name);
        auto blob = make();
        CBlobInterface::MissingList missing;
        ASSERT_TRUE(blob->Create(3, 2, missing, true));
        // 3 steps of 2 items give 6 pairs, ordered by step and then by item; nothing is written
        // yet, so all of them are listed.
        EXPECT_EQ((CBlobInterface::MissingList{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}), missing);
        EXPECT_TRUE(blob->IsOpen());
        EXPECT_EQ(3, blob->GetStepCount());
        EXPECT_EQ(2, blob->GetItemCount());
        EXPECT_TRUE(blob->WriteMesh(1, 0, c, 0.75f));
        EXPECT_TRUE(blob->WriteMesh(1, 0, a, 0.5f)); // replaces
        EXPECT_TRUE(blob->WriteMesh(1, 1, b, 0.25f));
        EXPECT_TRUE(blob->WriteInfo(1, Points(), {1, 2, 3}, 0.5f, {4, 5, 6, 7}));
        // Valid steps are 0 to 2, so 3 is refused. Item -1 is refused for writing, although
        // ReadMesh accepts it.
        EXPECT_FALSE(blob->WriteMesh(3, 0, a, 1.0f));
        EXPECT_FALSE(blob->WriteMesh(0, -1, a, 1.0f));
        EXPECT_TRUE(blob->Close());

        auto reader = make();
        ASSERT_TRUE(reader->Open());
        EXPECT_TRUE(reader->IsOpen());
        EXPECT_EQ(3, reader->GetStepCount());
        EXPECT_EQ(2, reader->GetItemCount());
        // The first pass reads through a clone, which needs no Open of its own here; the null
        // pointer of the second pass stands for the reader itself, showing that cloning left it
        // usable. The elements are bound by reference because a unique_ptr cannot be copied.
        for (const auto& opened : {reader->Clone(), std::unique_ptr<CBlobInterface>()})
        {
            CBlobInterface& r = opened ? *opened : *reader;
            CMesh mesh;
            float weight = 0;
            ASSERT_TRUE(r.ReadMesh(1, 0, mesh, weight));
            EXPECT_EQ(0.5f, weight);
            EXPECT_EQ(5, mesh.GetVertexCount());
            EXPECT_EQ(a.GetVertex(4).z, mesh.GetVertex(4).z);
            // Item -1 joins all items of the step: 5 vertices of a and 4 of b make 9. Other
            // negative items, such as -2 below, are refused.
            ASSERT_TRUE(r.ReadMesh(1, -1, mesh, weight));
            EXPECT_EQ(9, mesh.GetVertexCount());
            EXPECT_EQ(5, mesh.GetTriangleCount());
            EXPECT_FALSE(r.ReadMesh(3, 0, mesh, weight));
            EXPECT_FALSE(r.ReadMesh(1, -2, mesh, weight));
            CSimplePointSet points;
            std::array<float, 3> vector{};
            float value = 0;
            std::array<int, 4> integers{};
            ASSERT_TRUE(r.ReadInfo(1, points, vector, value, integers));
            ASSERT_EQ(2, points.GetCount());
            EXPECT_TRUE(points.IsMissing(1));
            EXPECT_EQ(1, points.GetFlag(1));
            EXPECT_EQ(6.0f, points.GetPoint(1)->z);
            EXPECT_EQ((std::array<float, 3>{1, 2, 3}), vector);
            EXPECT_EQ(0.5f, value);
            EXPECT_EQ((std::array<int, 4>{4, 5, 6, 7}), integers);
        }
        // Creating afresh forgets what was written.
        ASSERT_TRUE(blob->Create(2, 1, missing, true));
        EXPECT_EQ(2u, missing.size());
        // Has to be a new, empty mesh: a read of an unwritten entry may succeed and leave the mesh
        // as it was.
        CMesh mesh;
        float weight = 0;
        // Either answer is accepted, false or true with an empty mesh, because the back ends
        // differ here; only vertices coming back would mean old data survived.
        EXPECT_FALSE(blob->ReadMesh(1, -1, mesh, weight) && mesh.GetVertexCount() > 0);
    }
}

// What a blob file answers for entries never written (true, nothing changed) the project answers false.
TEST_F(BlobStorage, UnwrittenEntriesDiffer)
{
    CBlobInterface::MissingList missing;
    auto disk = CBlobOnDisk::Create(folder.File(""), "x.blob");
    auto inProject = CBlobInDatabase::Create(group, &database);
    ASSERT_TRUE(disk->Create(1, 1, missing, false));
    ASSERT_TRUE(inProject->Create(1, 1, missing, false));
    // Starts with 3 vertices so that the count check after both reads shows that neither touched
    // it.
    CMesh mesh = BlobTest::MakeMesh(3, false);
    float weight = 0;
    EXPECT_TRUE(disk->ReadMesh(0, 0, mesh, weight));
    EXPECT_FALSE(inProject->ReadMesh(0, 0, mesh, weight));
    EXPECT_EQ(3, mesh.GetVertexCount());
    // A blob name that leaves the folder is refused.
    auto outside = CBlobOnDisk::Create(folder.File(""), "../x.blob");
    // The factory still returns an object for such a name; the refusal comes from Create and Open.
    EXPECT_FALSE(outside->Create(1, 1, missing, false));
    EXPECT_FALSE(outside->Open());
}

// Step records: the oldest form (value first, no flags), version 257 (missing flag only), and damaged
// ones that must leave the outputs alone.
TEST_F(BlobStorage, StepRecordsOfOlderFormsAndDamagedOnes)
{
    auto blob = CBlobInDatabase::Create(group, &database);
    CBlobInterface::MissingList missing;
    ASSERT_TRUE(blob->Create(4, 1, missing, false));
    // Builds the bytes of one record holding a single point. Version 0 leaves the version field
    // out, count may claim more points than follow, and cut drops that many bytes from the end.
    const auto record = [](int version, unsigned count, std::size_t cut)
    {
        Toolbox::CMemoryFile file;
        const float value = 2.5f, vector[3] = {7, 8, 9}, xyz[3] = {1, 2, 3};
        const int integers[4] = {1, 2, 3, 4};
        const unsigned char flag = 1;
        if (version != 0)
            file.WriteInt(&version);
        // The stored order is value, integers, vector, which is not the parameter order of
        // ReadInfo.
        file.WriteFloat(&value);
        file.WriteIntArray(integers, 4);
        file.WriteFloatArray(vector, 3);
        file.WriteUInt(&count);
        if (version == 257)
            file.WriteUChar(&flag);
        file.WriteFloatArray(xyz, 3);
        // Tell is the length only while the position stands behind the last write. The explicit
        // length also keeps zero bytes in the string.
        return std::string(reinterpret_cast<const char*>(file.GetBuffer()), std::size_t(file.Tell()) - cut);
    };
    const int steps[4] = {database.FindItem("0", group, true), database.FindItem("1", group, true),
                          database.FindItem("2", group, true), database.FindItem("3", group, true)};
    ASSERT_NE(0, AddStoredDocument(database, ".info", record(0, 1, 0), steps[0]));
    ASSERT_NE(0, AddStoredDocument(database, ".info", record(257, 1, 0), steps[1]));
    // Claims 1,073,741,824 points where one follows. At 12 bytes of coordinates each that is
    // 0x300000000 bytes, whose low 32 bits are 0, so a 32-bit size would wrap.
    ASSERT_NE(0, AddStoredDocument(database, ".info", record(257, 0x40000000, 0), steps[2]));
    // Cutting 2 bytes ends the record inside the last coordinate.
    ASSERT_NE(0, AddStoredDocument(database, ".info", record(257, 1, 2), steps[3]));

    for (int step = 0; step < 2; ++step)
    {
        CSimplePointSet points;
        std::array<float, 3> vector{};
        float value = 0;
        std::array<int, 4> integers{};
        ASSERT_TRUE(blob->ReadInfo(step, points, vector, value, integers)) << step;
        EXPECT_EQ(2.5f, value);
        EXPECT_EQ(4, integers[3]);
        EXPECT_EQ(9.0f, vector[2]);
        ASSERT_EQ(1, points.GetCount());
        // Only the record of step 1 carries the missing byte; a point from the oldest form counts
        // as present.
        EXPECT_EQ(step == 1, points.IsMissing(0));
        EXPECT_EQ(3.0f, points.GetPoint(0)->z);
    }
    for (int step = 2; step < 4; ++step)
    {
        // The outputs are filled beforehand, so a reader that stores fields before it has checked
        // the whole record shows up.
        CSimplePointSet points = Points();
        std::array<float, 3> vector{5, 5, 5};
        float value = 5;
        std::array<int, 4> integers{5, 5, 5, 5};
        EXPECT_FALSE(blob->ReadInfo(step, points, vector, value, integers)) << step;
        EXPECT_EQ(2, points.GetCount());
        EXPECT_EQ(5.0f, value);
        EXPECT_EQ(5, integers[0]);
    }
}

TEST_F(BlobStorage, DamagedCountsAreNotTakenOnOpen)
{
    // The length 8 is needed because the literal contains zero bytes, at the first of which the
    // string would otherwise end.
    ASSERT_NE(
        0, AddStoredDocument(database, "b.info", std::string("\xff\xff\xff\xff\x01\x00\x00\x00", 8), group));
    auto blob = CBlobInDatabase::Create(group, &database);
    // Open succeeds even though the counts are rejected, so only IsOpen tells whether the blob can
    // be used.
    EXPECT_TRUE(blob->Open());
    EXPECT_FALSE(blob->IsOpen());
    EXPECT_EQ(0, blob->GetStepCount());
}

// A worker reads one blob while another thread writes another blob of the same project.
TEST_F(BlobStorage, ReaderAndWriterShareOneProject)
{
    int otherGroup = 0;
    ASSERT_TRUE(database.AddGroup("other", 0, otherGroup));
    const CMesh mesh = BlobTest::MakeMesh(40, true);
    CBlobInterface::MissingList missing;
    auto source = CBlobInDatabase::Create(group, &database);
    ASSERT_TRUE(source->Create(4, 1, missing, false));
    for (int s = 0; s < 4; ++s)
        ASSERT_TRUE(source->WriteMesh(s, 0, mesh, float(s)));
    auto target = CBlobInDatabase::Create(otherGroup, &database);
    ASSERT_TRUE(target->Create(60, 1, missing, false));

    // Set by the writing thread while the reader polls it, so it must be atomic.
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    std::thread reader(
        [&]
        {
            auto blob = source->Clone();
            // A failure here leaves only the lambda, not the test; reads then stays 0 and the last
            // check fails as well.
            ASSERT_TRUE(blob->Open());
            // Reads until the writer is done, but at least 20 times, which is five rounds over the
            // 4 steps even if writing ends first.
            while (!done || reads < 20)
            {
                const int s = reads % 4;
                CMesh read;
                float weight = 0;
                // Each step was written with its own number as weight, so a read that returns
                // another step's data counts as wrong: read 7 asks for step 3 and expects 3.
                if (!blob->ReadMesh(s, 0, read, weight) || weight != float(s) || read.GetVertexCount() != 40)
                    ++wrong;
                ++reads;
            }
        });
    // EXPECT, not ASSERT: returning early would destroy a thread that is still joinable, which
    // ends the process.
    for (int s = 0; s < 60; ++s)
        EXPECT_TRUE(target->WriteMesh(s, 0, mesh, 1.0f));
    done = true;
    // Must come before the checks and before the locals go, since the reader uses them by
    // reference.
    reader.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_GT(reads.load(), 0);
}
