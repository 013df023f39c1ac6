// Placement of payloads: moved to other room of their size or of twice their length, holes taken whole, split and merged.

#include "ProjectTestSupport.h"
#include "ProjectSnapshot.h"

#include <filesystem>
#include <set>

using namespace ProjectTest;

namespace
{

class CModelDatabaseRoomTest : public testing::Test
{
protected:
    // Opens a project made of the given bytes.
    void Open(const FileBytes& file)
    {
        std::string message;
        ASSERT_TRUE(OpenBytes(database, path, file.Get(), message)) << message;
        ASSERT_EQ("", message);
    }
    void Reopen()
    {
        ASSERT_TRUE(database.Close());
        ASSERT_TRUE(database.Open(path));
    }
    const CModelDatabase::CDataItem& Item(int id) { return database.GetItem(id); }

    TempFolder folder;
    std::string path = folder.File("room.tess");
    CModelDatabase database;
};

} // namespace

// A payload that fits is never written over the old one: it goes to other room of the same size, and
// the old room becomes a hole, which the next store of that size takes again (the file stops growing).
TEST_F(CModelDatabaseRoomTest, PayloadThatFitsGoesToOtherRoomOfItsSizeAndIsPadded)
{
    const std::string data(300, 'a');
    FileBytes file;
    const std::size_t room = FileBytes::PayloadLength("d.bin", data) + 50;
    file.Header("p", 1).Item(1, CModelDatabase::kTypeDocument, "d.bin", 0, static_cast<int>(room));
    file.FilePayload("d.bin", data, room);
    Open(file);
    Toolbox::CMemoryFile source;
    FillStream(source, "short");
    ASSERT_TRUE(database.SetFileData(1, source));
    const std::string holeName = "[deleted] " + std::to_string(room) + " bytes";
    FileBytes expected;
    expected.Header("p", 2).Item(2, CModelDatabase::kTypeHole, holeName, 0, static_cast<int>(room));
    expected.Zeros(room).Item(1, CModelDatabase::kTypeDocument, "d.bin", 0, static_cast<int>(room));
    expected.FilePayload("d.bin", "short", room);
    EXPECT_EQ(expected.Get(), ReadRawFile(path));
    const std::size_t grown = ReadRawFile(path).size();
    for (const char* text : {"second", "third"})
    {
        Toolbox::CMemoryFile again;
        FillStream(again, text);
        ASSERT_TRUE(database.SetFileData(1, again));
        EXPECT_EQ(grown, ReadRawFile(path).size());
        EXPECT_EQ(room, Item(1).GetReservedSize());
    }
    Reopen();
    EXPECT_EQ("third", ReadPayload(database, 1));
}

TEST_F(CModelDatabaseRoomTest, PayloadOneByteTooLargeMovesToTwiceItsLength)
{
    const std::string data = "0123456789";
    const std::size_t length = FileBytes::PayloadLength("d.bin", data);
    FileBytes file;
    file.Header("p", 2).Item(1, CModelDatabase::kTypeDocument, "d.bin", 0, static_cast<int>(length - 1));
    file.FilePayload("d.bin", "", length - 1).Item(2, CModelDatabase::kTypeGroup, "g", 0, 0);
    Open(file);
    Toolbox::CMemoryFile source;
    FillStream(source, data);
    ASSERT_TRUE(database.SetFileData(1, source));
    EXPECT_EQ(2 * length, Item(1).GetReservedSize());
    // The old room is a hole of the old size with a new id; the item went to the end.
    ASSERT_EQ(3u, database.GetItems().size());
    const CModelDatabase::CDataItem& hole = *database.GetItems().back();
    EXPECT_EQ(CModelDatabase::kTypeHole, hole.GetType());
    EXPECT_EQ(3, hole.GetId());
    EXPECT_EQ(length - 1, hole.GetReservedSize());
    EXPECT_EQ(112 + 116, hole.GetPayloadOffset());
    FileBytes expected;
    expected.Header("p", 3).Item(3, CModelDatabase::kTypeHole,
                                 "[deleted] " + std::to_string(length - 1) + " bytes", 0,
                                 static_cast<int>(length - 1));
    expected.Zeros(length - 1).Item(2, CModelDatabase::kTypeGroup, "g", 0, 0);
    expected.Item(1, CModelDatabase::kTypeDocument, "d.bin", 0, static_cast<int>(2 * length));
    expected.FilePayload("d.bin", data, 2 * length);
    EXPECT_EQ(expected.Get(), ReadRawFile(path));
    Reopen();
    EXPECT_EQ(data, ReadPayload(database, 1));
}

