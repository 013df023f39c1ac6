// The blob container: table layout, missing entries, reopening, bounds and damaged files, and a writer
// killed at a random moment.

#include "blobs/BlobTestSupport.h"

#include "blobs/CSpanningBlob.h"

#include <csignal>
#include <random>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace BlobTest;
using Missing = CBlobBase::MissingList;

namespace
{

// The padding grows with step and item, so that records differ in length as well as in text and a
// wrong offset shows up. Text(1, 1) is "entry 1/1" followed by 8 x's, Text(2, 0) has 14.
std::string Text(int step, int item)
{
    return "entry " + std::to_string(step) + "/" + std::to_string(item) +
           std::string(std::size_t(step * 7 + item), 'x');
}

// A failed ASSERT leaves only this helper; the test is marked as failed but continues after the
// call.
void WriteEntry(CBlobBase& blob, int step, int item)
{
    CTextItem record;
    record.text = Text(step, item);
    ASSERT_TRUE(blob.WriteItem(step, item, record));
}

// A step's items are listed as present only when its extra info has been written as well, so tests
// of the missing list need this beside WriteEntry.
void WriteInfo(CBlobBase& blob, int step)
{
    CTextInfo info;
    info.text = "info";
    ASSERT_TRUE(blob.WriteExtraInfo(step, info));
}

} // namespace

TEST(CBlobBase, CreatesHeaderAndTableAndListsEveryEntry)
{
    TempFolder folder;
    const std::string path = folder.File("a.blob");
    CBlobBase blob;
    Missing missing;
    ASSERT_TRUE(blob.OpenOrCreate(path, 3, 2, &missing));
    blob.Close();
    EXPECT_EQ((Missing{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}), missing);
    const auto bytes = ReadRawFile(path);
    // The header takes 20 bytes: the byte order mark and four integers. The table adds 3 steps of
    // 2 item offsets and 1 extra-info offset, 9 entries of 4 bytes, which makes 56.
    ASSERT_EQ(56u, bytes.size());
    Toolbox::CMemoryFile expected;
    const int header[4] = {258, 1, 3, 2};
    ASSERT_TRUE(expected.WriteByteOrderMark());
    ASSERT_TRUE(expected.WriteIntArray(header, 4));
    EXPECT_EQ(0, std::memcmp(expected.GetBuffer(), bytes.data(), 20));
    // Offset 0 stands for an entry not yet written, so a new table is all zeros.
    EXPECT_TRUE(std::all_of(bytes.begin() + 20, bytes.end(), [](unsigned char b) { return b == 0; }));
}

TEST(CBlobBase, ReopeningListsOnlyWhatIsMissing)
{
    TempFolder folder;
    const std::string path = folder.File("a.blob");
    {
        // The inner scope ends this blob before the file is opened again.
        CBlobBase blob;
        Missing missing;
        ASSERT_TRUE(blob.OpenOrCreate(path, 3, 2, &missing));
        WriteEntry(blob, 0, 0);
        WriteEntry(blob, 0, 1);
        WriteEntry(blob, 1, 1);
    }
    CBlobBase blob;
    Missing missing;
    // Without the extra info of step 0, its items count as missing although they are present.
    ASSERT_TRUE(blob.OpenOrCreate(path, 3, 2, &missing));
    EXPECT_EQ((Missing{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}), missing);
    // With both infos written, step 0 is complete and entry 1/1 counts as present. Entry 1/0 was
    // never written and step 2 has nothing, which leaves three missing entries.
    WriteInfo(blob, 0);
    WriteInfo(blob, 1);
    blob.Close();
    ASSERT_TRUE(blob.OpenOrCreate(path, 3, 2, &missing));
    EXPECT_EQ((Missing{{1, 0}, {2, 0}, {2, 1}}), missing);
    blob.Close();

    // Reading back: entries, an unwritten entry (record untouched), a whole step combined.
    ASSERT_TRUE(blob.Open(path));
    EXPECT_EQ(3, blob.GetStepCount());
    EXPECT_EQ(2, blob.GetItemCount());
    CTextItem record;
    ASSERT_TRUE(blob.ReadItem(1, 1, record));
    EXPECT_EQ(Text(1, 1), record.text);
    record.text = "kept";
    ASSERT_TRUE(blob.ReadItem(1, 0, record));
    EXPECT_EQ("kept", record.text);
    // Item -1 asks for the whole step: its items are read and joined by Combine in item order.
    ASSERT_TRUE(blob.ReadItem(0, -1, record));
    EXPECT_EQ(Text(0, 0) + Text(0, 1), record.text);
    EXPECT_EQ(2, record.combined);

    // Other counts replace the file.
    blob.Close();
    ASSERT_TRUE(blob.OpenOrCreate(path, 4, 2, &missing));
    // Four steps of two items are all missing, including those written before under the old
    // counts.
    EXPECT_EQ(8u, missing.size());
    blob.Close();
    // The size is that of a bare header and table, 68 bytes, so the old records are gone from the
    // file too.
    EXPECT_EQ(20u + 4 * 4 * 3, ReadRawFile(path).size());
}

