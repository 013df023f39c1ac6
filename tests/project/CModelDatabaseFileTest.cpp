// The project file's layout: creating, reading and writing back headers, byte for byte.

#include "ProjectTestSupport.h"

#include "project/AddPointSetToLandmarkData.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CSimplePointSet.h"

using namespace ProjectTest;

namespace
{

// Serializes the landmarks into memory and answers exactly the bytes written: Tell() straight
// after the write is the end of the data. The caller needs that exact length, since it decides
// both the stored payload and the room reserved for it.
std::string LandmarkBytes(const CLandmarkData& data)
{
    Toolbox::CMemoryFile stream;
    data.Write(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()),
                       static_cast<std::size_t>(stream.Tell()));
}

} // namespace

// A new project is 112 bytes long: a header with its name and an item count of 0. Because the
// count is 0, a file that ends right after the header is complete and opens for update, with no
// item in the list.
TEST(CModelDatabaseFileTest, NewFileIsTheBareHeader)
{
    TempFolder folder;
    const std::string path = folder.File("new.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Study", path));
    EXPECT_EQ(FileBytes().Header("Study", 0).Get(), ReadRawFile(path));

    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    EXPECT_TRUE(database.IsOpenForUpdate());
    EXPECT_EQ("Study", database.GetName());
    EXPECT_TRUE(database.GetItems().empty());
}

// Two models with their landmark children, a point set with its landmark child, all in a group: the
// file the database writes equals the one assembled here from the layout.
TEST(CModelDatabaseFileTest, GoldenBytesOfASmallProject)
{
    TempFolder folder;
    const std::string path = folder.File("golden.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Golden", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    int group = 0;
    ASSERT_TRUE(database.AddGroup("Specimens", 0, group));
    const std::string skull = "ply\r\nskull mesh bytes";
    const std::string jaw = "ply\r\njaw mesh bytes, a few more of them";
    // Each model takes two ids, its own and the next one for its landmark child. The group has 1,
    // so skull gets 2 with child 3, and jaw gets 4 with child 5; the cast that follows gets 6 and
    // 7.
    ASSERT_EQ(2, AddModel(database, "skull", skull, group));
    ASSERT_EQ(4, AddModel(database, "jaw", jaw, group));
    CSimplePointSet points;
    points.AddPoint(Toolbox::CPoint<float>(1, 2, 3), false, 0);
    points.AddPoint(Toolbox::CPoint<float>(4, 5, 6), true, 0);
    CImportQuestions questions;
    ASSERT_TRUE(database.ImportPoints2(points, "cast", group, questions));
    ASSERT_TRUE(database.Close());

    const std::string empty = EmptyLandmarkStream();
    // The cast's landmark child is expected to hold the imported points as landmarks, unlike the
    // children of the two models, which start with an empty landmark stream.
    CLandmarkData castData;
    AddPointSetToLandmarkData(points, castData);
    const std::string cast = LandmarkBytes(castData);
    // Landmark records get spare room, twice their size but at least 1000 bytes: a stream of 300
    // bytes reserves 1000, one of 700 bytes reserves 1400. Any change to this rule changes the
    // sizes in the headers and the offset of each item behind them.
    const int emptyRoom = std::max<int>(2 * static_cast<int>(empty.size()), 1000);
    const int castRoom = std::max<int>(2 * static_cast<int>(cast.size()), 1000);
    FileBytes expected;
    expected.Header("Golden", 7).Item(1, CModelDatabase::kTypeGroup, "Specimens", 0, 0);
    for (const auto& [id, name, mesh] : {std::tuple{2, "skull", skull}, std::tuple{4, "jaw", jaw}})
    {
        const std::string fileName = std::string(name) + ".ply";
        // A model's room is exactly the length of its payload, with nothing to spare, so the
        // header of its landmark child follows at once.
        const int length = static_cast<int>(FileBytes::PayloadLength(fileName, mesh));
        expected.Item(id, CModelDatabase::kTypeModel, name, 1, length).FilePayload(fileName, mesh, length);
        expected.Item(id + 1, CModelDatabase::kTypeDocument, "Correspondences", id, emptyRoom)
            .FilePayload(fileName + ".corr", empty, emptyRoom);
    }
    // The points item itself reserves no room; its points are stored only in the landmark child
    // after it.
    expected.Item(6, CModelDatabase::kTypePoints, "cast", 1, 0);
    expected.Item(7, CModelDatabase::kTypeDocument, "Correspondences", 6, castRoom)
        .FilePayload("cast.corr", cast, castRoom);
    EXPECT_EQ(expected.Get(), ReadRawFile(path));
}

// The ids are deliberately out of order in the file (3, 9, 4, 5), so lookups have to go by id and
// not by position.
TEST(CModelDatabaseFileTest, ReadsEveryHeaderAndFileName)
{
    TempFolder folder;
    FileBytes file;
    file.Header("Bones", 4, 999)
        .Item(3, CModelDatabase::kTypeModel, "femur", 0, 60)
        .FilePayload("femur.PLY", "mesh", 60)
        .Item(9, CModelDatabase::kTypeDocument, "", 3, 40)
        .FilePayload("femur.ply.corr", "", 40)
        .Item(4, CModelDatabase::kTypePoints, "cast", 0, 0)
        .Item(5, 77, "from a newer program", 0, 8)
        .Zeros(8);
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, folder.File("read.tess"), file.Get(), message));
    EXPECT_EQ("", message);
    EXPECT_EQ("Bones", database.GetName());
    ASSERT_EQ(4u, database.GetItems().size());
    // The highest id belongs to the second item, so reading the id of the last one, 5, would give
    // the wrong answer.
    EXPECT_EQ(9, database.GetHighestId());
    EXPECT_EQ("femur.PLY", database.GetItem(3).GetFileName());
    EXPECT_EQ(".PLY", database.GetItemExtension(3));
    // Item 3 comes first in the file: 112 bytes of file header and 116 of item header put its
    // payload at offset 228.
    EXPECT_EQ(112 + 116, database.GetItem(3).GetPayloadOffset());
    // The child is found although its own name is empty and its file name spells the extension in
    // lower case, unlike the model's.
    EXPECT_EQ(9, database.GetCorrespondenceItem(3, false));
    EXPECT_EQ("", database.GetItem(4).GetFileName());
    // An unknown type is free room in memory, named after its size.
    EXPECT_EQ(CModelDatabase::kTypeHole, database.GetItem(5).GetType());
    EXPECT_EQ("[deleted] 8 bytes", database.GetItem(5).GetName());
    EXPECT_EQ("mesh", ReadPayload(database, 3));
    // Item 9 is missing here because its parent is 3, and item 5 because it is a hole, even though
    // its stored parent is 0.
    EXPECT_EQ((std::vector<int>{3, 4}), database.GetChildren(0));
}

