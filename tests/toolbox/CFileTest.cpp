/*
 * Drives a binary file class through real files: access modes, byte order, versions,
 * length-prefixed strings, seeking and the end-of-file state. Access 1 reads, 2 writes a new file
 * and 3 reads and writes an existing one. Raw helpers write or read the same bytes without CFile,
 * so errors that cancel out between its reader and writer still show. Byte order and version
 * belong to the object: Open leaves them as they are and Close resets them, so after a Close they
 * must be set again or read from the file.
 */
#include "toolbox/CFile.h"

#include "toolbox/CCrossMutex.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Toolbox::CFile;
using Toolbox::CGenericFile;
using StreamTest::ReadRawFile;
using StreamTest::TempFolder;
using StreamTest::WriteRawFile;

// A file that was never opened still has a lock and can be closed with success, while reads,
// writes and seeks fail and Tell gives -1.
TEST(CFileTest, NewFileIsClosed)
{
    CFile file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(0, file.GetAccess());
    EXPECT_EQ("", file.GetPath());
    EXPECT_EQ(Toolbox::IsLittleEndianMachine(), file.IsLittleEndian());
    EXPECT_FALSE(file.IsMemoryFile());
    EXPECT_EQ(0u, file.GetVersion());
    EXPECT_NE(nullptr, file.GetLock());
    EXPECT_TRUE(file.Close());
    int value;
    EXPECT_FALSE(file.ReadInt(&value));
    EXPECT_FALSE(file.WriteInt(&value));
    EXPECT_FALSE(file.Seek(0, CGenericFile::kSeekSet));
    EXPECT_EQ(-1, file.Tell());
}

TEST(CFileTest, OpenRejectsBadAccessAndMissingFiles)
{
    TempFolder folder;
    CFile file;
    EXPECT_FALSE(file.Open(folder.File("missing.bin"), 1));
    // "r+b" does not create.
    EXPECT_FALSE(file.Open(folder.File("missing.bin"), 3));
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing.bin")));
    WriteRawFile(folder.File("present.bin"), {1, 2, 3});
    // The file exists, so only the access values 0 and 4, just outside the range 1 to 3, can be
    // the cause of the refusal.
    EXPECT_FALSE(file.Open(folder.File("present.bin"), 0));
    EXPECT_FALSE(file.Open(folder.File("present.bin"), 4));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Open(folder.File("present.bin"), 1));
    EXPECT_EQ(1, file.GetAccess());
    EXPECT_EQ(folder.File("present.bin"), file.GetPath());
    // A failing Open closes what was open.
    EXPECT_FALSE(file.Open(folder.File("missing.bin"), 1));
    EXPECT_FALSE(file.IsOpen());
}

TEST(CFileTest, ReadsHandBuiltBigEndianFile)
{
    TempFolder folder;
    const std::string path = folder.File("big.bin");
    WriteRawFile(path, StreamTest::BigEndianSample());
    CFile file;
    ASSERT_TRUE(file.Open(path, 1));
    StreamTest::ExpectBigEndianSample(file);
}

TEST(CFileTest, WritesBigEndianFileByteForByte)
{
    TempFolder folder;
    const std::string path = folder.File("big.bin");
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, 2));
        StreamTest::WriteBigEndianSample(file);
        // Tell is asked while the file is open; the raw comparison waits until the scope has
        // ended, because the destructor closes the file and its buffered bytes are on disk only
        // then.
        EXPECT_EQ(static_cast<long>(StreamTest::BigEndianSample().size()), file.Tell());
    }
    EXPECT_EQ(StreamTest::BigEndianSample(), ReadRawFile(path));
}