// Item -1 on a step of one item gives that item directly. The count in combined is still -1
// afterwards, which shows that Combine was not called.
TEST(CBlobBase, OneItemStepIsReadWithoutCombining)
{
    TempFolder folder;
    const std::string path = folder.File("a.blob");
    CBlobBase writer;
    ASSERT_TRUE(writer.OpenOrCreate(path, 1, 1, nullptr));
    WriteEntry(writer, 0, 0);
    writer.Close();
    CBlobBase blob;
    ASSERT_TRUE(blob.Open(path));
    CTextItem record;
    ASSERT_TRUE(blob.ReadItem(0, -1, record));
    EXPECT_EQ(Text(0, 0), record.text);
    EXPECT_EQ(-1, record.combined);
}

// Reading accepts item -1 as the whole step, so -2 is the first item refused below the range.
// Writing has no such form and refuses -1 already. With two steps and two items, index 2 is the
// first one past the end.
TEST(CBlobBase, IndicesOutsideTheTableAreRefused)
{
    TempFolder folder;
    CBlobBase blob;
    ASSERT_TRUE(blob.OpenOrCreate(folder.File("a.blob"), 2, 2, nullptr));
    CTextItem record;
    CTextInfo info;
    EXPECT_FALSE(blob.ReadItem(0, -2, record));
    EXPECT_FALSE(blob.ReadItem(2, 0, record));
    EXPECT_FALSE(blob.ReadItem(-1, 0, record));
    EXPECT_FALSE(blob.WriteItem(0, -1, record));
    EXPECT_FALSE(blob.WriteItem(0, 2, record));
    EXPECT_FALSE(blob.WriteExtraInfo(2, info));
    EXPECT_FALSE(blob.ReadExtraInfo(-1, info));
    EXPECT_FALSE(blob.OpenOrCreate(folder.File("b.blob"), -1, 2, nullptr));
}

TEST(CBlobBase, AnotherKindIsNeitherOpenedNorReplaced)
{
    TempFolder folder;
    const std::string path = folder.File("a.blob");
    {
        CBlobBase mesh(CBlobBase::kKindMesh);
        ASSERT_TRUE(mesh.OpenOrCreate(path, 2, 1, nullptr));
    }
    const auto before = ReadRawFile(path);
    CBlobBase blob;
    // Starts with a made-up entry, so the test sees that a refused open still empties the list.
    Missing missing{{9, 9}};
    EXPECT_FALSE(blob.OpenOrCreate(path, 2, 1, &missing));
    EXPECT_TRUE(missing.empty());
    EXPECT_FALSE(blob.Open(path));
    EXPECT_FALSE(blob.IsOpen());
    // The refusal must leave the other kind's file byte for byte as it was.
    EXPECT_EQ(before, ReadRawFile(path));
}

