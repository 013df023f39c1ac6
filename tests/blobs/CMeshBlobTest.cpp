// Mesh blobs: item sizes, round trips of meshes and extra info, whole-step merging, older versions
// written byte by byte, and damaged items that must leave the target mesh alone.

#include "blobs/BlobTestSupport.h"

#include "blobs/CMeshBlob.h"

#include "toolbox/CSimplePointSet.h"

using namespace BlobTest;

namespace
{

// Missing marks and flags differ from point to point, so that neither can be mistaken for the
// other after a round trip.
CSimplePointSet MakePoints()
{
    CSimplePointSet points;
    points.AddPoint(Toolbox::CPoint<float>(1, 2, 3), false, 0);
    points.AddPoint(Toolbox::CPoint<float>(4, 5, 6), true, 2);
    points.AddPoint(Toolbox::CPoint<float>(7, 8, 9), false, 1);
    return points;
}

} // namespace

TEST(CMeshBlob, ItemSizesFollowTheLayout)
{
    TempFolder folder;
    for (const bool colored : {true, false})
    {
        const std::string path = folder.File(colored ? "c.blob" : "p.blob");
        CMeshBlob blob;
        ASSERT_TRUE(blob.OpenOrCreate(path, 1, 1, nullptr));
        ASSERT_TRUE(blob.WriteMesh(0, 0, MakeMesh(4, colored), 0.5f));
        blob.Close();
        // The 28 bytes are the mark (4), the header (16) and one item and one info offset (8). An
        // item has 13 bytes for weight, two counts and colour flag, 96 for four positions and
        // normals, and 24 for two triangles, which makes 133. Colours add three bytes per vertex:
        // 133 + 12 = 145.
        EXPECT_EQ(28u + (colored ? 145u : 133u), ReadRawFile(path).size());
    }
}

TEST(CMeshBlob, MeshesAndInfoRoundTrip)
{
    TempFolder folder;
    const std::string path = folder.File("m.blob");
    // The vertex counts 5, 4 and 6 all differ, and the uncoloured mesh stands between two coloured
    // ones, so a mixed-up item is noticed.
    const CMesh a = MakeMesh(5, true, 1.0f), b = MakeMesh(4, false, 2.0f), c = MakeMesh(6, true, 3.0f);
    const CSimplePointSet points = MakePoints();
    {
        CMeshBlob blob;
        ASSERT_TRUE(blob.OpenOrCreate(path, 2, 3, nullptr));
        // The items are written in the order 2, 0, 1, so their place in the file does not follow
        // their index and reading has to go through the offset table.
        ASSERT_TRUE(blob.WriteMesh(1, 2, c, 0.25f));
        ASSERT_TRUE(blob.WriteMesh(1, 0, a, 0.5f));
        ASSERT_TRUE(blob.WriteMesh(1, 1, b, 0.75f));
        ASSERT_TRUE(blob.WriteInfo(1, points, {1.5f, 2.5f, 3.5f}, 0.125f, {4, 3, 2, 1}));
    }
    CMeshBlob blob;
    ASSERT_TRUE(blob.Open(path));
    CMesh mesh;
    float weight = 0;
    ASSERT_TRUE(blob.ReadMesh(1, 2, mesh, weight));
    EXPECT_EQ(0.25f, weight);
    ExpectSameMesh(c, mesh);
    // The target still holds the coloured mesh c, which the uncoloured b has to replace
    // completely.
    ASSERT_TRUE(blob.ReadMesh(1, 1, mesh, weight));
    ExpectSameMesh(b, mesh);
    // The bounds are derived after reading.
    EXPECT_EQ(6.0f, mesh.GetBounds().GetMaxX());

    // An entry never written: true, mesh unchanged, weight 1.
    ASSERT_TRUE(blob.ReadMesh(0, 0, mesh, weight));
    EXPECT_EQ(1.0f, weight);
    ExpectSameMesh(b, mesh);

    // The whole step: the three meshes merged with shifted triangles.
    ASSERT_TRUE(blob.ReadMesh(1, -1, mesh, weight));
    EXPECT_EQ(15, mesh.GetVertexCount());
    // MakeMesh gives two triangles fewer than vertices, so the meshes of 5, 4 and 6 vertices add
    // 3, 2 and 4.
    EXPECT_EQ(3 + 2 + 4, mesh.GetTriangleCount());
    // Merging goes in item order. Vertices 0 to 4 and triangles 0 to 2 come from a, so triangle 3
    // is the first of b and its corner 0 moves to 5. The first of c is triangle 5, and its corner
    // moves by 5 + 4 = 9.
    EXPECT_EQ(5, mesh.GetTriangle(3).GetVertex(0));
    EXPECT_EQ(9, mesh.GetTriangle(5).GetVertex(0));
    // The stored weights 0.5, 0.75 and 0.25 are not combined, and a whole step reports 1.
    EXPECT_EQ(1.0f, weight);

    CSimplePointSet read;
    std::array<float, 3> centroid{};
    float scale = 0;
    std::array<int, 4> frame{};
    ASSERT_TRUE(blob.ReadInfo(1, read, centroid, scale, frame));
    ASSERT_EQ(3, read.GetCount());
    EXPECT_TRUE(read.IsMissing(1));
    EXPECT_EQ(2, read.GetFlag(1));
    EXPECT_EQ(1, read.GetFlag(2));
    EXPECT_EQ(8.0f, read.GetPoint(2)->y);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::array<float, 3>{1.5f, 2.5f, 3.5f}), centroid);
    EXPECT_EQ(0.125f, scale);
    EXPECT_EQ((std::array<int, 4>{4, 3, 2, 1}), frame);
    // A step without info changes nothing.
    ASSERT_TRUE(blob.ReadInfo(0, read, centroid, scale, frame));
    EXPECT_EQ(3, read.GetCount());
}

