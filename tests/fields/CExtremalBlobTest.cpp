#include "fields/CExtremalBlob.h"
#include "fields/ReadGridInParts.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CProgressPoll.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using FloatGrid = CExtremalBlob::FloatGrid;
using VectorGrid = CExtremalBlob::VectorGrid;
using ColorGrid = CExtremalBlob::ColorGrid;

// The five fields of one step on a 6 x 5 x 4 lattice, with values that tell the step apart.
struct Fields
{
    FloatGrid a, b{0.3f};
    VectorGrid c, d;
    ColorGrid e;

    explicit Fields(float step = 0)
    {
        const float lower[3] = {-1, -2, -3}, upper[3] = {1, 2, 3};
        const auto fit = [&](auto& g)
        {
            g.Allocate(6, 5, 4);
            g.SetCorners(lower, upper);
        };
        fit(a), fit(b), fit(c), fit(d), fit(e);
        a.GetRef(1, 2, 3) = step + 0.5f;
        b.GetRef(5, 4, 0) = step + 0.25f;
        c.GetRef(0, 0, 0) = Toolbox::CVector<float>(step, 1, 2);
        d.GetRef(2, 2, 2) = Toolbox::CVector<float>(-step, 0, 1);
        e.GetRef(3, 1, 1) = Color(step, 0.5, 0.25, Color::kRgb);
    }
};

void ExpectSame(const Fields& read, const Fields& written)
{
    EXPECT_EQ(read.a.Get(1, 2, 3), written.a.Get(1, 2, 3));
    EXPECT_TRUE(read.b.IsSet(5, 4, 0));
    EXPECT_EQ(read.b.Get(5, 4, 0), written.b.Get(5, 4, 0));
    EXPECT_EQ(read.b.GetDefault(), 0.3f);
    EXPECT_EQ(read.c.Get(0, 0, 0).x, written.c.Get(0, 0, 0).x);
    EXPECT_EQ(read.d.Get(2, 2, 2).x, written.d.Get(2, 2, 2).x);
    EXPECT_EQ(read.e.Get(3, 1, 1), written.e.Get(3, 1, 1));
    EXPECT_EQ(read.e.GetSizeZ(), 4);
    EXPECT_EQ(read.e.GetUpper()[2], 3.0f);
}

// A plain extremal blob at path holding fields as its one step.
void WriteOneStep(const std::string& path, const Fields& fields)
{
    CExtremalBlob blob;
    CBlobBase::MissingList missing;
    ASSERT_TRUE(blob.OpenOrCreate(path, 1, 1, &missing));
    ASSERT_TRUE(CExtremalBlob::WriteFields(blob, 0, fields.a, fields.b, fields.c, fields.d, fields.e));
}

// The grid's stream: its size, corners, blocks (values and flags) and default.
template <typename T> std::string StreamBytes(const SparseGridHashWithDefault<T>& grid)
{
    Toolbox::CMemoryFile file;
    EXPECT_TRUE(grid.Write(file));
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()),
                       static_cast<std::size_t>(file.Tell()));
}

// The five fields on a lattice of 66 x 63 x 64 nodes (17 x 16 x 16 blocks, the last ones partial along x and
// y), one node of seven set, a few in every block, so that their streams are long enough to be read in pieces
// on threads.
struct LargeFields : Fields
{
    LargeFields()
    {
        const float lower[3] = {-1, -2, -3}, upper[3] = {1, 2, 3};
        const auto fit = [&](auto& g)
        {
            g.Allocate(66, 63, 64);
            g.SetCorners(lower, upper);
        };
        fit(a), fit(b), fit(c), fit(d), fit(e);
        for (int z = 0; z < 64; ++z)
            for (int y = 0; y < 63; ++y)
                for (int x = 0; x < 66; ++x)
                    if ((x + 2 * y + 3 * z) % 7 == 0)
                    {
                        const float v = 0.01f * static_cast<float>(x - 2 * y + 3 * z);
                        a.GetRef(x, y, z) = v, b.GetRef(x, y, z) = -v;
                        c.GetRef(x, y, z) = Toolbox::CVector<float>(v, 1, 2);
                        d.GetRef(x, y, z) = Toolbox::CVector<float>(-v, 0, v);
                        e.GetRef(x, y, z) = Color(v, 0.5, 0.25, Color::kRgb);
                    }
        c.SetDefault(Toolbox::CVector<float>(0, 0, 1));
        e.ClearSet(5, 6, 7); // an unset node whose value is still stored
    }
};

} // namespace