// Damaged headers and tables: Open refuses them, OpenBlob names the file, nothing is allocated beyond
// the file's size.
TEST(CBlobBase, DamagedFilesAreRefused)
{
    TempFolder folder;
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // Builds the 20 header bytes in big-endian order; a case adds as much of the table as it wants
    // the file to have.
    const auto header = [](int kind, std::uint32_t steps, std::uint32_t items)
    {
        BigEndianBytes b;
        b.Bytes({4, 3, 2, 1}).U32(258).U32(std::uint32_t(kind)).U32(steps).U32(items);
        return b;
    };
    // The three-by-two table needs 36 bytes and gets 4. 0x10000 times 0x10000 is 2^32, which wraps
    // to 0 in 32 bits and could pass for an empty table. 0xffffffff and 0xfffffffe read as -1 and
    // -2. Kinds 0 and 7 come with zero counts, so their empty table is complete and the kind alone
    // must cause the refusal.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"header cut after the kind", BigEndianBytes().Bytes({4, 3, 2, 1}).U32(258).U32(1).Get()},
        {"table longer than the file", header(1, 3, 2).U32(0).Get()},
        {"counts whose product overflows", header(1, 0x10000, 0x10000).Get()},
        {"negative step count", header(1, 0xffffffff, 1).Get()},
        {"negative item count", header(1, 1, 0xfffffffe).Get()},
        {"kind 0", header(0, 0, 0).Get()},
        {"kind 7, not registered", header(7, 0, 0).Get()},
        {"spanning of unknown part kind", header(4, 9, 1).U32(1).U32(1).U32(1).Get()},
    };
    for (const Case& c : cases)
    {
        // Adds the case's name to a failure message, since the cases share the same checks.
        SCOPED_TRACE(c.what);
        const std::string path = folder.File("d.blob");
        WriteRawFile(path, c.bytes);
        CBlobBase blob;
        EXPECT_FALSE(blob.Open(path));
        EXPECT_FALSE(blob.IsOpen());
        std::string error;
        EXPECT_EQ(nullptr, CBlobBase::OpenBlob(path, error));
        EXPECT_NE(std::string::npos, error.find(path));
    }
    // A file that does not exist gets a message of its own, apart from those for damaged content.
    std::string error;
    EXPECT_EQ(nullptr, CBlobBase::OpenBlob(folder.File("none.blob"), error));
    EXPECT_NE(std::string::npos, error.find("cannot be opened"));
}

// The table itself is whole here, so Open succeeds and the bad offsets matter only on use. Reading
// then fails, unlike an entry never written, which reads as success with the record untouched.
TEST(CBlobBase, OffsetsPastTheEndCountAsMissingAndFailToRead)
{
    TempFolder folder;
    const std::string path = folder.File("a.blob");
    // Big-endian, one step of one item whose offset and extra-info offset point past the end.
    WriteRawFile(
        path, BigEndianBytes().Bytes({4, 3, 2, 1}).U32(258).U32(1).U32(1).U32(1).U32(4000).U32(4000).Get());
    CBlobBase blob;
    ASSERT_TRUE(blob.Open(path));
    CTextItem record;
    record.text = "kept";
    EXPECT_FALSE(blob.ReadItem(0, 0, record));
    EXPECT_EQ("kept", record.text);
    Missing missing;
    blob.ListMissingEntries(missing);
    // Listing the entry as missing lets a writer fill it again.
    EXPECT_EQ((Missing{{0, 0}}), missing);
}

