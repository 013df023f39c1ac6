/*
 * Checks a stream held in memory: how its buffer grows, how the cursor moves, and how typed
 * values, strings and byte order marks are written and read back. GetSize reports the size of the
 * buffer, which doubling can make larger than the data written, so the tests take the written
 * length from Tell. Reads and writes share one cursor, so a test seeks back to 0 before it reads
 * what it wrote. A read that fails leaves the cursor where it was, and the tests check this after
 * each kind of failure.
 */
#include "toolbox/CMemoryFile.h"

#include "toolbox/CCrossMutex.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Toolbox::CGenericFile;
using Toolbox::CMemoryFile;

namespace
{

// The caller gives the length because GetSize may include room that was never written. The length
// must not exceed GetSize, as nothing here checks it.
std::vector<unsigned char> Contents(const CMemoryFile& file, long length)
{
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + length);
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper: the
// calling test goes on.
void AssignBytes(CMemoryFile& file, const std::vector<unsigned char>& bytes)
{
    ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
}

} // namespace

TEST(CMemoryFileTest, NewFileIsEmptyReadWriteMemoryStreamInMachineOrder)
{
    CMemoryFile file;
    EXPECT_EQ(0u, file.GetSize());
    // No buffer exists before the first write or Grow.
    EXPECT_EQ(nullptr, file.GetBuffer());
    EXPECT_EQ(0, file.Tell());
    // With size 0 the cursor at 0 is already at the end.
    EXPECT_TRUE(file.IsEOF());
    EXPECT_TRUE(file.IsMemoryFile());
    EXPECT_EQ(3, file.GetAccess());
    EXPECT_EQ(Toolbox::IsLittleEndianMachine(), file.IsLittleEndian());
    EXPECT_FALSE(file.NeedsByteSwap());
    EXPECT_EQ(0u, file.GetVersion());
    ASSERT_NE(nullptr, file.GetLock());
}

TEST(CMemoryFileTest, WritesGrowByDoubling)
{
    CMemoryFile file;
    const unsigned char byte = 7;
    // Five single bytes give the sizes 1, 2, 4, 4 and 8: the buffer grows only when a write does
    // not fit, and then doubles.
    ASSERT_TRUE(file.WriteUChar(&byte));
    EXPECT_EQ(1u, file.GetSize());
    ASSERT_TRUE(file.WriteUChar(&byte));
    EXPECT_EQ(2u, file.GetSize());
    ASSERT_TRUE(file.WriteUChar(&byte));
    EXPECT_EQ(4u, file.GetSize());
    ASSERT_TRUE(file.WriteUChar(&byte));
    EXPECT_EQ(4u, file.GetSize());
    ASSERT_TRUE(file.WriteUChar(&byte));
    EXPECT_EQ(8u, file.GetSize());
    EXPECT_EQ(5, file.Tell());
    // The end is the end of the buffer, 8, and not the place after the last byte written, 5.
    ASSERT_TRUE(file.Seek(0, CGenericFile::kSeekEnd));
    EXPECT_EQ(8, file.Tell());
}

TEST(CMemoryFileTest, ReadPastTheEndFailsAndKeepsTheCursor)
{
    CMemoryFile file;
    AssignBytes(file, {1, 2, 3, 4, 5});
    unsigned char first = 0;
    ASSERT_TRUE(file.ReadUChar(&first));
    // Three bytes are left from here, so an int, a double and two shorts each fail, while three
    // single bytes still fit.
    ASSERT_TRUE(file.Seek(2, CGenericFile::kSeekSet));
    int value = 99;
    EXPECT_FALSE(file.ReadInt(&value));
    EXPECT_EQ(2, file.Tell());
    double d;
    EXPECT_FALSE(file.ReadDouble(&d));
    EXPECT_EQ(2, file.Tell());
    short shorts[2];
    EXPECT_FALSE(file.ReadShortArray(shorts, 2));
    EXPECT_EQ(2, file.Tell());
    // Zero elements are a valid request that succeeds and moves nothing.
    EXPECT_TRUE(file.ReadShortArray(shorts, 0));
    EXPECT_EQ(2, file.Tell());
    // A count whose byte size overflows 32 bits fails as well.
    EXPECT_FALSE(file.ReadDoubleArray(&d, 0x20000001u));
    EXPECT_EQ(2, file.Tell());
    unsigned char rest[3];
    EXPECT_TRUE(file.ReadUCharArray(rest, 3));
    EXPECT_TRUE(file.IsEOF());
    // At the end even one byte fails, and the cursor stays at 5.
    EXPECT_FALSE(file.ReadUChar(rest));
    EXPECT_EQ(5, file.Tell());
}

