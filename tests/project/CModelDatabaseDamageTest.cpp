// Damaged project files: truncated anywhere, counts and sizes that lie, ids that are not valid. A damaged
// file opens with the intact items read-only (and says so) or fails with a message; it is never
// rewritten and nothing crashes.

#include "ProjectTestSupport.h"

#include <functional>

using namespace ProjectTest;

namespace
{

// A project of a group, two documents with data and a points item, in this order in the file.
struct SampleProject
{
    Bytes bytes;
    std::vector<int> ids;              // in file order
    std::vector<std::size_t> itemEnds; // file offset after each item
    std::vector<std::string> payloads; // per id in ids; empty for items without data
};

SampleProject MakeSample()
{
    SampleProject sample;
    FileBytes file;
    file.Header("sample", 4);
    file.Item(1, CModelDatabase::kTypeGroup, "group", 0, 0);
    sample.itemEnds.push_back(file.Size());
    const std::string first = "first payload, long enough to be compressed into some bytes";
    const std::string second(500, 'z');
    const auto room1 = static_cast<int>(FileBytes::PayloadLength("a.txt", first) + 10);
    file.Item(2, CModelDatabase::kTypeDocument, "a.txt", 1, room1).FilePayload("a.txt", first, room1);
    sample.itemEnds.push_back(file.Size());
    const auto room2 = static_cast<int>(FileBytes::PayloadLength("b.bin", second));
    file.Item(3, CModelDatabase::kTypeDocument, "b.bin", 0, room2).FilePayload("b.bin", second, room2);
    sample.itemEnds.push_back(file.Size());
    file.Item(4, CModelDatabase::kTypePoints, "cast", 0, 0);
    sample.itemEnds.push_back(file.Size());
    sample.bytes = file.Get();
    sample.ids = {1, 2, 3, 4};
    sample.payloads = {"", first, second, ""};
    return sample;
}

void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Checks that the first n sample items are open with their payloads.
void ExpectIntactItems(CModelDatabase& database, const SampleProject& sample, std::size_t n)
{
    ASSERT_EQ(n, database.GetItems().size());
    for (std::size_t i = 0; i < n; ++i)
    {
        SCOPED_TRACE("item " + std::to_string(sample.ids[i]));
        EXPECT_EQ(sample.ids[i], database.GetItems()[i]->GetId());
        if (!sample.payloads[i].empty())
        {
            EXPECT_EQ(sample.payloads[i], ReadPayload(database, sample.ids[i]));
        }
    }
}

} // namespace

// Cut after every byte: before a whole header the open fails; at an item's end the items before it open
// for update; anywhere else - the header alone included, as it announces items - the items before the
// cut open read-only and the file is left as it was.
TEST(CModelDatabaseDamageTest, TruncatedAtEveryByte)
{
    const SampleProject sample = MakeSample();
    TempFolder folder;
    const std::string path = folder.File("cut.tess");
    for (std::size_t cut = 0; cut < sample.bytes.size(); ++cut)
    {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Bytes bytes(sample.bytes.begin(), sample.bytes.begin() + static_cast<long>(cut));
        CModelDatabase database;
        std::string message;
        const bool opened = OpenBytes(database, path, bytes, message);
        if (cut < 112)
        {
            EXPECT_FALSE(opened);
            EXPECT_NE(std::string::npos, message.find("not a project file")) << message;
            continue;
        }
        ASSERT_TRUE(opened) << message;
        std::size_t whole = 0;
        while (whole < sample.itemEnds.size() && sample.itemEnds[whole] <= cut)
            ++whole;
        const bool atBoundary = whole > 0 && sample.itemEnds[whole - 1] == cut;
        ExpectIntactItems(database, sample, whole);
        EXPECT_EQ(!atBoundary, database.IsReadOnly());
        EXPECT_EQ(atBoundary, message.empty()) << message;
        database.Close();
        if (!atBoundary)
        {
            EXPECT_EQ(bytes, ReadRawFile(path));
        }
    }
}