// A string takes four bytes more than its characters: "ab" fills 28 to 33 and "i" 34 to 38. The
// file thus ends at 39, where the rewritten item must go. The bytes are compared directly, since a
// read through the blob alone would not show which order was used.
TEST(CBlobBase, BigEndianBlobIsReadAndAppendedInItsOwnOrder)
{
    TempFolder folder;
    const std::string path = folder.File("a.blob");
    // One step, one item: "ab" at offset 28, extra info "i" at 34.
    WriteRawFile(path, BigEndianBytes()
                           .Bytes({4, 3, 2, 1})
                           .U32(258)
                           .U32(1)
                           .U32(1)
                           .U32(1)
                           .U32(28)
                           .U32(34)
                           .Text("ab")
                           .Text("i")
                           .Get());
    CBlobBase blob;
    Missing missing;
    ASSERT_TRUE(blob.OpenOrCreate(path, 1, 1, &missing));
    EXPECT_TRUE(missing.empty());
    CTextItem record;
    record.text = "cd";
    ASSERT_TRUE(blob.WriteItem(0, 0, record));
    blob.Close();
    const auto bytes = ReadRawFile(path);
    // The new record went to the end, big-endian, and the table entry now points at it.
    EXPECT_EQ((BigEndianBytes().U32(39).Get()),
              std::vector<unsigned char>(bytes.begin() + 20, bytes.begin() + 24));
    EXPECT_EQ((BigEndianBytes().Text("cd").Get()),
              std::vector<unsigned char>(bytes.begin() + 39, bytes.end()));
    ASSERT_TRUE(blob.Open(path));
    ASSERT_TRUE(blob.ReadItem(0, 0, record));
    EXPECT_EQ("cd", record.text);
}

TEST(CBlobBase, ConcurrentReadersShareOneBlob)
{
    TempFolder folder;
    const std::string path = folder.File("a.blob");
    {
        CBlobBase writer;
        ASSERT_TRUE(writer.OpenOrCreate(path, 20, 3, nullptr));
        for (int s = 0; s < 20; ++s)
            for (int j = 0; j < 3; ++j)
                WriteEntry(writer, s, j);
    }
    CBlobBase blob;
    ASSERT_TRUE(blob.Open(path));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&blob, &wrong, t]
            {
                for (int k = 0; k < 500; ++k)
                {
                    // The step repeats after 20 rounds and the item after 3, and 7 shares no
                    // factor with 20, so 60 rounds visit all 60 entries. In 500 rounds a thread
                    // reads the whole table more than eight times; t shifts the threads against
                    // each other.
                    const int s = (k * 7 + t) % 20, j = (k + t) % 3;
                    CTextItem record;
                    // Mismatches are counted in an atomic and checked once after the threads are
                    // joined. No extra info was written, which reading an item does not need.
                    if (!blob.ReadItem(s, j, record) || record.text != Text(s, j))
                        ++wrong;
                }
            });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
}

// A child appends entries without pause and is killed at a random moment; every entry the reopened blob
// reports as present must read back whole.
TEST(CBlobBase, WriterKilledAtAnyMomentLeavesReportedEntriesIntact)
{
    TempFolder folder;
    // The fixed seed repeats the delays from run to run, but where the kill lands still depends on
    // scheduling.
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round)
    {
        const std::string path = folder.File("k" + std::to_string(round) + ".blob");
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0)
        {
            // The child uses no assertions: a failed ASSERT would return from the test, and the
            // child would carry on as a second test runner.
            CBlobBase blob;
            if (!blob.OpenOrCreate(path, 400, 3, nullptr))
                _exit(2);
            for (int s = 0; s < 400; ++s)
            {
                for (int j = 0; j < 3; ++j)
                {
                    CTextItem record;
                    record.text = Text(s, j);
                    blob.WriteItem(s, j, record);
                }
                // The info comes after the items, so a step cut short by the kill is listed as
                // missing as a whole, even where some of its items were written.
                CTextInfo info;
                blob.WriteExtraInfo(s, info);
            }
            // _exit ends the child without running destructors or flushing output buffers it
            // shares with the parent, so the temporary folder is left to the parent.
            _exit(0);
        }
        // Between 200 and 20199 microseconds, so that kills can fall at different stages of the
        // writing.
        usleep(useconds_t(200 + random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so that nothing writes to the file while it is checked.
        // The status is not examined, because the child may also have finished before the kill.
        waitpid(child, &status, 0);
        CBlobBase blob;
        if (!blob.Open(path))
            continue; // killed before the table was complete: the next OpenOrCreate replaces it
        Missing missing;
        blob.ListMissingEntries(missing);
        std::set<std::pair<int, int>> absent(missing.begin(), missing.end());
        for (int s = 0; s < blob.GetStepCount(); ++s)
        {
            for (int j = 0; j < blob.GetItemCount(); ++j)
            {
                if (absent.count({s, j}))
                    continue;
                CTextItem record;
                ASSERT_TRUE(blob.ReadItem(s, j, record)) << s << "/" << j;
                EXPECT_EQ(Text(s, j), record.text);
            }
        }
        Missing again;
        CBlobBase reopened;
        ASSERT_TRUE(reopened.OpenOrCreate(path, 400, 3, &again));
        // Opening for writing with the same counts must keep the file and come to the same list as
        // the plain open.
        EXPECT_EQ(missing, again);
    }
}

