// A batch of writes: records reach the file in the order added, zero regions afterwards joined with the
// records inside or beside them into few writes, pieces of at most the chunk size, a later record winning
// over an earlier one.

#include "project/CFileWriteBatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// The length leaves out the string's terminator. The texts passed by the cases are temporaries
// that are gone before WriteTo runs, so the cases rely on the batch keeping the bytes itself.
void Put(CFileWriteBatch& batch, long offset, const std::string& text)
{
    batch.Put(offset, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

} // namespace

TEST(CFileWriteBatchTest, RecordsInOrderThenZeroStretchesJoined)
{
    struct Case
    {
        const char* name;
        std::function<void(CFileWriteBatch&)> fill;
        std::size_t chunk;
        // The file of 24 dots after the batch (zero bytes shown as '0'), and the writes as offset:count.
        std::string file;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"RecordsAlone",
         [](CFileWriteBatch& b)
         {
             // The higher offset is added first and must also be written first: records are not
             // sorted by offset.
             Put(b, 10, "bb");
             Put(b, 2, "aa");
         },
         64,
         "..aa......bb............",
         {"10:2", "2:2"}},
        {"HeadersAndTheirRoomsInOneWrite",
         [](CFileWriteBatch& b)
         {
             // The zeros at 4..6 and 9..10 touch the records at 2..3 and 7..8, so a single write
             // covers 2..10, nine bytes. The records are written on their own first and then again
             // inside that stretch.
             Put(b, 2, "H1");
             b.Zero(4, 3);
             Put(b, 7, "H2");
             b.Zero(9, 2);
         },
         64,
         "..H1000H200.............",
         {"2:2", "7:2", "2:9"}},
        {"RoomsApartAreWrittenApart",
         [](CFileWriteBatch& b)
         {
             // The record at 12 touches neither zero region, so it is not repeated, and the gap
             // between the regions is left unwritten.
             b.Zero(1, 2);
             b.Zero(20, 3);
             Put(b, 12, "r");
         },
         64,
         ".00.........r.......000.",
         {"12:1", "1:2", "20:3"}},
        {"OverlapsJoinAndTheLaterRecordWins",
         [](CFileWriteBatch& b)
         {
             // The zeros at 2..4 overlap the record at 4..7, giving one write of 2..7. Byte 4
             // stays 'a': a record wins over a zero region even if the region was added later.
             Put(b, 4, "abcd");
             Put(b, 6, "XY");
             b.Zero(2, 3);
             b.Zero(3, 1);
         },
         64,
         "..00abXY................",
         {"4:4", "6:2", "2:6"}},
        {"LongStretchInChunks",
         [](CFileWriteBatch& b)
         {
             // Nine zeros and the record beside them make ten bytes, cut by the chunk size of 4
             // into 4, 4 and 2.
             b.Zero(0, 9);
             Put(b, 9, "e");
         },
         4,
         "000000000e..............",
         {"9:1", "0:4", "4:4", "8:2"}},
        {"NothingOfLengthZero",
         [](CFileWriteBatch& b)
         {
             // Empty pieces cause no write and leave the batch empty.
             b.Zero(3, 0);
             Put(b, 5, "");
         },
         64,
         "........................",
         {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        CFileWriteBatch batch;
        test.fill(batch);
        std::string file(24, '.');
        std::vector<std::string> writes;
        ASSERT_TRUE(batch.WriteTo(
            [&](long offset, const unsigned char* bytes, std::size_t count)
            {
                writes.push_back(std::to_string(offset) + ":" + std::to_string(count));
                // Applies the write to the text image, so overlapping writes show which one came
                // last.
                for (std::size_t i = 0; i < count; ++i)
                    file[static_cast<std::size_t>(offset) + i] =
                        bytes[i] == 0 ? '0' : static_cast<char>(bytes[i]);
                return true;
            },
            test.chunk));
        EXPECT_EQ(test.file, file);
        EXPECT_EQ(test.writes, writes);
        // Checked after WriteTo, which therefore must not empty the batch.
        EXPECT_EQ(test.writes.empty(), batch.Empty());
    }
}

TEST(CFileWriteBatchTest, AFailedWriteStopsTheBatch)
{
    // Three writes in all, as the zeros at 8..11 touch no record.
    CFileWriteBatch batch;
    Put(batch, 0, "a");
    Put(batch, 4, "b");
    batch.Zero(8, 4);
    // Only zero regions count here, not the two record bytes.
    EXPECT_EQ(4, batch.ZeroBytes());
    // Lets 0, 1 and then 2 writes succeed, so each of the three fails once; the same batch is
    // written again each time.
    for (int allowed = 0; allowed < 3; ++allowed)
    {
        int calls = 0;
        EXPECT_FALSE(
            batch.WriteTo([&](long, const unsigned char*, std::size_t) { return calls++ < allowed; }));
        // The failing call is the last one: with allowed = 1 there are two calls and the third
        // write is not tried.
        EXPECT_EQ(allowed + 1, calls);
    }
    batch.Clear();
    EXPECT_TRUE(batch.Empty());
    EXPECT_EQ(0, batch.ZeroBytes());
}