TEST(CExtremalBlobTest, FieldsOfEachStepReadBackThroughOpenBlob)
{
    RegisterExtremalBlobTypes();
    StreamTest::TempFolder folder;
    const std::string path = folder.File("fields.blob");
    {
        CExtremalBlob blob;
        CBlobBase::MissingList missing;
        ASSERT_TRUE(blob.OpenOrCreate(path, 2, 1, &missing));
        for (int step = 0; step < 2; ++step)
        {
            const Fields fields(static_cast<float>(step));
            ASSERT_TRUE(
                CExtremalBlob::WriteFields(blob, step, fields.a, fields.b, fields.c, fields.d, fields.e));
        }
        EXPECT_EQ(blob.GetFileName(), path);
    }
    auto blob = CBlobBase::OpenBlob(path);
    ASSERT_TRUE(blob);
    ASSERT_NE(dynamic_cast<CExtremalBlob*>(blob.get()), nullptr);
    for (int step = 1; step >= 0; --step)
    {
        Fields read(99);
        ASSERT_TRUE(CExtremalBlob::ReadFields(*blob, step, read.a, read.b, read.c, read.d, read.e));
        ExpectSame(read, Fields(static_cast<float>(step)));
    }

    // A missing target reads nothing.
    Fields read(99);
    CExtremalBlob::CExtremalItem item;
    item.SetTargets(&read.a, &read.b, &read.c, nullptr, &read.e);
    EXPECT_FALSE(blob->ReadItem(0, 0, item));
    EXPECT_EQ(read.a.Get(1, 2, 3), 99.5f);
}

TEST(CExtremalBlobTest, GridsOfDifferentLatticesMakeTheItemUnreadable)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("odd.blob");
    Fields fields;
    fields.d.Allocate(6, 5, 5);
    WriteOneStep(path, fields);
    CExtremalBlob blob;
    ASSERT_TRUE(blob.Open(path));
    Fields read;
    EXPECT_FALSE(CExtremalBlob::ReadFields(blob, 0, read.a, read.b, read.c, read.d, read.e));
    EXPECT_FALSE(CExtremalBlob::ReadSurfaceFields(blob, 0, read.c, read.d, read.e));
}

// The surface's read passes over A and B but still compares their lattices with the others'.
TEST(CExtremalBlobTest, PassedOverGridsOfAnotherLatticeMakeTheItemUnreadable)
{
    StreamTest::TempFolder folder;
    for (const bool moveA : {true, false})
    {
        const std::string path = folder.File(moveA ? "a.blob" : "b.blob");
        Fields fields;
        const float lower[3] = {-1, -2, -3}, upper[3] = {1, 2, 4};
        (moveA ? fields.a : fields.b).SetCorners(lower, upper);
        WriteOneStep(path, fields);
        CExtremalBlob blob;
        ASSERT_TRUE(blob.Open(path));
        Fields read;
        EXPECT_FALSE(CExtremalBlob::ReadSurfaceFields(blob, 0, read.c, read.d, read.e));
    }
}

TEST(CExtremalBlobTest, SpanningBlobSpreadsStepsOverNumberedParts)
{
    RegisterExtremalBlobTypes();
    StreamTest::TempFolder folder;
    const std::string path = folder.File("fields.blob");
    const Fields sample;
    {
        CExtremalSpanningBlob blob;
        CBlobBase::MissingList missing;
        // An item estimate of 2^31 bytes puts each step in a part of its own.
        ASSERT_TRUE(blob.OpenOrCreateParts(path, 3, 1, 1u << 31, &missing));
        EXPECT_EQ(missing.size(), 3u);
        for (int step = 0; step < 3; ++step)
        {
            const Fields fields(static_cast<float>(step));
            ASSERT_TRUE(
                CExtremalBlob::WriteFields(blob, step, fields.a, fields.b, fields.c, fields.d, fields.e));
        }
    }
    EXPECT_TRUE(std::filesystem::exists(folder.File("02.fields.blob")));
    auto blob = CBlobBase::OpenBlob(path);
    ASSERT_TRUE(blob);
    ASSERT_NE(dynamic_cast<CExtremalSpanningBlob*>(blob.get()), nullptr);
    Fields read(99);
    ASSERT_TRUE(CExtremalBlob::ReadFields(*blob, 2, read.a, read.b, read.c, read.d, read.e));
    ExpectSame(read, Fields(2));
}