// Version 256: no colour flag (colours always stored) and no point flags; big-endian, byte by byte.
TEST(CMeshBlob, Version256BigEndianIsRead)
{
    TempFolder folder;
    const std::string path = folder.File("old.blob");
    BigEndianBytes b;
    // After the mark come version, kind 2 for a mesh blob, one step, one item, the item offset and
    // an info offset of 0 that is patched further down.
    b.Bytes({4, 3, 2, 1}).U32(256).U32(2).U32(1).U32(1).U32(28).U32(0);
    // Item at 28: weight 0.5, V 3, T 1, positions, colours, normals, one triangle.
    b.U32(0x3F000000).U32(3).U32(1);
    for (int i = 0; i < 9; ++i)
        b.U32(i == 3 ? 0x3F800000 : 0); // vertex 1 at x = 1
    // Each vertex has three colour bytes, so the colour of vertex 1 starts with 40.
    b.Bytes({10, 20, 30, 40, 50, 60, 70, 80, 90});
    for (int i = 0; i < 3; ++i)
        b.U32(0).U32(0).U32(0x3F800000);
    b.U32(0).U32(1).U32(2);
    const auto bytes = b.Get();
    // Extra info appended: one point without flags, centroid, scale, four ints.
    auto withInfo = bytes;
    // The info starts where the item ends: 28 + 12 + 36 + 9 + 36 + 12 = 133.
    const std::uint32_t infoAt = std::uint32_t(withInfo.size());
    BigEndianBytes info;
    info.U32(1)
        .U32(0x40000000)
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0x3F800000)
        .U32(1)
        .U32(2)
        .U32(3)
        .U32(4);
    withInfo.insert(withInfo.end(), info.Get().begin(), info.Get().end());
    // Bytes 24 to 27 are the info offset, stored with the highest byte first to match the mark.
    // For 133 only the last of them is not zero.
    withInfo[24] = std::uint8_t(infoAt >> 24);
    withInfo[25] = std::uint8_t(infoAt >> 16);
    withInfo[26] = std::uint8_t(infoAt >> 8);
    withInfo[27] = std::uint8_t(infoAt);
    WriteRawFile(path, withInfo);

    std::string error;
    auto opened = CBlobBase::OpenBlob(path, error);
    ASSERT_NE(nullptr, opened) << error;
    // OpenBlob returns the base type, and the cast both checks the kind of blob made and gives
    // access to ReadMesh and ReadInfo.
    auto* blob = dynamic_cast<CMeshBlob*>(opened.get());
    ASSERT_NE(nullptr, blob);
    CMesh mesh;
    float weight = 0;
    ASSERT_TRUE(blob->ReadMesh(0, 0, mesh, weight));
    EXPECT_EQ(0.5f, weight);
    ASSERT_EQ(3, mesh.GetVertexCount());
    EXPECT_TRUE(mesh.IsColored());
    EXPECT_EQ(1.0f, mesh.GetVertex(1).x);
    EXPECT_EQ(40, mesh.GetVertexColor(1)[0]);
    EXPECT_EQ(2, mesh.GetTriangle(0).GetVertex(2));
    CSimplePointSet points;
    std::array<float, 3> centroid{};
    float scale = 0;
    std::array<int, 4> frame{};
    ASSERT_TRUE(blob->ReadInfo(0, points, centroid, scale, frame));
    ASSERT_EQ(1, points.GetCount());
    // The file has no flags for this point, and it must then count as present.
    EXPECT_FALSE(points.IsMissing(0));
    EXPECT_EQ(2.0f, points.GetPoint(0)->x);
    EXPECT_EQ(1.0f, scale);
    EXPECT_EQ(4, frame[3]);
}