TEST(CMemoryFileTest, SeekRules)
{
    CMemoryFile file;
    AssignBytes(file, {1, 2, 3, 4});
    // Position 4, just behind the last byte, is valid and is the end of the file; 5 is the first
    // position refused.
    EXPECT_TRUE(file.Seek(4, CGenericFile::kSeekSet));
    EXPECT_TRUE(file.IsEOF());
    EXPECT_FALSE(file.Seek(5, CGenericFile::kSeekSet));
    EXPECT_EQ(4, file.Tell());
    EXPECT_FALSE(file.Seek(-1, CGenericFile::kSeekSet));
    // From 4 back to 1. Going back 2 more would give -1, which is refused and leaves the cursor at
    // 1.
    EXPECT_TRUE(file.Seek(-3, CGenericFile::kSeekCur));
    EXPECT_EQ(1, file.Tell());
    EXPECT_FALSE(file.Seek(-2, CGenericFile::kSeekCur));
    EXPECT_TRUE(file.Seek(-1, CGenericFile::kSeekEnd));
    EXPECT_EQ(3, file.Tell());
    EXPECT_FALSE(file.Seek(1, CGenericFile::kSeekEnd));
    // An origin that is none of the three known ones is refused, and the cursor stays where the
    // last valid seek left it.
    EXPECT_FALSE(file.Seek(0, 3));
    EXPECT_EQ(3, file.Tell());
    EXPECT_FALSE(file.IsEOF());
}

TEST(CMemoryFileTest, ReadsHandBuiltBigEndianData)
{
    CMemoryFile file;
    AssignBytes(file, StreamTest::BigEndianSample());
    StreamTest::ExpectBigEndianSample(file);
}

TEST(CMemoryFileTest, WritesBigEndianDataByteForByte)
{
    CMemoryFile file;
    StreamTest::WriteBigEndianSample(file);
    const auto expected = StreamTest::BigEndianSample();
    // Tell is the number of bytes written; GetSize could be larger after doubling.
    ASSERT_EQ(static_cast<long>(expected.size()), file.Tell());
    EXPECT_EQ(expected, Contents(file, file.Tell()));
}

TEST(CMemoryFileTest, ByteOrderMarkInMachineOrder)
{
    CMemoryFile file;
    // Starts in the opposite order, so the change back to machine order made by WriteByteOrderMark
    // can be seen.
    file.SetLittleEndian(!Toolbox::IsLittleEndianMachine());
    ASSERT_TRUE(file.WriteByteOrderMark());
    EXPECT_EQ(Toolbox::IsLittleEndianMachine(), file.IsLittleEndian());
    // The mark is the number 0x04030201 in machine order: its bytes read 1, 2, 3, 4 on a
    // little-endian machine and the reverse on a big-endian one.
    const std::vector<unsigned char> expected =
        Toolbox::IsLittleEndianMachine() ? std::vector<unsigned char>{1, 2, 3, 4} : std::vector<unsigned char>{4, 3, 2, 1};
    EXPECT_EQ(expected, Contents(file, 4));

    CMemoryFile reader;
    // Two marks in a row, one of each order. The second is read while the stream is set to
    // little-endian and must still be recognised as big-endian, so the result may not depend on
    // the order set before.
    AssignBytes(reader, {1, 2, 3, 4, 4, 3, 2, 1});
    ASSERT_TRUE(reader.ReadByteOrderMark());
    EXPECT_TRUE(reader.IsLittleEndian());
    ASSERT_TRUE(reader.ReadByteOrderMark());
    EXPECT_FALSE(reader.IsLittleEndian());
    // No bytes are left for a third mark, so the read fails and the cursor stays at 8.
    EXPECT_FALSE(reader.ReadByteOrderMark());
    EXPECT_EQ(8, reader.Tell());
}