// The blocks of long grid streams are decoded in pieces on threads: on 1, 2, 3 and one per core the five
// grids read are the ones written, and the surface's read (A and B passed over) gives the same C, D and E.
TEST(CExtremalBlobTest, EveryThreadCountReadsTheSameGrids)
{
    RegisterExtremalBlobTypes();
    StreamTest::TempFolder folder;
    const std::string path = folder.File("large.blob");
    const LargeFields fields;
    WriteOneStep(path, fields);
    CExtremalBlob blob;
    ASSERT_TRUE(blob.Open(path));
    for (const int threads : {1, 2, 3, 0})
    {
        SCOPED_TRACE(threads);
        Fields read(99);
        ASSERT_TRUE(CExtremalBlob::ReadFields(blob, 0, read.a, read.b, read.c, read.d, read.e, threads));
        EXPECT_TRUE(StreamBytes(read.a) == StreamBytes(fields.a));
        EXPECT_TRUE(StreamBytes(read.b) == StreamBytes(fields.b));
        EXPECT_TRUE(StreamBytes(read.c) == StreamBytes(fields.c));
        EXPECT_TRUE(StreamBytes(read.d) == StreamBytes(fields.d));
        EXPECT_TRUE(StreamBytes(read.e) == StreamBytes(fields.e));
        EXPECT_EQ(read.c.GetPresentBlockCount(), 17 * 16 * 16);
        Fields surface(99);
        ASSERT_TRUE(CExtremalBlob::ReadSurfaceFields(blob, 0, surface.c, surface.d, surface.e, threads));
        EXPECT_TRUE(StreamBytes(surface.c) == StreamBytes(fields.c));
        EXPECT_TRUE(StreamBytes(surface.d) == StreamBytes(fields.d));
        EXPECT_TRUE(StreamBytes(surface.e) == StreamBytes(fields.e));
        EXPECT_EQ(surface.a.Get(1, 2, 3), 99.5f) << "A is passed over";
    }

    // A stream that repeats a block index (the later block replaces the earlier) and one that ends early read
    // as the grid's own Read reads them.
    std::string repeated = StreamBytes(fields.c);
    const std::size_t record = 4 + 64 * 12 + 64, first = 40;
    repeated.replace(first + 4200 * record, 4, repeated.substr(first + 3000 * record, 4));
    for (const std::string& bytes : {repeated, repeated.substr(0, repeated.size() - 100 * record)})
    {
        Toolbox::CMemoryFile stream, again;
        ASSERT_TRUE(stream.Assign(bytes.data(), bytes.size()));
        ASSERT_TRUE(again.Assign(bytes.data(), bytes.size()));
        VectorGrid inParts(Toolbox::CVector<float>(7, 7, 7)), whole(Toolbox::CVector<float>(7, 7, 7));
        const bool read = whole.Read(again);
        EXPECT_EQ(ReadGridInParts(stream, inParts, 0), read);
        EXPECT_TRUE(StreamBytes(inParts) == StreamBytes(whole));
    }
}

// A write whose poll answers stop ends there: the item stays unwritten (a later open reads nothing there)
// and the manager is asked nothing more; a write whose poll goes on stores the fields as one without.
TEST(CExtremalBlobTest, AStoppedWriteLeavesTheItemUnwritten)
{
    RegisterExtremalBlobTypes();
    StreamTest::TempFolder folder;
    const LargeFields fields;
    for (const bool goOn : {false, true})
    {
        SCOPED_TRACE(goOn);
        const std::string path = folder.File(goOn ? "written.blob" : "stopped.blob");
        std::pair<int, bool> asked{0, goOn};
        CProgressManager progress;
        progress.SetProgressCallback(
            [](int, int, void* data)
            {
                auto* a = static_cast<std::pair<int, bool>*>(data);
                ++a->first;
                return a->second;
            },
            &asked);
        {
            CExtremalBlob blob;
            CBlobBase::MissingList missing;
            ASSERT_TRUE(blob.OpenOrCreate(path, 1, 1, &missing));
            CProgressPoll poll(&progress);
            EXPECT_EQ(goOn, CExtremalBlob::WriteFields(blob, 0, fields.a, fields.b, fields.c, fields.d,
                                                       fields.e, &poll));
            if (!goOn)
            {
                EXPECT_EQ(1, asked.first) << "a stop answer is final";
            }
        }
        CExtremalBlob again;
        ASSERT_TRUE(again.Open(path));
        Fields read(99);
        ASSERT_TRUE(CExtremalBlob::ReadFields(again, 0, read.a, read.b, read.c, read.d, read.e));
        if (!goOn)
        {
            EXPECT_TRUE(StreamBytes(read.c) == StreamBytes(Fields(99).c)) << "an unwritten item reads as nothing";
            continue;
        }
        EXPECT_TRUE(StreamBytes(read.c) == StreamBytes(fields.c));
        EXPECT_TRUE(StreamBytes(read.e) == StreamBytes(fields.e));
    }
}