TEST(CModelDatabaseDamageTest, HeadersThatLie)
{
    const SampleProject sample = MakeSample();
    const std::size_t item2 = sample.itemEnds[0];
    const std::size_t item3 = sample.itemEnds[1];
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> damage;
        bool opens;
        bool readOnly;
        std::size_t intact; // sample items that must be open and intact
        const char* message;
    };
    const Case cases[] = {
        {"Intact", [](Bytes&) {}, true, false, 4, ""},
        {"CountZero", [](Bytes& b) { PutU32(b, 108, 0); }, true, false, 4, ""},
        {"CountTooLow", [](Bytes& b) { PutU32(b, 108, 2); }, true, false, 4, ""},
        {"CountHuge", [](Bytes& b) { PutU32(b, 108, 0xFFFFFFFFu); }, true, false, 4, ""},
        {"SizePastTheEnd", [&](Bytes& b) { PutU32(b, item3 + 112, 0x7FFFFFF0u); }, true, true, 2,
         "past the end of the file"},
        {"NegativeSize", [&](Bytes& b) { PutU32(b, item3 + 112, 0xFFFFFF00u); }, true, true, 2,
         "past the end of the file"},
        // The next header is then read one byte late: what follows does not hold together.
        {"SizeOneTooLarge", [&](Bytes& b) { PutU32(b, item2 + 112, b[item2 + 112] + 1u); }, true, true, 2,
         "is damaged"},
        {"IdZero", [&](Bytes& b) { PutU32(b, item3, 0); }, true, true, 2, "has the id 0"},
        {"NegativeId", [&](Bytes& b) { PutU32(b, item2, 0xFFFFFFFFu); }, true, true, 1, "has the id -1"},
        {"OneItemBeforeTheDamage", [&](Bytes& b) { PutU32(b, item2, 0); }, true, true, 1,
         "The 1 item before it was opened read-only;"},
        // The header alone: never rewritten to 0 items.
        {"HeaderOnly", [](Bytes& b) { b.resize(112); }, true, true, 0,
         "its header announces 4 items, but the file ends after the header. No item"},
        {"HeaderOnlyOfOneItem", [](Bytes& b) { b.resize(112), PutU32(b, 108, 1); }, true, true, 0,
         "announces 1 item,"},
        {"NotAProject", [](Bytes& b) { PutU32(b, 0, 0x12345678u); }, false, false, 0, "not a project file"},
        {"Empty", [](Bytes& b) { b.clear(); }, false, false, 0, "not a project file"},
    };
    TempFolder folder;
    const std::string path = folder.File("lies.tess");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes bytes = sample.bytes;
        c.damage(bytes);
        CModelDatabase database;
        std::string message;
        ASSERT_EQ(c.opens, OpenBytes(database, path, bytes, message)) << message;
        EXPECT_NE(std::string::npos, message.find(c.message)) << message;
        if (!c.opens)
            continue;
        EXPECT_EQ(c.readOnly, database.IsReadOnly());
        ExpectIntactItems(database, sample, c.intact);
        if (c.readOnly)
        {
            database.Close();
            EXPECT_EQ(bytes, ReadRawFile(path));
        }
        else
        {
            // A count that was wrong is right on disk after opening for update.
            database.Close();
            const Bytes written = ReadRawFile(path);
            EXPECT_EQ(4, written[108]);
        }
    }
}

TEST(CModelDatabaseDamageTest, SecondHeaderOfAnIdBecomesFreeRoom)
{
    FileBytes file;
    file.Header("dup", 2);
    const auto room = static_cast<int>(FileBytes::PayloadLength("a.txt", "old"));
    file.Item(5, CModelDatabase::kTypeDocument, "a.txt", 0, room).FilePayload("a.txt", "old", room);
    file.Item(5, CModelDatabase::kTypeDocument, "a.txt", 0, room).FilePayload("a.txt", "new", room);
    TempFolder folder;
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, folder.File("dup.tess"), file.Get(), message)) << message;
    ASSERT_EQ(2u, database.GetItems().size());
    EXPECT_EQ("old", ReadPayload(database, 5));
    EXPECT_EQ(CModelDatabase::kTypeHole, database.GetItems()[1]->GetType());
    EXPECT_EQ(6, database.GetItems()[1]->GetId());
}

