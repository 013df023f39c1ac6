// Landmark record sets: file sizes, full round trips, older stream versions, a big-endian file written
// byte by byte, damaged streams that must leave the record set alone, and composition blobs.

#include "blobs/BlobTestSupport.h"

#include "blobs/CCompositionSpanningBlob.h"
#include "blobs/CLandmarkRecordSet.h"

#include <filesystem>

using namespace BlobTest;

namespace
{

// Green is derived from shade and b is negative, so a halved value and a sign have to survive the
// stream as well.
CRecordHeader Header(const std::string& name, float shade)
{
    CRecordHeader header;
    header.name = name;
    header.red = shade;
    header.green = shade / 2;
    header.blue = 0.25f;
    header.alpha = 0.5f;
    header.a = 11;
    header.b = -12;
    return header;
}

// The record follows from x and c alone, so a test can rebuild the expected value by repeating the
// call. Point(2, 6) is named "p2", has red 0.2, lies at (2, 3, 4) and carries c 6. The name uses x
// cut to an integer.
CPointRecord Point(float x, int c)
{
    return CPointRecord{Header("p" + std::to_string(int(x)), x / 10), x, x + 1, x + 2, c};
}

// A record set with every array and an image filled.
CLandmarkRecordSet FullSet()
{
    CLandmarkRecordSet set;
    set.AppendRecord(Point(1, 5));
    set.twoPoints.push_back(CTwoPointRecord{Header("two", 0.1f), Point(2, 6), Point(3, 7), 8});
    CEightPointRecord eight;
    // Only the last of the eight points is set, so a reader that stops early or shifts the array
    // gives a different record.
    eight.points[7] = Point(4, 9);
    eight.k = 13;
    set.eightPoints.push_back(eight);
    set.AddToArray3(CTwoPointRecord{});
    CThreePointRecord three;
    three.points[2] = Point(5, 1);
    set.threePoints.push_back(three);
    set.pointLists.push_back(CPointListRecord{Header("list", 0.2f), {Point(6, 2), Point(7, 3)}, 4});
    CMeshRecord mesh;
    mesh.header = Header("mesh", 0.3f);
    mesh.vertices = {Point(8, 0), Point(9, 0), Point(10, 0)};
    // The corners 0, 1 and 2 index the three vertices added just above.
    mesh.triangles.push_back(CTriangleRecord{Header("t", 0), {0, 1, 2}, 0});
    set.AddToArray6(mesh);
    CGridRecord grid;
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a set.
    EXPECT_TRUE(grid.SetGrid(2, 3, {1, 2, 3, 4, 5}));
    // A grid of 2 x 3 has six values, so index 5 is the last one and lies beyond the five numbers
    // passed in. The values of a default grid are empty, so SetGrid has to come before this write.
    grid.values[5] = 42.0f;
    grid.v = 17;
    set.grids.push_back(grid);
    // A grid without values sits behind a filled one, to show that an empty grid keeps its place
    // in the array.
    set.grids.push_back(CGridRecord{});
    CRGBImage image;
    // Four pixels of three bytes each make the 12 bytes for a 2 x 2 image.
    const std::uint8_t pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    image.Create(2, 2, "some comment", pixels);
    set.AddImage(image);
    return set;
}

// Image comments are left out of the comparison because a saved set does not bring them back. A
// failed ASSERT in here ends only this helper, and the calling test goes on.
void ExpectSameSet(const CLandmarkRecordSet& a, const CLandmarkRecordSet& b)
{
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.twoPoints, b.twoPoints);
    EXPECT_EQ(a.eightPoints, b.eightPoints);
    EXPECT_EQ(a.segments, b.segments);
    EXPECT_EQ(a.threePoints, b.threePoints);
    EXPECT_EQ(a.pointLists, b.pointLists);
    EXPECT_EQ(a.meshes, b.meshes);
    EXPECT_EQ(a.grids, b.grids);
    // The sizes must agree before the loop, which indexes both arrays with the same i.
    ASSERT_EQ(a.images.size(), b.images.size());
    for (std::size_t i = 0; i < a.images.size(); ++i)
    {
        EXPECT_EQ(a.images[i].GetWidth(), b.images[i].GetWidth());
        EXPECT_TRUE(std::ranges::equal(a.images[i].GetPixels(), b.images[i].GetPixels()));
    }
}

} // namespace

