// Spanning blobs: part sizes and names, forwarding, recreating single parts, and damaged headers.

#include "blobs/BlobTestSupport.h"

#include "blobs/CMeshSpanningBlob.h"

#include "toolbox/CSimplePointSet.h"

#include <filesystem>

using namespace BlobTest;
using Missing = CBlobBase::MissingList;

namespace
{

// The range is half open and each step has the single item 0, so Steps(35, 70) lists the 35
// entries from (35, 0) to (69, 0).
Missing Steps(int from, int to)
{
    Missing list;
    for (int s = from; s < to; ++s)
        list.emplace_back(s, 0);
    return list;
}

// The weight of each item is its step number over all parts, so a reader can tell which step it
// got. A step with both item and extra info written is not listed as missing later, which the
// tests rely on.
void WriteAll(CSpanningBlob<CMeshBlob>& blob, int steps)
{
    const CMesh mesh = MakeMesh(3, false);
    const CSimplePointSet points;
    for (int s = 0; s < steps; ++s)
    {
        CMeshBlob::CMeshItem item(nullptr, &mesh, float(s));
        ASSERT_TRUE(blob.WriteItem(s, 0, item)) << s;
        CMeshBlob::CMeshExtraInfo info(CMeshBlob::CMeshExtraInfo::CConstData{&points, {}, 0, {}});
        ASSERT_TRUE(blob.WriteExtraInfo(s, info));
    }
}

} // namespace

TEST(SpanningPartPath, NamesPartsBesideTheHeader)
{
    EXPECT_EQ("/d/00.edge.blob", SpanningPartPath("/d/edge.blob", 0));
    EXPECT_EQ("/d/07.edge.blob", SpanningPartPath("/d/edge.blob", 7));
    // The number is padded to two digits but not cut, so part 100 takes three.
    EXPECT_EQ("/d/100.edge.blob", SpanningPartPath("/d/edge.blob", 100));
    EXPECT_EQ("01.e", SpanningPartPath("e", 1));
    EXPECT_EQ(35, SpanningStepsPerPart(1, 60000000u));
    // Two items of 2^30 bytes make one step of exactly 2^31, which still fits. Three items do not,
    // and 0 says that not even one step fits in a part.
    EXPECT_EQ(1, SpanningStepsPerPart(2, 1u << 30));
    EXPECT_EQ(0, SpanningStepsPerPart(3, 1u << 30));
    EXPECT_EQ(0, SpanningStepsPerPart(0, 100));
    EXPECT_EQ(0, SpanningStepsPerPart(1, 0));
}