TEST(CModelDatabaseDamageTest, UnfinishedTailIsCutOffOnlyWhenOpenedForUpdate)
{
    const SampleProject sample = MakeSample();
    Bytes bytes = sample.bytes;
    // A header and half a payload of an item that was never counted, as a save leaves when stopped.
    FileBytes tail;
    tail.Item(9, CModelDatabase::kTypeDocument, "late.txt", 0, 400).Zeros(100);
    bytes.insert(bytes.end(), tail.Get().begin(), tail.Get().end());
    TempFolder folder;
    const std::string path = folder.File("tail.tess");
    {
        CModelDatabase database;
        std::string message;
        ASSERT_TRUE(OpenBytes(database, path, bytes, message, Toolbox::CGenericFile::kAccessRead));
        ExpectIntactItems(database, sample, 4);
        database.Close();
        EXPECT_EQ(bytes, ReadRawFile(path));
    }
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_NE(std::string::npos, message.find("left by an import or save that was interrupted")) << message;
    EXPECT_FALSE(database.IsReadOnly());
    ExpectIntactItems(database, sample, 4);
    EXPECT_EQ(sample.bytes, ReadRawFile(path));
    int id = 0;
    ASSERT_TRUE(database.AddGroup("after", 0, id));
    database.Close();
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_EQ("", message);
    EXPECT_EQ("after", database.GetItem(id).GetName());
}

TEST(CModelDatabaseDamageTest, DamagedPayloadFailsToReadAlone)
{
    SampleProject sample = MakeSample();
    // Flip a byte inside the compressed data of item 2, and make item 3's file name length absurd.
    sample.bytes[sample.itemEnds[0] + 116 + 4 + 5 + 8 + 3] ^= 0x55;
    PutU32(sample.bytes, sample.itemEnds[1] + 116, 0x7FFFFFFFu);
    TempFolder folder;
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, folder.File("payload.tess"), sample.bytes, message)) << message;
    EXPECT_EQ("", message);
    EXPECT_EQ(4u, database.GetItems().size());
    Toolbox::CMemoryFile target;
    FillStream(target, "keep");
    EXPECT_FALSE(database.GetFileData(2, target));
    EXPECT_FALSE(database.GetFileData(3, target));
    EXPECT_EQ("", database.GetItem(3).GetFileName());
    EXPECT_EQ("keep", std::string(reinterpret_cast<const char*>(target.GetBuffer()), target.GetSize()));
    EXPECT_FALSE(database.GetFileData(4, target));
    EXPECT_FALSE(database.GetFileData(1, target));
}

// A repeated id in a project whose largest id is taken: the copy becomes a hole of the same id, and
// deleting and merging work on the records themselves, not on what their ids find.
TEST(CModelDatabaseDamageTest, RepeatedIdWithNoIdLeft)
{
    FileBytes file;
    const auto room = static_cast<int>(FileBytes::PayloadLength("a.txt", "kept"));
    file.Header("dup", 3)
        .Item(5, CModelDatabase::kTypeGroup, "first", 0, 0)
        .Item(5, CModelDatabase::kTypeGroup, "copy", 0, 0)
        .Item(0x7FFFFFFF, CModelDatabase::kTypeDocument, "a.txt", 0, room)
        .FilePayload("a.txt", "kept", room);
    TempFolder folder;
    const std::string path = folder.File("dup.tess");
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, path, file.Get(), message)) << message;
    EXPECT_EQ("first", database.GetItem(5).GetName());
    EXPECT_EQ(CModelDatabase::kTypeHole, database.GetItems()[1]->GetType());
    ASSERT_TRUE(database.DeleteItem(5));
    database.Close();
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_EQ("", message);
    ASSERT_EQ(2u, database.GetItems().size());
    EXPECT_EQ(116u, database.GetItems()[0]->GetReservedSize());
    EXPECT_EQ("kept", ReadPayload(database, 0x7FFFFFFF));
}