TEST(CMemoryFileTest, MachineOrderRoundTripOfEveryType)
{
    CMemoryFile file;
    ASSERT_TRUE(file.WriteByteOrderMark());
    // 3.25 and -1.5 are exact in binary, so they can be compared with EXPECT_EQ. The unsigned
    // values lie above the range of the signed type of the same size.
    const double d = 3.25;
    const float f = -1.5f;
    const int i = -77;
    const unsigned u = 4000000000u;
    const short s = -300;
    const unsigned short us = 60000;
    const unsigned char uc = 200;
    const char c = 'q';
    const bool b = true;
    const float floats[3] = {1, 2, 3};
    const unsigned uints[2] = {5, 6};
    const unsigned short ushorts[2] = {7, 8};
    const bool bools[3] = {true, false, true};
    ASSERT_TRUE(file.WriteDouble(&d) && file.WriteFloat(&f) && file.WriteInt(&i) && file.WriteUInt(&u) &&
                file.WriteShort(&s) && file.WriteUShort(&us) && file.WriteUChar(&uc) && file.WriteChar(&c) &&
                file.WriteBool(&b));
    ASSERT_TRUE(file.WriteFloatArray(floats, 3) && file.WriteUIntArray(uints, 2) &&
                file.WriteUShortArray(ushorts, 2) && file.WriteBoolArray(bools, 3));
    ASSERT_TRUE(file.WriteVersion(533));
    ASSERT_TRUE(file.WriteString("Models"));
    const long end = file.Tell();
    // The mark takes 4 bytes, the single values 27, the arrays 27, the version 4 and the string 10
    // (4 for its length and 6 characters), 72 in all. A bool takes one byte, and there is no
    // padding between values.
    EXPECT_EQ(4 + 8 + 4 + 4 + 4 + 2 + 2 + 1 + 1 + 1 + 12 + 8 + 4 + 3 + 4 + 10, end);

    ASSERT_TRUE(file.Seek(0, CGenericFile::kSeekSet));
    // Set to 0 so that the 533 expected below must come from ReadVersion.
    file.SetVersion(0);
    double d2;
    float f2;
    int i2;
    unsigned u2;
    short s2;
    unsigned short us2;
    unsigned char uc2;
    char c2;
    bool b2;
    float floats2[3];
    unsigned uints2[2];
    unsigned short ushorts2[2];
    bool bools2[3];
    std::string text;
    // Values carry no type tag, so the reads must follow the order of the writes exactly, with the
    // mark first because it sets the byte order for the rest.
    ASSERT_TRUE(file.ReadByteOrderMark());
    ASSERT_TRUE(file.ReadDouble(&d2) && file.ReadFloat(&f2) && file.ReadInt(&i2) && file.ReadUInt(&u2) &&
                file.ReadShort(&s2) && file.ReadUShort(&us2) && file.ReadUChar(&uc2) && file.ReadChar(&c2) &&
                file.ReadBool(&b2));
    ASSERT_TRUE(file.ReadFloatArray(floats2, 3) && file.ReadUIntArray(uints2, 2) &&
                file.ReadUShortArray(ushorts2, 2) && file.ReadBoolArray(bools2, 3));
    ASSERT_TRUE(file.ReadVersion());
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_EQ(d, d2);
    EXPECT_EQ(f, f2);
    EXPECT_EQ(i, i2);
    EXPECT_EQ(u, u2);
    EXPECT_EQ(s, s2);
    EXPECT_EQ(us, us2);
    EXPECT_EQ(uc, uc2);
    EXPECT_EQ(c, c2);
    EXPECT_EQ(b, b2);
    EXPECT_EQ(0, std::memcmp(floats, floats2, sizeof floats));
    EXPECT_EQ(uints[1], uints2[1]);
    EXPECT_EQ(ushorts[1], ushorts2[1]);
    EXPECT_TRUE(bools2[0]);
    EXPECT_FALSE(bools2[1]);
    EXPECT_TRUE(bools2[2]);
    EXPECT_EQ(533u, file.GetVersion());
    EXPECT_EQ("Models", text);
    // Reading consumed as many bytes as writing produced.
    EXPECT_EQ(end, file.Tell());
}

TEST(CMemoryFileTest, BoolsReadAnyNonZeroByteAsTrue)
{
    CMemoryFile file;
    AssignBytes(file, {2, 0, 0xFF, 0x80});
    bool b = false;
    ASSERT_TRUE(file.ReadBool(&b));
    EXPECT_TRUE(b);
    // Each element starts as the opposite of what is expected, so one that is not written shows.
    bool bools[3] = {true, false, false};
    ASSERT_TRUE(file.ReadBoolArray(bools, 3));
    EXPECT_FALSE(bools[0]);
    EXPECT_TRUE(bools[1]);
    EXPECT_TRUE(bools[2]);
}