TEST(CLandmarkRecordSet, EmptySetFileIs44Bytes)
{
    TempFolder folder;
    const std::string path = folder.File("e.comp");
    ASSERT_TRUE(CLandmarkRecordSet().SaveFile(path));
    const auto bytes = ReadRawFile(path);
    // The 44 bytes are a byte order mark of 4 and ten words of 4: the version and nine record
    // counts.
    ASSERT_EQ(44u, bytes.size());
    Toolbox::CMemoryFile file;
    ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
    // The mark has to be consumed first, otherwise the word array would start four bytes too
    // early.
    ASSERT_TRUE(file.ReadByteOrderMark());
    unsigned words[10] = {};
    ASSERT_TRUE(file.ReadUIntArray(words, 10));
    EXPECT_EQ(258u, words[0]);
    EXPECT_TRUE(std::all_of(words + 1, words + 10, [](unsigned w) { return w == 0; }));
}

TEST(CLandmarkRecordSet, FileRoundTripKeepsEveryFieldButImageComments)
{
    TempFolder folder;
    const std::string path = folder.File("f.comp");
    const CLandmarkRecordSet set = FullSet();
    std::string error;
    ASSERT_TRUE(set.SaveFile(path, error)) << error;
    CLandmarkRecordSet read;
    ASSERT_TRUE(read.LoadFile(path, error)) << error;
    ExpectSameSet(set, read);
    // The text given in FullSet is not stored, so every image read from a file gets this fixed
    // comment instead.
    EXPECT_EQ("Created by Pembrick's Imaging Library", read.images[0].GetComment());
    EXPECT_TRUE(read.grids[1].values.empty());
    EXPECT_EQ(42.0f, read.grids[0].values[5]);
}

// Streams of versions 256 and 257 lack the grids and the images; a version above 258 is refused.
TEST(CLandmarkRecordSet, OlderVersionsLoadAndNewerAreRefused)
{
    for (const unsigned version : {256u, 257u, 259u})
    {
        SCOPED_TRACE(version);
        Toolbox::CMemoryFile file;
        ASSERT_TRUE(file.WriteVersion(version));
        // The counts come in stream order, with points first and grids eighth. Version 256 has
        // only seven of them, so the trailing 1 is not written for it and no grid follows.
        const unsigned counts[8] = {1, 0, 0, 0, 0, 0, 0, 1};
        ASSERT_TRUE(file.WriteUIntArray(counts, version >= 257 ? 8 : 7));
        ASSERT_TRUE(Point(1, 2).Write(file));
        if (version >= 257)
        {
            CGridRecord grid;
            grid.SetGrid(1, 1, {});
            ASSERT_TRUE(grid.Write(file));
        }
        // Writing left the position at the end, so the stream has to be rewound before Load can
        // find the version.
        ASSERT_TRUE(file.Seek(0, Toolbox::CGenericFile::kSeekSet));
        // The target starts full, so a successful Load must replace its content and not append to
        // it. The images and meshes that the stream lacks have to be gone afterwards, while a
        // refused version leaves the one image in place.
        CLandmarkRecordSet set = FullSet();
        if (version > 258)
        {
            EXPECT_FALSE(set.Load(file));
            EXPECT_EQ(1u, set.images.size());
            continue;
        }
        ASSERT_TRUE(set.Load(file));
        // Load leaves the version it found in the file object, which the record readers can then
        // go by.
        EXPECT_EQ(version, file.GetVersion());
        ASSERT_EQ(1u, set.points.size());
        EXPECT_EQ(Point(1, 2), set.points[0]);
        EXPECT_EQ(version >= 257 ? 1u : 0u, set.grids.size());
        EXPECT_TRUE(set.images.empty());
        EXPECT_TRUE(set.meshes.empty());
    }
}