// Damaged items are refused and leave the target mesh and weight as they were.
TEST(CMeshBlob, DamagedItemsLeaveTheTargetAlone)
{
    TempFolder folder;
    // The 18 zero words are the positions and normals of three vertices, so the layout is only
    // right for v 3 and t 1. Any other count claims more than the item holds.
    const auto item = [](std::uint32_t v, std::uint32_t t, int corner, bool cut)
    {
        BigEndianBytes b;
        b.Bytes({4, 3, 2, 1}).U32(258).U32(2).U32(1).U32(1).U32(28).U32(0);
        b.U32(0x3F000000).U32(v).U32(t).Bytes({0});
        for (int i = 0; i < 18; ++i)
            b.U32(0);
        b.U32(0).U32(1).U32(std::uint32_t(corner));
        auto bytes = b.Get();
        // Three bytes less leave only one byte of the last index.
        if (cut)
            bytes.resize(bytes.size() - 3);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // With 0x40000000 vertices, 12 bytes each come to 0x300000000, whose lower 32 bits are 0. A
    // size check done in 32 bits would let that count through.
    const std::vector<Case> cases = {
        {"triangle index equal to V", item(3, 1, 3, false)},
        {"negative triangle index", item(3, 1, -1, false)},
        {"V beyond the bytes left", item(0x40000000, 1, 2, false)},
        {"T beyond the bytes left", item(3, 0x7fffffff, 2, false)},
        {"item cut short", item(3, 1, 2, true)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder.File("d.blob");
        WriteRawFile(path, c.bytes);
        CMeshBlob blob;
        // Header and offset table are intact in every case, so opening succeeds and the damage
        // shows only when the item is read.
        ASSERT_TRUE(blob.Open(path));
        CMesh mesh = MakeMesh(4, true);
        float weight = 3.0f;
        EXPECT_FALSE(blob.ReadMesh(0, 0, mesh, weight));
        // The weight does not keep its 3 but is 1 after a refused read. The mesh is what stays
        // unchanged.
        EXPECT_EQ(1.0f, weight);
        ExpectSameMesh(MakeMesh(4, true), mesh);
    }
    // The intact form of the same item reads.
    const std::string path = folder.File("ok.blob");
    // This shows that the refusals above come from the damage and not from the hand-made layout.
    WriteRawFile(path, item(3, 1, 2, false));
    CMeshBlob blob;
    ASSERT_TRUE(blob.Open(path));
    CMesh mesh;
    float weight = 0;
    EXPECT_TRUE(blob.ReadMesh(0, 0, mesh, weight));
    EXPECT_EQ(1, mesh.GetTriangleCount());
}

// A whole-step read in which one item is damaged changes nothing.
TEST(CMeshBlob, WholeStepWithADamagedItemChangesNothing)
{
    TempFolder folder;
    const std::string path = folder.File("m.blob");
    {
        CMeshBlob blob;
        ASSERT_TRUE(blob.OpenOrCreate(path, 1, 2, nullptr));
        ASSERT_TRUE(blob.WriteMesh(0, 0, MakeMesh(4, false), 1.0f));
        ASSERT_TRUE(blob.WriteMesh(0, 1, MakeMesh(5, false), 1.0f));
    }
    auto bytes = ReadRawFile(path);
    // Item 1 was written last, so the cut leaves item 0 whole. The read can succeed on the first
    // mesh and fail on the second, and must not have touched the target by then.
    bytes.resize(bytes.size() - 2); // the second item loses its last index bytes
    WriteRawFile(path, bytes);
    CMeshBlob blob;
    ASSERT_TRUE(blob.Open(path));
    CMesh mesh = MakeMesh(3, true);
    float weight = 0;
    EXPECT_FALSE(blob.ReadMesh(0, -1, mesh, weight));
    ExpectSameMesh(MakeMesh(3, true), mesh);
}