TEST(CMemoryFileTest, EmptyStringIsFourZeroBytes)
{
    CMemoryFile file;
    file.SetLittleEndian(true);
    // Only the length field is written, with no terminating zero after it.
    ASSERT_TRUE(file.WriteString(""));
    EXPECT_EQ(4, file.Tell());
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 0}), Contents(file, 4));
    ASSERT_TRUE(file.Seek(0, CGenericFile::kSeekSet));
    // The old text must be replaced by an empty string, not left in place.
    std::string text = "keep";
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_EQ("", text);
}

TEST(CMemoryFileTest, StringLengthLimits)
{
    // 32768 characters are accepted.
    {
        CMemoryFile file;
        ASSERT_TRUE(file.WriteString(std::string(32768, 'z')));
        ASSERT_TRUE(file.Seek(0, CGenericFile::kSeekSet));
        std::string text;
        ASSERT_TRUE(file.ReadString(text));
        EXPECT_EQ(32768u, text.size());
    }
    // 32769 fails and leaves the string and the cursor.
    {
        CMemoryFile file;
        // The writer accepts this length; the limit applies when reading.
        ASSERT_TRUE(file.WriteString(std::string(32769, 'z')));
        ASSERT_TRUE(file.Seek(0, CGenericFile::kSeekSet));
        std::string text = "keep";
        EXPECT_FALSE(file.ReadString(text));
        EXPECT_EQ("keep", text);
        // The length field has to be read before it can be refused, so the cursor must be put back
        // to its start.
        EXPECT_EQ(0, file.Tell());
    }
    // 2^31 and more fail (they do not answer success with an empty string).
    for (unsigned length : {0x80000000u, 0xFFFFFFFFu})
    {
        // The length is written by hand, as no real string would have it. As signed ints both
        // values are negative, and a signed comparison with the upper limit alone would let them
        // pass.
        CMemoryFile file;
        ASSERT_TRUE(file.WriteUInt(&length));
        const char tail[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
        ASSERT_TRUE(file.WriteCharArray(tail, 8));
        ASSERT_TRUE(file.Seek(0, CGenericFile::kSeekSet));
        std::string text = "keep";
        EXPECT_FALSE(file.ReadString(text));
        EXPECT_EQ("keep", text);
        EXPECT_EQ(0, file.Tell());
    }
}

TEST(CMemoryFileTest, StringLongerThanTheRestFailsWithoutConsuming)
{
    CMemoryFile file;
    AssignBytes(file, StreamTest::BigEndianBytes().U32(10).Bytes({'a', 'b', 'c'}).Get());
    // The length was built as big-endian. Read as little-endian, 10 would become 0x0A000000 and
    // fail for being over the limit, not for the missing characters this test is about.
    file.SetLittleEndian(false);
    std::string text = "keep";
    EXPECT_FALSE(file.ReadString(text));
    EXPECT_EQ("keep", text);
    EXPECT_EQ(0, file.Tell());
    // A length field that is itself cut off fails too.
    CMemoryFile shortFile;
    // Two bytes cannot hold the four of a length field.
    AssignBytes(shortFile, {0, 0});
    EXPECT_FALSE(shortFile.ReadString(text));
    EXPECT_EQ(0, shortFile.Tell());
}

TEST(CMemoryFileTest, GrowAfterSeekingBackKeepsTheTail)
{
    CMemoryFile file;
    const int values[4] = {10, 20, 30, 40};
    ASSERT_TRUE(file.WriteIntArray(values, 4));
    ASSERT_EQ(16u, file.GetSize());
    // The cursor stands in the middle while the buffer grows. All 16 bytes must be carried over,
    // not just the 4 before the cursor. The new size is 32, since twice 16 is more than the 20
    // asked for.
    ASSERT_TRUE(file.Seek(4, CGenericFile::kSeekSet));
    ASSERT_TRUE(file.Grow(20));
    EXPECT_EQ(32u, file.GetSize());
    EXPECT_EQ(4, file.Tell());
    int read[4] = {};
    ASSERT_TRUE(file.Seek(0, CGenericFile::kSeekSet));
    ASSERT_TRUE(file.ReadIntArray(read, 4));
    EXPECT_EQ(40, read[3]);
    EXPECT_EQ(30, read[2]);
}

TEST(CMemoryFileTest, WriteGrowthAfterSeekingBackKeepsTheTail)
{
    CMemoryFile file;
    ASSERT_TRUE(file.Assign("abcdefgh", 8));
    // Overwrite the middle, then append past the end from a position before it.
    ASSERT_TRUE(file.Seek(6, CGenericFile::kSeekSet));
    const char more[4] = {'W', 'X', 'Y', 'Z'};
    // The write ends at 6 + 4 = 10, past the 8 bytes held, so the buffer doubles to 16. G and h
    // are overwritten, a to f must survive the move, and the six bytes after the text are not
    // compared.
    ASSERT_TRUE(file.WriteCharArray(more, 4));
    EXPECT_EQ(16u, file.GetSize());
    EXPECT_EQ("abcdefWXYZ", std::string(reinterpret_cast<const char*>(file.GetBuffer()), 10));
}

TEST(CMemoryFileTest, GrowUsesTheLargerOfRequestAndDouble)
{
    CMemoryFile file;
    // The argument is the total size wanted, not an amount to add. From 0 the request of 100 wins,
    // then 200 is more than 10, and at last 1000 is more than 400.
    ASSERT_TRUE(file.Grow(100));
    EXPECT_EQ(100u, file.GetSize());
    EXPECT_EQ(0, file.Tell());
    ASSERT_TRUE(file.Grow(10));
    EXPECT_EQ(200u, file.GetSize());
    ASSERT_TRUE(file.Grow(1000));
    EXPECT_EQ(1000u, file.GetSize());
}

TEST(CMemoryFileTest, AssignCopiesAndRewinds)
{
    CMemoryFile file;
    const unsigned char bytes[3] = {9, 8, 7};
    const unsigned char byte = 1;
    // Written first so that Assign has old content to replace and a cursor to rewind.
    ASSERT_TRUE(file.WriteUChar(&byte));
    ASSERT_TRUE(file.Assign(bytes, 3));
    EXPECT_EQ(3u, file.GetSize());
    EXPECT_EQ(0, file.Tell());
    // The file holds its own copy, so the caller's array need not outlive the call.
    EXPECT_NE(static_cast<const void*>(bytes), static_cast<const void*>(file.GetBuffer()));
    unsigned char read[3];
    ASSERT_TRUE(file.ReadUCharArray(read, 3));
    EXPECT_EQ(7, read[2]);
    // A null pointer with length 0 is accepted and empties the file.
    ASSERT_TRUE(file.Assign(nullptr, 0));
    EXPECT_EQ(0u, file.GetSize());
    EXPECT_TRUE(file.IsEOF());
}

TEST(CMemoryFileTest, CloseFreesAndResetsToMachineOrder)
{
    CMemoryFile file;
    // Closing a file that never held anything succeeds.
    EXPECT_TRUE(file.Close());
    const int value = 5;
    ASSERT_TRUE(file.WriteInt(&value));
    // The order is set against the machine's so that the reset by Close can be seen.
    file.SetLittleEndian(!Toolbox::IsLittleEndianMachine());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(nullptr, file.GetBuffer());
    EXPECT_EQ(0u, file.GetSize());
    EXPECT_EQ(0, file.Tell());
    EXPECT_EQ(Toolbox::IsLittleEndianMachine(), file.IsLittleEndian());
    // Usable again.
    ASSERT_TRUE(file.WriteInt(&value));
    // Growth starts from nothing again: 4 bytes, as for a new file.
    EXPECT_EQ(4u, file.GetSize());
}

TEST(CMemoryFileTest, StreamLockForwardsToItsCrossMutex)
{
    CMemoryFile file;
    ASSERT_TRUE(file.Lock("CModelDatabase::UpdateFile", true));
    EXPECT_TRUE(file.GetLock()->IsLocked());
    EXPECT_EQ("CModelDatabase::UpdateFile", file.GetLock()->GetOwner());
    // A second lock is refused while the first is held, even from the same thread, and it adds no
    // level: the one Unlock below frees the lock.
    EXPECT_FALSE(file.Lock("Other", true));
    file.Unlock();
    EXPECT_FALSE(file.GetLock()->IsLocked());
    EXPECT_EQ("", file.GetLock()->GetOwner());
}

TEST(CMemoryFileTest, WorksThroughTheBaseInterface)
{
    CMemoryFile memory;
    CGenericFile& file = memory;
    const double values[3] = {1.0, 2.0, 3.0};
    ASSERT_TRUE(file.WriteDoubleArray(values, 3));
    ASSERT_TRUE(file.Seek(0, CGenericFile::kSeekSet));
    double read = 0;
    // Skips two doubles of 8 bytes. The one write of 24 bytes made a buffer of exactly that size,
    // so reading the third double ends at the end of the file.
    ASSERT_TRUE(file.Seek(16, CGenericFile::kSeekCur));
    ASSERT_TRUE(file.ReadDouble(&read));
    EXPECT_EQ(3.0, read);
    EXPECT_TRUE(file.IsEOF());
}