// A ".comp" file written byte by byte in big-endian order: one point, one mesh of one vertex and one
// triangle, one 1 x 1 image.
TEST(CLandmarkRecordSet, BigEndianFileIsRead)
{
    TempFolder folder;
    const std::string path = folder.File("b.comp");
    // Every record starts with this header: the name, two integers and four colour floats.
    // 0x3F800000 is 1.0, so red and the last float are 1 and the two between are 0.
    const auto header = [](BigEndianBytes& b, const std::string& name)
    { b.Text(name).U32(3).U32(3).U32(0x3F800000).U32(0).U32(0).U32(0x3F800000); };
    BigEndianBytes b;
    // The bytes 4, 3, 2, 1 mark big-endian order. After version 258 come nine counts, of which the
    // first (points), the seventh (meshes) and the ninth (images) are 1.
    b.Bytes({4, 3, 2, 1}).U32(258).U32(1).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1).U32(0).U32(1);
    header(b, "pt");
    b.U32(0x40000000).U32(0).U32(0xBF800000).U32(3); // (2, 0, -1), c 3
    header(b, "m");
    // The vertex count and the triangle count both stand before the first vertex.
    b.U32(1).U32(1);
    header(b, "");
    b.U32(0).U32(0).U32(0).U32(5);
    header(b, "tri");
    // All three corners are 0, the only valid index in a mesh of one vertex.
    b.U32(0).U32(0).U32(0).U32(0);
    b.U32(1); // k
    // Width and height are followed by the three bytes of the single pixel.
    b.U32(1).U32(1).Bytes({200, 100, 50});
    WriteRawFile(path, b.Get());
    CLandmarkRecordSet set;
    std::string error;
    ASSERT_TRUE(set.LoadFile(path, error)) << error;
    ASSERT_EQ(1u, set.points.size());
    EXPECT_EQ("pt", set.points[0].header.name);
    EXPECT_EQ(2.0f, set.points[0].x);
    EXPECT_EQ(-1.0f, set.points[0].z);
    EXPECT_EQ(1.0f, set.points[0].header.red);
    ASSERT_EQ(1u, set.meshes.size());
    EXPECT_EQ(5, set.meshes[0].vertices[0].c);
    EXPECT_EQ("tri", set.meshes[0].triangles[0].header.name);
    ASSERT_EQ(1u, set.images.size());
    EXPECT_EQ(200, set.images[0].GetPixels()[0]);
}

// Truncations anywhere and counts beyond the bytes left are refused, and the record set stays as it was.
TEST(CLandmarkRecordSet, DamagedStreamsChangeNothing)
{
    Toolbox::CMemoryFile stream;
    ASSERT_TRUE(FullSet().Save(stream));
    // Tell gives the number of bytes written, since saving leaves the position at the end of the
    // stream.
    const std::vector<unsigned char> whole(stream.GetBuffer(), stream.GetBuffer() + stream.Tell());
    // One point is put in so that an untouched set can be told from one that Load has cleared.
    CLandmarkRecordSet before;
    before.AppendRecord(Point(99, 1));
    // A step of 7 has no common factor with 4, so the cuts 0, 7, 14 and 21 fall on each of the
    // four positions within a word. The loop ends before the full length, which would load.
    for (std::size_t cut = 0; cut < whole.size(); cut += 7)
    {
        Toolbox::CMemoryFile file;
        ASSERT_TRUE(file.Assign(whole.data(), cut));
        CLandmarkRecordSet set = before;
        ASSERT_FALSE(set.Load(file)) << cut;
        ExpectSameSet(before, set);
    }
    // Counts, sizes and grid dimensions patched to huge values.
    for (const std::size_t at : {4u, 8u, 12u, 20u, 32u, 36u})
    {
        auto bytes = whole;
        // The stream is in machine order, so the highest byte of a word is its fourth on a
        // little-endian machine and its first otherwise. A count of 1 becomes 0x7f000001. The
        // version is at offset 0 and the nine counts lie at 4 to 36, with grids at 32 and images
        // at 36.
        bytes[at + (Toolbox::IsLittleEndianMachine() ? 3 : 0)] = 0x7f;
        Toolbox::CMemoryFile file;
        ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
        CLandmarkRecordSet set = before;
        EXPECT_FALSE(set.Load(file)) << at;
        ExpectSameSet(before, set);
    }
    TempFolder folder;
    std::string error;
    CLandmarkRecordSet set;
    EXPECT_FALSE(set.LoadFile(folder.File("none.comp"), error));
    // The error text has to name the file that could not be opened.
    EXPECT_NE(std::string::npos, error.find("none.comp"));
}