// Room of 100 bytes: a hole of 216 bytes (100 + one header) is taken whole, one of 217 is split.
TEST_F(CModelDatabaseRoomTest, HoleIsTakenWholeUpToOneHeaderOfSpare)
{
    struct Case
    {
        int holeSize;
        unsigned granted;
        int restSize; // -1: no hole left
    };
    for (const Case& c : {Case{216, 216, -1}, Case{217, 100, 1}, Case{100, 100, -1}})
    {
        SCOPED_TRACE(c.holeSize);
        FileBytes file;
        file.Header("p", 2).Item(1, CModelDatabase::kTypeHole, "", 0, c.holeSize).Zeros(c.holeSize);
        file.Item(2, CModelDatabase::kTypeGroup, "end", 0, 0);
        Open(file);
        int id = 0;
        ASSERT_TRUE(database.AddDocument("x.txt", 0, 100, id));
        EXPECT_EQ(3, id);
        EXPECT_EQ(c.granted, Item(id).GetReservedSize());
        EXPECT_EQ(112 + 116, Item(id).GetPayloadOffset());
        if (c.restSize < 0)
            EXPECT_EQ(0, Item(1).GetId());
        else
        {
            EXPECT_EQ(static_cast<unsigned>(c.restSize), Item(1).GetReservedSize());
            EXPECT_EQ("[deleted] 1 bytes", Item(1).GetName());
        }
        Reopen();
        EXPECT_EQ(c.granted, Item(id).GetReservedSize());
        EXPECT_EQ("x.txt", Item(id).GetFileName());
        EXPECT_EQ(c.restSize < 0 ? 2u : 3u, database.GetItems().size());
        EXPECT_EQ(CModelDatabase::kTypeGroup, Item(2).GetType());
    }
}

TEST_F(CModelDatabaseRoomTest, FirstFittingHoleOfTheListIsUsed)
{
    // Hole 1 (small), hole 2 (large, earlier in the file than hole 3 is not what counts: list order is).
    FileBytes file;
    file.Header("p", 3)
        .Item(1, CModelDatabase::kTypeHole, "", 0, 50)
        .Zeros(50)
        .Item(2, CModelDatabase::kTypeHole, "", 0, 150)
        .Zeros(150)
        .Item(3, CModelDatabase::kTypeHole, "", 0, 120)
        .Zeros(120);
    Open(file);
    int id = 0;
    ASSERT_TRUE(database.AddDocument("a.txt", 0, 110, id));
    EXPECT_EQ(150u, Item(id).GetReservedSize());
    EXPECT_EQ(0, Item(2).GetId());
    ASSERT_TRUE(database.AddDocument("b.txt", 0, 110, id));
    EXPECT_EQ(120u, Item(id).GetReservedSize());
}

TEST_F(CModelDatabaseRoomTest, GroupTakesTheFirstHoleWhateverItsSize)
{
    FileBytes file;
    file.Header("p", 2).Item(1, CModelDatabase::kTypeHole, "", 0, 80).Zeros(80);
    file.Item(2, CModelDatabase::kTypeHole, "", 0, 500).Zeros(500);
    Open(file);
    int first = 0;
    int second = 0;
    ASSERT_TRUE(database.AddGroup("small", 0, first));
    ASSERT_TRUE(database.AddGroup("large", 0, second));
    EXPECT_EQ(80u, Item(first).GetReservedSize());
    EXPECT_EQ(0u, Item(second).GetReservedSize());
    EXPECT_EQ(384u, Item(2).GetReservedSize());
    Reopen();
    EXPECT_EQ(3u, database.GetItems().size());
    EXPECT_EQ("large", Item(second).GetName());
    EXPECT_EQ(384u, Item(2).GetReservedSize());
}

