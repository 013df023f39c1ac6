#include "fields/CExtremalBlob.h"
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
    {
        CExtremalBlob blob;
        CBlobBase::MissingList missing;
        ASSERT_TRUE(blob.OpenOrCreate(path, 1, 1, &missing));
        ASSERT_TRUE(CExtremalBlob::WriteFields(blob, 0, fields.a, fields.b, fields.c, fields.d, fields.e));
    }
    CExtremalBlob blob;
    ASSERT_TRUE(blob.Open(path));
    Fields read;
    EXPECT_FALSE(CExtremalBlob::ReadFields(blob, 0, read.a, read.b, read.c, read.d, read.e));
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