TEST(CCompositionBlob, RecordSetsRoundTripAndTheBlobKeepsItsVersion)
{
    TempFolder folder;
    const std::string path = folder.File("c.blob");
    CCompositionBlob::MissingList missing;
    {
        CCompositionBlob blob;
        ASSERT_TRUE(blob.OpenOrCreate(path, 2, 2, &missing));
        ASSERT_TRUE(CCompositionSpanningBlob::WriteRecordSet(blob, 1, 0, FullSet()));
        // An item without a record set has nothing to store, so the write is refused.
        CCompositionBlob::CCompItem empty;
        EXPECT_FALSE(blob.WriteItem(0, 0, empty));
    }
    // Composition blobs carry no extra info: every entry is listed as missing on reopening.
    CCompositionBlob reopened;
    ASSERT_TRUE(reopened.OpenOrCreate(path, 2, 2, &missing));
    EXPECT_EQ(4u, missing.size());
    reopened.Close();

    std::string error;
    auto blob = CBlobBase::OpenBlob(path, error);
    ASSERT_NE(nullptr, blob) << error;
    ASSERT_EQ(CBlobBase::kKindComposition, blob->GetKind());
    CLandmarkRecordSet read;
    // The first pointer is the set to read into. The second stays null because this item is not
    // used for writing.
    CCompositionBlob::CCompItem item(&read, nullptr);
    ASSERT_TRUE(blob->ReadItem(1, 0, item));
    ExpectSameSet(FullSet(), read);
    // A whole step reads every item but is not combined.
    EXPECT_FALSE(blob->ReadItem(1, -1, item));
}

TEST(CCompositionBlob, ReadingAnOlderStreamKeepsTheBlobVersion)
{
    TempFolder folder;
    const std::string path = folder.File("v.blob");
    // A version-256 record-set stream stored as the one entry of a composition blob.
    Toolbox::CMemoryFile file;
    ASSERT_TRUE(file.WriteByteOrderMark());
    // The words are version 258, kind 5 for a composition blob, one step and one item per step.
    const int header[4] = {258, 5, 1, 1};
    ASSERT_TRUE(file.WriteIntArray(header, 4));
    // The item starts at 28, behind 4 bytes of mark, 16 of header and 8 of this table. The second
    // entry, 0, says that the step has no extra info.
    const unsigned table[2] = {28, 0};
    ASSERT_TRUE(file.WriteUIntArray(table, 2));
    // The stream is version 256 with its seven counts at zero, so it holds no records.
    const unsigned stream[8] = {256, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(file.WriteUIntArray(stream, 8));
    WriteRawFile(path, std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.Tell()));

    // The derived type is there to reach m_file, whose version the test has to look at.
    struct CVersionedBlob : CCompositionBlob
    {
        unsigned Version() const { return m_file.GetVersion(); }
    } blob;
    ASSERT_TRUE(blob.Open(path));
    CLandmarkRecordSet read = FullSet();
    CCompositionBlob::CCompItem item(&read, nullptr);
    ASSERT_TRUE(blob.ReadItem(0, 0, item));
    EXPECT_TRUE(read.points.empty());
    // Loading a record set changes the version held by the file it reads from. The blob has to put
    // its own 258 back, or later reads would follow the layout of the item's version.
    EXPECT_EQ(258u, blob.Version());
}

TEST(CCompositionSpanningBlob, AnimationOf36FramesMakesTwoParts)
{
    TempFolder folder;
    const std::string path = folder.File("tree.blob");
    CCompositionSpanningBlob blob;
    CBlobBase::MissingList missing;
    ASSERT_TRUE(blob.OpenOrCreateParts(path, 36, 1, 60000000u, &missing));
    EXPECT_EQ(36u, missing.size());
    // 35 steps of 60000000 bytes are 2100000000 and stay below 2^31 = 2147483648, while 36 steps
    // would be 2160000000.
    EXPECT_EQ(35, blob.GetStepsPerPart());
    CLandmarkRecordSet frame;
    frame.AppendRecord(Point(35, 0));
    // With 35 steps per part, step 35 becomes step 0 of the second part, which is where it is
    // looked up below.
    ASSERT_TRUE(blob.WriteRecordSet(35, 0, frame));
    blob.Close();
    EXPECT_TRUE(std::filesystem::exists(folder.File("00.tree.blob")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("01.tree.blob")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("02.tree.blob")));
    CCompositionBlob part;
    ASSERT_TRUE(part.Open(folder.File("01.tree.blob")));
    EXPECT_EQ(1, part.GetStepCount());
    CLandmarkRecordSet read;
    CCompositionBlob::CCompItem item(&read, nullptr);
    ASSERT_TRUE(part.ReadItem(0, 0, item));
    EXPECT_EQ(Point(35, 0), read.points.at(0));
}