TEST(CModelDatabaseFileTest, NamesKeepNinetyNineCharacters)
{
    TempFolder folder;
    const std::string path = folder.File("names.tess");
    const std::string longName(100, 'n');
    ASSERT_TRUE(CModelDatabase::CreateNewFile(longName, path));
    FileBytes file;
    file.Header("x", 1).Item(1, CModelDatabase::kTypeGroup, "", 0, 0);
    Bytes bytes = file.Get();
    // A stored name field without any zero byte reads as all 100 characters.
    std::fill(bytes.begin() + 112 + 8, bytes.begin() + 112 + 108, 'g');
    // The name field covers bytes 8 to 107 of the item header, and the parent id follows at 108.
    // Without a zero byte the reader has to stop at the field's end, or it would run on into the
    // parent.
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, path, bytes, message));
    EXPECT_EQ(std::string(100, 'g'), database.GetItem(1).GetName());
    database.GetItem(1).SetName(longName);
    database.SetName(longName);
    ASSERT_TRUE(database.UpdateFile());
    EXPECT_EQ(FileBytes().Header(longName, 1).Item(1, CModelDatabase::kTypeGroup, longName, 0, 0).Get(),
              ReadRawFile(path));
}

// A parent is kept only if it leads to the top through items that are not holes. A missing parent,
// a hole as parent and a loop are each repaired while the file is opened.
TEST(CModelDatabaseFileTest, ParentsThatNameNoItemMoveToTheTop)
{
    TempFolder folder;
    const std::string path = folder.File("orphans.tess");
    FileBytes file;
    file.Header("p", 5)
        .Item(1, CModelDatabase::kTypeGroup, "a", 40, 0) // no item 40
        .Item(2, CModelDatabase::kTypeGroup, "b", 3, 0)  // 2 and 3 are each other's parent
        .Item(3, CModelDatabase::kTypeGroup, "c", 2, 0)
        .Item(4, CModelDatabase::kTypeHole, "", 0, 0)
        .Item(5, CModelDatabase::kTypeGroup, "d", 4, 0); // under a hole
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, path, file.Get(), message));
    EXPECT_EQ(0, database.GetItem(1).GetParent());
    EXPECT_EQ(0, database.GetItem(5).GetParent());
    // The loop is broken at one place; every item is reachable from the top.
    std::vector<int> all;
    database.GetDescendants(0, all);
    // Items 1, 2, 3 and 5 are counted, the hole is not. With the loop still in place 2 and 3 could
    // not be reached from the top and only two would be found.
    EXPECT_EQ(4u, all.size());
    // Opening for update wrote the repaired parents back at once.
    CModelDatabase again;
    // The first database is still open and was never told to save, so the zeros read here were
    // written during its opening.
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(0, again.GetItem(1).GetParent());
    EXPECT_EQ(0, again.GetItem(5).GetParent());
}