TEST(CSpanningBlob, SplitsStepsOverPartsAndRecreatesOnlyWhatIsMissing)
{
    TempFolder folder;
    const std::string path = folder.File("edge.blob");
    {
        CMeshSpanningBlob blob;
        Missing missing;
        ASSERT_TRUE(blob.OpenOrCreateParts(path, 80, 1, 60000000u, &missing));
        EXPECT_EQ(Steps(0, 80), missing);
        // 80 steps at 35 per part give parts of 35, 35 and 10.
        EXPECT_EQ(3u, blob.GetPartCount());
        WriteAll(blob, 80);
    }
    // The header file holds only the mark and seven words, 4 + 7 x 4 = 32 bytes. All meshes are in
    // the parts.
    EXPECT_EQ(32u, ReadRawFile(path).size());
    // Frame 70 is step 0 of part 2, which holds 10 steps.
    {
        CMeshBlob part;
        ASSERT_TRUE(part.Open(folder.File("02.edge.blob")));
        EXPECT_EQ(10, part.GetStepCount());
        CMesh mesh;
        float weight = 0;
        ASSERT_TRUE(part.ReadMesh(0, 0, mesh, weight));
        EXPECT_EQ(70.0f, weight);
    }
    // OpenBlob makes a spanning mesh blob opened on its parts.
    {
        auto blob = CBlobBase::OpenBlob(path);
        ASSERT_NE(nullptr, blob);
        EXPECT_EQ(80, blob->GetStepCount());
        EXPECT_NE(nullptr, dynamic_cast<CSpanningBlob<CMeshBlob>*>(blob.get()));
        CMesh mesh;
        CMeshBlob::CMeshItem item(&mesh, nullptr);
        // Step 41 is forwarded to part 1 as its step 41 - 35 = 6, and the weight shows that the
        // right one was read.
        ASSERT_TRUE(blob->ReadItem(41, 0, item));
        EXPECT_EQ(41.0f, item.GetWeight());
        EXPECT_EQ(3, mesh.GetVertexCount());
        EXPECT_FALSE(blob->ReadItem(80, 0, item));
    }
    // A deleted part is recreated alone.
    std::filesystem::remove(folder.File("01.edge.blob"));
    {
        CMeshSpanningBlob blob;
        // Open needs every part to be there and creates none. Recreating is left to
        // OpenOrCreateParts.
        EXPECT_FALSE(blob.Open(path));
        Missing missing;
        ASSERT_TRUE(blob.OpenOrCreateParts(path, 80, 1, 60000000u, &missing));
        EXPECT_EQ(Steps(35, 70), missing);
    }
    // More steps: a new header; parts 00 and 01 keep their entries, part 02 is replaced with 20 steps.
    {
        CMeshSpanningBlob blob;
        Missing missing;
        ASSERT_TRUE(blob.OpenOrCreateParts(path, 90, 1, 60000000u, &missing));
        // Steps 35 to 69 are still listed because part 01 was recreated above but never filled.
        // Steps 70 to 89 belong to the new part 02, so the entries written earlier for 70 to 79
        // are gone too.
        EXPECT_EQ(Steps(35, 90), missing);
    }
}

TEST(CSpanningBlob, BadSizesAndDamagedHeadersAreRefused)
{
    TempFolder folder;
    const std::string path = folder.File("s.blob");
    CMeshSpanningBlob blob;
    Missing missing;
    EXPECT_FALSE(blob.OpenOrCreateParts(path, 5, 0, 100u, &missing));
    // One step would take 3 x 2^30 bytes, more than a part can hold.
    EXPECT_FALSE(blob.OpenOrCreateParts(path, 5, 3, 1u << 30, &missing));
    // The plain call passes no item size, so the number of steps per part cannot be worked out.
    EXPECT_FALSE(blob.OpenOrCreate(path, 5, 1, &missing));
    EXPECT_FALSE(std::filesystem::exists(path));

    // The order of the words is version, kind 4 for a spanning header, kind of the parts, steps,
    // items, item size and steps per part.
    const auto header =
        [](int partKind, std::uint32_t steps, std::uint32_t items, std::uint32_t size, std::uint32_t perPart)
    {
        return BigEndianBytes()
            .Bytes({4, 3, 2, 1})
            .U32(258)
            .U32(4)
            .U32(std::uint32_t(partKind))
            .U32(steps)
            .U32(items)
            .U32(size)
            .U32(perPart)
            .Get();
    };
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // One item of 2^30 bytes gives 2 steps per part, so 5 contradicts the size. The case with the
    // missing part has a consistent header and fails only because no part file exists.
    const std::vector<Case> cases = {
        {"steps per part 0", header(2, 3, 1, 100, 0)},
        {"steps per part not following from the size", header(2, 3, 1, 1u << 30, 5)},
        {"item size 0", header(2, 3, 1, 0, 1)},
        {"part kind of composition blobs", header(5, 3, 1, 1u << 30, 2)},
        {"missing part file", header(2, 3, 1, 1u << 30, 2)},
        {"header cut short", std::vector<unsigned char>(20, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteRawFile(path, c.bytes);
        EXPECT_FALSE(blob.Open(path));
        EXPECT_FALSE(blob.IsOpen());
    }
    // A header of another part kind is not replaced.
    WriteRawFile(path, header(5, 3, 1, 1u << 30, 2));
    // Steps, items and size match the header on disk and only the part kind differs, so the
    // refusal is due to the kind.
    EXPECT_FALSE(blob.OpenOrCreateParts(path, 3, 1, 1u << 30, &missing));
    EXPECT_EQ(header(5, 3, 1, 1u << 30, 2), ReadRawFile(path));
}