TEST_F(CModelDatabaseRoomTest, NeighbouringDeletionsLeaveOneMergedHole)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
    ASSERT_TRUE(database.Open(path));
    const int a = AddStoredDocument(database, "a.txt", std::string(40, 'a'));
    const int b = AddStoredDocument(database, "b.txt", std::string(60, 'b'));
    const int c = AddStoredDocument(database, "c.txt", "c");
    const unsigned sizeA = Item(a).GetReservedSize();
    const unsigned sizeB = Item(b).GetReservedSize();
    ASSERT_TRUE(database.DeleteItem(a));
    ASSERT_TRUE(database.DeleteItem(b));
    ASSERT_EQ(2u, database.GetItems().size());
    const CModelDatabase::CDataItem& hole = *database.GetItems()[1];
    const unsigned merged = sizeA + sizeB + 116;
    EXPECT_EQ(merged, hole.GetReservedSize());
    EXPECT_EQ("[deleted] " + std::to_string(merged) + " bytes", hole.GetName());
    Reopen();
    ASSERT_EQ(2u, database.GetItems().size());
    EXPECT_EQ(merged, database.GetItems()[0]->GetReservedSize());
    EXPECT_EQ("c", ReadPayload(database, c));
}

TEST_F(CModelDatabaseRoomTest, GrowingPayloadReusesTheHoleItLeft)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
    ASSERT_TRUE(database.Open(path));
    const int a = AddStoredDocument(database, "a.txt", "a");
    const int b = AddStoredDocument(database, "b.txt", "b");
    Toolbox::CMemoryFile source;
    std::string growing = "a";
    std::vector<long> offsets;
    for (int step = 0; step < 12; ++step)
    {
        growing += growing + std::to_string(step * 7919);
        FillStream(source, growing);
        ASSERT_TRUE(database.SetFileData(a, source));
        offsets.push_back(Item(a).GetPayloadOffset());
    }
    // Moves double the room, so a dozen growths move only some of the times.
    EXPECT_LT(std::set<long>(offsets.begin(), offsets.end()).size(), offsets.size());
    Reopen();
    EXPECT_EQ(growing, ReadPayload(database, a));
    EXPECT_EQ("b", ReadPayload(database, b));
}

namespace
{

// Text of n bytes that compresses little, different for each seed.
std::string Scrambled(std::size_t n, unsigned seed)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        text.push_back(static_cast<char>('!' + (seed >> 24) % 90));
    }
    return text;
}

long FileSize(const std::string& path)
{
    return static_cast<long>(std::filesystem::file_size(path));
}

// A small study of count models "s0", "s1", ... (meshes of mesh + i bytes), then the group "big" of
// bigCount larger models, then one small specimen paired: the landmark record of "s3" outgrows its room and
// goes behind the group. Out: small - the small models' ids; big - the group's. Returns the record's id.
int MakeStudyWithRecordBehindGroup(CModelDatabase& database, unsigned count, std::size_t mesh,
                                   unsigned bigCount, std::vector<int>& small, int& big)
{
    for (unsigned i = 0; i < count; ++i)
        small.push_back(AddModel(database, "s" + std::to_string(i), Scrambled(mesh + i, i + 1), 0,
                                 Scrambled(120 + i, i + 50)));
    EXPECT_TRUE(database.AddGroup("big", 0, big));
    for (unsigned i = 0; i < bigCount; ++i)
        EXPECT_NE(0, AddModel(database, "b" + std::to_string(i), Scrambled(3000 + i, i + 99), big,
                              Scrambled(200, i + 7)));
    const int corr = database.GetCorrespondenceItem(small[3], false);
    Toolbox::CMemoryFile paired;
    FillStream(paired, Scrambled(5000, 77));
    EXPECT_TRUE(database.SetFileData(corr, paired));
    return corr;
}

} // namespace