namespace
{

// Blob classes of kinds this library does not build itself, as the distance fields register theirs.
class CKindElevenBlob : public CBlobBase
{
public:
    explicit CKindElevenBlob(int kind = 11) : CBlobBase(kind) {}
    ~CKindElevenBlob() override { Close(); }
    // Makes an empty blob of the same class and kind, which lets a registered object serve as the
    // pattern for new ones.
    std::unique_ptr<CBlobBase> Create() const override { return std::make_unique<CKindElevenBlob>(m_kind); }
};

class CKindTwelveBlob : public CBlobBase
{
public:
    explicit CKindTwelveBlob(int kind = 12) : CBlobBase(kind) {}
    ~CKindTwelveBlob() override { Close(); }
    // Passes the kind on, so that the copy does not depend on the default argument.
    std::unique_ptr<CBlobBase> Create() const override { return std::make_unique<CKindTwelveBlob>(m_kind); }
};

} // namespace

TEST(CBlobBase, RegisteredKindsAreOpenedByOpenBlob)
{
    TempFolder folder;
    ASSERT_TRUE(CBlobBase::RegisterBlobType(11, false, CKindElevenBlob()));
    // Registered as a spanning type under the kind of its parts; the flag keeps it apart from a
    // plain blob of kind 12.
    ASSERT_TRUE(CBlobBase::RegisterBlobType(12, true, CSpanningBlob<CKindTwelveBlob>()));
    {
        CKindElevenBlob blob;
        ASSERT_TRUE(blob.OpenOrCreate(folder.File("k.blob"), 2, 1, nullptr));
        WriteEntry(blob, 1, 0);
    }
    auto blob = CBlobBase::OpenBlob(folder.File("k.blob"));
    ASSERT_NE(nullptr, blob);
    // The cast shows that OpenBlob built the registered class and not a plain CBlobBase, which
    // could also have read the entry.
    EXPECT_NE(nullptr, dynamic_cast<CKindElevenBlob*>(blob.get()));
    CTextItem record;
    ASSERT_TRUE(blob->ReadItem(1, 0, record));
    EXPECT_EQ(Text(1, 0), record.text);

    // Spanning entries are chosen by the part kind.
    {
        CSpanningBlob<CKindTwelveBlob> spanning;
        ASSERT_TRUE(spanning.OpenOrCreateParts(folder.File("s.blob"), 3, 1, 1u << 30, nullptr));
        WriteEntry(spanning, 2, 0);
    }
    auto spanning = CBlobBase::OpenBlob(folder.File("s.blob"));
    ASSERT_NE(nullptr, spanning);
    // The whole spanning class is checked, part type included, since the file's part kind decides
    // which one is built.
    EXPECT_NE(nullptr, dynamic_cast<CSpanningBlob<CKindTwelveBlob>*>(spanning.get()));
    ASSERT_TRUE(spanning->ReadItem(2, 0, record));
    EXPECT_EQ(Text(2, 0), record.text);
}