TEST(CFileTest, ByteOrderMarkAndMachineOrderRoundTrip)
{
    TempFolder folder;
    const std::string path = folder.File("native.bin");
    CFile file;
    ASSERT_TRUE(file.Open(path, 2));
    // Starts from the opposite order to show that writing the mark switches the file back to
    // machine order.
    file.SetLittleEndian(!Toolbox::IsLittleEndianMachine());
    ASSERT_TRUE(file.WriteByteOrderMark());
    EXPECT_EQ(Toolbox::IsLittleEndianMachine(), file.IsLittleEndian());
    ASSERT_TRUE(file.WriteVersion(256));
    ASSERT_TRUE(file.WriteString("Models"));
    const float floats[2] = {0.5f, -8.0f};
    ASSERT_TRUE(file.WriteFloatArray(floats, 2));
    ASSERT_TRUE(file.Close());

    const auto bytes = ReadRawFile(path);
    // 4 bytes of mark, 4 of version, 10 for the string (a 4-byte length and the 6 characters of
    // "Models") and 8 for two floats.
    ASSERT_EQ(4u + 4u + 10u + 8u, bytes.size());
    if (Toolbox::IsLittleEndianMachine())
    {
        EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 4}), std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4));
    }

    // Close has reset the version, so the 256 found below can only come from the file.
    ASSERT_TRUE(file.Open(path, 1));
    ASSERT_TRUE(file.ReadByteOrderMark());
    EXPECT_EQ(Toolbox::IsLittleEndianMachine(), file.IsLittleEndian());
    ASSERT_TRUE(file.ReadVersion());
    EXPECT_EQ(256u, file.GetVersion());
    std::string text;
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_EQ("Models", text);
    float read[2];
    ASSERT_TRUE(file.ReadFloatArray(read, 2));
    EXPECT_EQ(-8.0f, read[1]);
}

TEST(CFileTest, ReadWithTwoBytesLeftFailsAndSetsEof)
{
    TempFolder folder;
    const std::string path = folder.File("short.bin");
    // Six bytes hold one int and a half: the first read takes four, and the second finds only two.
    WriteRawFile(path, {1, 2, 3, 4, 5, 6});
    CFile file;
    ASSERT_TRUE(file.Open(path, 1));
    int value;
    ASSERT_TRUE(file.ReadInt(&value));
    EXPECT_FALSE(file.IsEOF());
    EXPECT_FALSE(file.ReadInt(&value));
    EXPECT_TRUE(file.IsEOF());
    // Arrays fail unless every element arrived.
    ASSERT_TRUE(file.Seek(0, CGenericFile::kSeekSet));
    EXPECT_FALSE(file.IsEOF());
    short shorts[4];
    // Four shorts need 8 bytes and the file has 6, so three would fit but the call still fails. A
    // count of zero succeeds even with the end-of-file state set.
    EXPECT_FALSE(file.ReadShortArray(shorts, 4));
    EXPECT_TRUE(file.IsEOF());
    EXPECT_TRUE(file.ReadShortArray(shorts, 0));
}

TEST(CFileTest, StringLengthLimits)
{
    TempFolder folder;
    const std::string path = folder.File("strings.bin");
    // One more than the largest 32-bit signed int, so it would turn negative if a reader stored
    // the length in an int.
    const unsigned huge = 0x80000000u;
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, 2));
        file.SetLittleEndian(true);
        // Writing accepts this length although reading it back is refused; the limit applies to
        // the reader.
        ASSERT_TRUE(file.WriteString(std::string(32769, 'a')));
        ASSERT_TRUE(file.WriteUInt(&huge));
        ASSERT_TRUE(file.WriteString("ok"));
        ASSERT_TRUE(file.WriteUInt(&huge));
    }
    CFile file;
    ASSERT_TRUE(file.Open(path, 1));
    file.SetLittleEndian(true);
    std::string text = "keep";
    EXPECT_FALSE(file.ReadString(text));
    EXPECT_EQ("keep", text);
    // Skips the 4-byte length and the 32769 characters to land on the first huge length. The next
    // failed read uses up only those four bytes, which is why the read after it finds "ok".
    ASSERT_TRUE(file.Seek(4 + 32769, CGenericFile::kSeekSet));
    EXPECT_FALSE(file.ReadString(text));
    EXPECT_EQ("keep", text);
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_EQ("ok", text);
    // A length at the end with no characters behind it.
    ASSERT_TRUE(file.Seek(-4, CGenericFile::kSeekEnd));
    EXPECT_FALSE(file.ReadString(text));
}

TEST(CFileTest, TruncatedStringFails)
{
    TempFolder folder;
    const std::string path = folder.File("cut.bin");
    // The length promises 5 characters but only 2 follow.
    WriteRawFile(path, StreamTest::BigEndianBytes().U32(5).Bytes({'a', 'b'}).Get());
    CFile file;
    ASSERT_TRUE(file.Open(path, 1));
    file.SetLittleEndian(false);
    std::string text;
    EXPECT_FALSE(file.ReadString(text));
    EXPECT_TRUE(file.IsEOF());
}