// Sixty landmark records of different sizes stored again and again, as merges and saves store them, each
// round saved: the rooms the rewrites free join the free rooms beside them and are taken by the next
// rewrites, so after the first round the file no longer grows round by round (when freed rooms stayed
// apart, each round added about a sixtieth of the file's size, for ever).
TEST_F(CModelDatabaseRoomTest, RewritesTakeTheRoomsRewritesFreed)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
    ASSERT_TRUE(database.Open(path));
    std::vector<int> ids;
    std::vector<std::string> texts;
    for (unsigned i = 0; i < 60; ++i)
    {
        texts.push_back(Scrambled(200 + (i * 7919) % 900, i));
        ids.push_back(AddStoredDocument(database, "s" + std::to_string(i) + ".corr", texts.back()));
        ASSERT_NE(0, ids.back());
    }
    ASSERT_TRUE(database.UpdateFile());
    std::vector<long> sizes{FileSize(path)};
    for (int round = 0; round < 10; ++round)
    {
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            Toolbox::CMemoryFile source;
            FillStream(source, texts[i]);
            ASSERT_TRUE(database.SetFileData(ids[i], source));
        }
        ASSERT_TRUE(database.UpdateFile());
        sizes.push_back(FileSize(path));
    }
    const long stored = sizes[0] - CModelDatabase::kFileHeaderSize;
    for (std::size_t round = 1; round < sizes.size(); ++round)
        EXPECT_LT(sizes[round] - sizes[0], stored / 10)
            << "after round " << round << ": " << testing::PrintToString(sizes);
    Reopen();
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(texts[i], ReadPayload(database, ids[i]));
}

// Deleting everything and importing it again, five times, each round saved: what is deleted at the end
// of the file is given back, what is imported takes the holes, and the file ends each round at the size
// of the first import. A file so cut opens cleanly, holding what was saved.
TEST_F(CModelDatabaseRoomTest, DeletesAndImportsKeepTheFileAtTheSizeOfWhatItHolds)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
    ASSERT_TRUE(database.Open(path));
    const auto importAll = [&]
    {
        std::vector<int> ids;
        for (unsigned i = 0; i < 40; ++i)
            ids.push_back(AddModel(database, "m" + std::to_string(i), Scrambled(300 + i * 13, i + 1),
                                   0, Scrambled(100 + i * 5, i)));
        return ids;
    };
    std::vector<long> imported;
    std::vector<long> deleted;
    for (int round = 0; round < 5; ++round)
    {
        std::vector<int> ids = importAll();
        ASSERT_TRUE(database.UpdateFile());
        imported.push_back(FileSize(path));
        // Every other model first, then the rest: holes in the middle, then the whole file.
        std::vector<int> odd;
        for (std::size_t i = 1; i < ids.size(); i += 2)
            odd.push_back(ids[i]);
        int done = 0;
        ASSERT_TRUE(database.DeleteItems(odd, {}, done));
        ASSERT_TRUE(database.UpdateFile());
        EXPECT_LT(FileSize(path), imported.back()) << "the last model's room is given back";
        ASSERT_TRUE(database.DeleteItems(ids, {}, done));
        ASSERT_TRUE(database.UpdateFile());
        deleted.push_back(FileSize(path));
    }
    EXPECT_EQ(std::vector<long>(imported.size(), imported[0]), imported);
    EXPECT_EQ(std::vector<long>(deleted.size(), CModelDatabase::kFileHeaderSize), deleted);

    importAll();
    ASSERT_TRUE(database.DeleteItem(database.FindItem("m39", 0, false)));
    ASSERT_TRUE(database.UpdateFile());
    ASSERT_TRUE(database.Close());
    std::string message;
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_EQ("", message);
    EXPECT_EQ(0, database.FindItem("m39", 0, false));
    EXPECT_EQ(Scrambled(300 + 38 * 13, 38 + 1), ReadPayload(database, database.FindItem("m38", 0, false)));
}