TEST(CModelDatabaseFileTest, BigEndianFileStaysBigEndian)
{
    TempFolder folder;
    const std::string path = folder.File("big.tess");
    // Header and one group written in big-endian order.
    Bytes bytes = {4, 3, 2, 1, 0, 0, 1, 0};
    // Zeros fill the name field up to offset 108, where the count of 1 is appended in big-endian
    // order.
    bytes.resize(108, 0);
    bytes[8] = 'B';
    bytes.insert(bytes.end(), {0, 0, 0, 1});
    Bytes item = {0, 0, 0, 7, 0, 0, 0, 4, 'g'};
    item.resize(108, 0);
    // The last eight bytes are the parent and the payload size, both 0, which completes an item
    // header of 116 bytes.
    item.insert(item.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    bytes.insert(bytes.end(), item.begin(), item.end());
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, path, bytes, message));
    EXPECT_EQ(CModelDatabase::kTypeGroup, database.GetItem(7).GetType());
    int child = 0;
    ASSERT_TRUE(database.AddGroup("h", 7, child));
    EXPECT_EQ(8, child);
    ASSERT_TRUE(database.Close());
    const Bytes written = ReadRawFile(path);
    // One file header and two item headers make 344 bytes. This has to hold before the ranges
    // below are taken, since they would run past the end of a shorter file.
    ASSERT_GE(written.size(), 112u + 232u);
    EXPECT_EQ((Bytes{4, 3, 2, 1}), Bytes(written.begin(), written.begin() + 4));
    EXPECT_EQ((Bytes{0, 0, 0, 2}), Bytes(written.begin() + 108, written.begin() + 112));
    // The second item header starts at 112 + 116 = 228 with its id, so the added group must be in
    // the file's byte order too.
    EXPECT_EQ((Bytes{0, 0, 0, 8}), Bytes(written.begin() + 228, written.begin() + 232));
    CModelDatabase again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(7, again.GetItem(8).GetParent());
}

TEST(CModelDatabaseFileTest, UnknownIdsAnswerThePlaceholder)
{
    CModelDatabase database;
    for (int id : {0, 5, -3})
    {
        // The cast selects the const overload; the call further down goes through the one that
        // allows changes.
        const CModelDatabase::CDataItem& item = static_cast<const CModelDatabase&>(database).GetItem(id);
        EXPECT_EQ(0, item.GetId());
        EXPECT_EQ(CModelDatabase::kTypeModel, item.GetType());
        EXPECT_EQ("", item.GetName());
        EXPECT_EQ(0u, item.GetReservedSize());
    }
    database.GetItem(5).SetName("scribble");
    // A name written to the placeholder must not show up in the answer for the next unknown id.
    EXPECT_EQ("", database.GetItem(6).GetName());
}

TEST(CModelDatabaseFileTest, ReadOnlyOpenWritesNothing)
{
    TempFolder folder;
    const std::string path = folder.File("ro.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        ASSERT_NE(0, AddStoredDocument(database, "notes.txt", "first"));
    }
    // The writing database has gone out of scope by now, so these bytes are the finished file that
    // the read-only session is measured against.
    const Bytes before = ReadRawFile(path);
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessRead, message));
    EXPECT_TRUE(database.IsReadOnly());
    EXPECT_EQ("first", ReadPayload(database, 1));
    Toolbox::CMemoryFile source;
    FillStream(source, "second");
    EXPECT_FALSE(database.SetFileData(1, source));
    int id = 0;
    EXPECT_FALSE(database.AddGroup("g", 0, id));
    EXPECT_FALSE(database.DeleteItem(1));
    EXPECT_FALSE(database.Ungroup(1));
    EXPECT_FALSE(database.GroupItems({1}, id));
    database.SetName("renamed");
    EXPECT_EQ("p", database.GetName());
    // Updating a read-only project succeeds without writing, whereas the changing calls above
    // report failure and the rename is ignored.
    EXPECT_TRUE(database.UpdateFile());
    ASSERT_TRUE(database.Close());
    EXPECT_EQ(before, ReadRawFile(path));
}