TEST(CFileTest, ReadWriteFileChangesDirection)
{
    TempFolder folder;
    const std::string path = folder.File("rw.bin");
    // Twelve bytes are three ints. Access 3 keeps them: 11 is written at 0, the read at 4 finds
    // the old 0, and 22 is written at 8.
    WriteRawFile(path, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    CFile file;
    ASSERT_TRUE(file.Open(path, 3));
    const int a = 11, b = 22, c = 33;
    ASSERT_TRUE(file.WriteInt(&a));
    int read = -1;
    // A C stream needs a flush or a reposition between a write and a following read. The test
    // makes no such call, so CFile has to handle the change of direction itself.
    ASSERT_TRUE(file.ReadInt(&read));
    EXPECT_EQ(0, read);
    ASSERT_TRUE(file.WriteInt(&b));
    ASSERT_TRUE(file.Seek(0, CGenericFile::kSeekSet));
    ASSERT_TRUE(file.ReadInt(&read));
    EXPECT_EQ(11, read);
    ASSERT_TRUE(file.ReadInt(&read));
    EXPECT_EQ(0, read);
    ASSERT_TRUE(file.ReadInt(&read));
    EXPECT_EQ(22, read);
    // Overwrites only the middle int, so the file ends as 11, 33, 22.
    ASSERT_TRUE(file.Seek(4, CGenericFile::kSeekSet));
    ASSERT_TRUE(file.WriteInt(&c));
    ASSERT_TRUE(file.Close());

    CFile check;
    ASSERT_TRUE(check.Open(path, 1));
    int all[3];
    ASSERT_TRUE(check.ReadIntArray(all, 3));
    EXPECT_EQ(11, all[0]);
    EXPECT_EQ(33, all[1]);
    EXPECT_EQ(22, all[2]);
}

TEST(CFileTest, CloseResetsStateAndMachineOrder)
{
    TempFolder folder;
    const std::string path = folder.File("state.bin");
    CFile file;
    ASSERT_TRUE(file.Open(path, 2));
    file.SetLittleEndian(!Toolbox::IsLittleEndianMachine());
    file.SetVersion(533);
    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(0, file.GetAccess());
    EXPECT_EQ("", file.GetPath());
    EXPECT_EQ(0u, file.GetVersion());
    EXPECT_EQ(Toolbox::IsLittleEndianMachine(), file.IsLittleEndian());
    EXPECT_FALSE(file.NeedsByteSwap());
    // Open keeps the flag and the version.
    file.SetLittleEndian(false);
    file.SetVersion(7);
    ASSERT_TRUE(file.Open(path, 1));
    EXPECT_FALSE(file.IsLittleEndian());
    EXPECT_EQ(7u, file.GetVersion());
}

TEST(CFileTest, SeekTellAndEof)
{
    TempFolder folder;
    const std::string path = folder.File("seek.bin");
    WriteRawFile(path, {1, 2, 3, 4, 5, 6, 7, 8});
    CFile file;
    ASSERT_TRUE(file.Open(path, 1));
    // In a file of 8 bytes, 2 before the end is position 6, and 1 back from there is 5.
    ASSERT_TRUE(file.Seek(-2, CGenericFile::kSeekEnd));
    EXPECT_EQ(6, file.Tell());
    ASSERT_TRUE(file.Seek(-1, CGenericFile::kSeekCur));
    EXPECT_EQ(5, file.Tell());
    // Neither the unknown origin 7 nor a target before the start may move the position: the three
    // bytes read next must still be those at 5, 6 and 7, the last of them 8.
    EXPECT_FALSE(file.Seek(0, 7));
    EXPECT_FALSE(file.Seek(-1, CGenericFile::kSeekSet));
    unsigned char bytes[3];
    ASSERT_TRUE(file.ReadUCharArray(bytes, 3));
    EXPECT_EQ(8, bytes[2]);
    // The end is reported only after a read tried to go past it.
    EXPECT_FALSE(file.IsEOF());
    EXPECT_FALSE(file.ReadUChar(bytes));
    EXPECT_TRUE(file.IsEOF());
    EXPECT_EQ(8, file.GetRemaining() + file.Tell());
}

// The file is left open on purpose; all 8 bytes of the double must reach the disk without a call
// to Close.
TEST(CFileTest, DestructorClosesTheFile)
{
    TempFolder folder;
    const std::string path = folder.File("flush.bin");
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, 2));
        const double value = 2.5;
        ASSERT_TRUE(file.WriteDouble(&value));
    }
    EXPECT_EQ(8u, ReadRawFile(path).size());
}