// A small study, then a large group, one small specimen's landmarks rewritten after the large group, the
// group deleted: Save gives the room inside the file back (the rewritten record moves into it), so the
// file is about the size of what it holds, and reopened whole. A file whose free room is only a small
// share of it keeps its items where they are.
TEST_F(CModelDatabaseRoomTest, SaveGivesBackFreeRoomThatIsMostOfTheFile)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
    ASSERT_TRUE(database.Open(path));
    std::vector<int> small;
    int big = 0;
    const int corr = MakeStudyWithRecordBehindGroup(database, 24, 400, 400, small, big);
    ASSERT_NE(0, corr);
    ASSERT_TRUE(database.UpdateFile());
    const long full = FileSize(path);

    // Only a few holes: nothing moves, and the free end alone is cut.
    const std::vector<std::pair<int, long>> placed = [&]
    {
        std::vector<std::pair<int, long>> offsets;
        for (const auto& item : database.GetItems())
            offsets.emplace_back(item->GetId(), item->GetPayloadOffset());
        return offsets;
    }();
    ASSERT_TRUE(database.DeleteItem(database.FindItem("b7", big, false)));
    ASSERT_TRUE(database.UpdateFile());
    EXPECT_EQ(full, FileSize(path));
    for (const auto& [id, offset] : placed)
        if (database.GetItem(id).GetId() == id && database.GetItem(id).GetType() != CModelDatabase::kTypeHole)
            EXPECT_EQ(offset, database.GetItem(id).GetPayloadOffset()) << id;

    int done = 0;
    ASSERT_TRUE(database.DeleteItems({big}, {}, done));
    ASSERT_TRUE(database.UpdateFile());
    long held = CModelDatabase::kFileHeaderSize;
    for (const auto& item : database.GetItems())
        if (item->GetType() != CModelDatabase::kTypeHole)
            held += CModelDatabase::kItemHeaderSize + static_cast<long>(item->GetReservedSize());
    EXPECT_LT(FileSize(path), full / 10);
    EXPECT_LE(FileSize(path), held + held / 4) << "what the project holds: " << held;

    Reopen();
    EXPECT_EQ(0, database.FindItem("big", 0, false));
    EXPECT_EQ(Scrambled(5000, 77), ReadPayload(database, corr));
    for (unsigned i = 0; i < 24; ++i)
    {
        const int model = database.FindItem("s" + std::to_string(i), 0, false);
        ASSERT_EQ(small[i], model);
        EXPECT_EQ(Scrambled(400 + i, i + 1), ReadPayload(database, model)) << i;
        if (i != 3)
            EXPECT_EQ(Scrambled(120 + i, i + 50),
                      ReadPayload(database, database.GetCorrespondenceItem(model, false)))
                << i;
    }
}

// A small study, then a group of larger specimens, one small specimen's landmarks rewritten behind the
// group, the group deleted: the free room is about a third of the file, so Save moves nothing. Save As
// writes only what the project holds: the copy is the size of a fresh project into which each item was
// copied, far smaller than the file, and reopened it holds every item with its id, name, parent and payload.
TEST_F(CModelDatabaseRoomTest, SaveAsWritesOnlyWhatTheProjectHolds)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
    ASSERT_TRUE(database.Open(path));
    std::vector<int> small;
    int big = 0;
    const int corr = MakeStudyWithRecordBehindGroup(database, 8, 4000, 6, small, big);
    ASSERT_NE(0, corr);
    int done = 0;
    ASSERT_TRUE(database.DeleteItems({big}, {}, done));
    ASSERT_TRUE(database.UpdateFile());
    const long saved = FileSize(path);

    // A fresh project of the same items, each copied into it with its room.
    const std::string freshPath = folder.File("fresh.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("p", freshPath));
    {
        CModelDatabase fresh;
        ASSERT_TRUE(fresh.Open(freshPath));
        for (const auto& item : database.GetItems())
        {
            int id = 0;
            if (item->GetType() != CModelDatabase::kTypeHole)
                ASSERT_TRUE(fresh.AddCopy(*item, database, id));
        }
        ASSERT_TRUE(fresh.UpdateFile());
    }
    const long held = FileSize(freshPath);
    ASSERT_LT(held + held / 5, saved) << "the file keeps free room after Save";

    const Snapshot before = TakeSnapshot(database);
    const std::string copyPath = folder.File("copy.tess");
    std::string error;
    ASSERT_TRUE(database.SaveCopyAs(copyPath, error)) << error;
    EXPECT_EQ(saved, FileSize(path)) << "Save As writes nothing into the project";
    EXPECT_EQ(held, FileSize(copyPath));

    CModelDatabase copy;
    std::string message;
    ASSERT_TRUE(copy.Open(copyPath, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_EQ("", message);
    EXPECT_EQ(before, TakeSnapshot(copy));
    EXPECT_EQ(Scrambled(5000, 77), ReadPayload(copy, corr));
    for (const auto& item : copy.GetItems())
        EXPECT_NE(CModelDatabase::kTypeHole, item->GetType()) << item->GetName();
}
