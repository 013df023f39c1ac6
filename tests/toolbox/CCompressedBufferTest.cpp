/*
 * Checks a memory buffer that holds zlib-compressed data together with its compressed and raw
 * sizes. Compress fills it from a memory file, WriteTo stores a record of the two sizes followed
 * by the data, ReadFrom loads such a record, and Uncompress restores the payload. Damaged records
 * are built by hand to show which step refuses them: ReadFrom judges the sizes, Uncompress the
 * content. The results are also compared with zlib's own output.
 */
#include "toolbox/CCompressedBuffer.h"

#include "toolbox/CFile.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

using Toolbox::CCompressedBuffer;
using Toolbox::CFile;
using Toolbox::CGenericFile;
using Toolbox::CMemoryFile;

namespace
{

// A payload of n bytes with some repetition, written into a memory file (cursor at its end).
void FillPayload(CMemoryFile& file, unsigned n)
{
    // The pattern repeats every 13 bytes and shifts every 100, so it compresses well without being
    // constant. Byte 100, for example, is 700 % 13 + 1 = 12. A failed ASSERT leaves only this
    // helper, not the test that called it.
    for (unsigned i = 0; i < n; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>((i * 7) % 13 + (i / 100) % 5);
        ASSERT_TRUE(file.WriteUChar(&byte));
    }
}

// Reads from the start of the buffer whatever the cursor is; n must not exceed the bytes the file
// holds.
std::vector<unsigned char> FirstBytes(const CMemoryFile& file, unsigned n)
{
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + n);
}

// The bytes of a stored record: sizes in machine order, then the data.
std::vector<unsigned char> Record(int compressedSize, int rawSize, const std::vector<unsigned char>& data)
{
    // Both sizes are taken as given and need not match data, which is how the tests make false
    // claims.
    std::vector<unsigned char> bytes(8 + data.size());
    std::memcpy(bytes.data(), &compressedSize, 4);
    std::memcpy(bytes.data() + 4, &rawSize, 4);
    if (!data.empty())
        std::memcpy(bytes.data() + 8, data.data(), data.size());
    return bytes;
}

std::vector<unsigned char> ZlibOf(const std::string& text)
{
    // compressBound gives the worst case to allocate; compress2 then replaces length with the
    // bytes really written, and the resize cuts the rest.
    uLongf length = compressBound(text.size());
    std::vector<unsigned char> out(length);
    compress2(out.data(), &length, reinterpret_cast<const Bytef*>(text.data()), text.size(), 6);
    out.resize(length);
    return out;
}

} // namespace

TEST(CCompressedBufferTest, NewBufferIsEmpty)
{
    CCompressedBuffer buffer;
    EXPECT_EQ(0, buffer.GetCompressedSize());
    EXPECT_EQ(0, buffer.GetRawSize());
    EXPECT_EQ(0u, buffer.GetSize());
    EXPECT_TRUE(buffer.IsMemoryFile());
}

TEST(CCompressedBufferTest, CompressWriteReadUncompressRoundTrip)
{
    CMemoryFile payload;
    FillPayload(payload, 5000);
    CCompressedBuffer compressed;
    ASSERT_TRUE(compressed.Compress(payload, 1));
    EXPECT_EQ(5000, compressed.GetRawSize());
    EXPECT_GT(compressed.GetCompressedSize(), 0);
    EXPECT_LT(compressed.GetCompressedSize(), 5000);
    EXPECT_EQ(compressed.GetCompressedSize(), compressed.Tell());

    CMemoryFile stream;
    // An int ahead of the record shows that writing and reading start at the stream's cursor, not
    // at its beginning.
    const int before = 1234;
    ASSERT_TRUE(stream.WriteInt(&before));
    ASSERT_TRUE(compressed.WriteTo(stream));
    const long end = stream.Tell();
    // Four bytes of the leading int, eight for the two sizes, then the compressed data.
    EXPECT_EQ(4 + 8 + compressed.GetCompressedSize(), end);

    ASSERT_TRUE(stream.Seek(4, CGenericFile::kSeekSet));
    CCompressedBuffer loaded;
    ASSERT_TRUE(loaded.ReadFrom(stream));
    // ReadFrom takes exactly one record, so whatever follows in the stream can be read next.
    EXPECT_EQ(end, stream.Tell());
    EXPECT_EQ(compressed.GetCompressedSize(), loaded.GetCompressedSize());
    EXPECT_EQ(5000, loaded.GetRawSize());
    EXPECT_EQ(0, loaded.Tell());

    CMemoryFile restored;
    ASSERT_TRUE(loaded.Uncompress(restored));
    EXPECT_EQ(5000u, restored.GetSize());
    EXPECT_EQ(0, restored.Tell());
    EXPECT_EQ(FirstBytes(payload, 5000), FirstBytes(restored, 5000));
    EXPECT_TRUE(restored.Seek(0, CGenericFile::kSeekEnd));
    EXPECT_TRUE(restored.IsEOF());
}

TEST(CCompressedBufferTest, RoundTripThroughARealFile)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("payload.bin");
    CMemoryFile payload;
    // The inner block destroys the writing file before the path is opened again, so the reading
    // below depends on the bytes being written out by then.
    FillPayload(payload, 20000);
    {
        CCompressedBuffer compressed;
        ASSERT_TRUE(compressed.Compress(payload, 6));
        CFile file;
        ASSERT_TRUE(file.Open(path, 2));
        ASSERT_TRUE(file.WriteString("item"));
        ASSERT_TRUE(compressed.WriteTo(file));
    }
    CFile file;
    ASSERT_TRUE(file.Open(path, 1));
    std::string name;
    ASSERT_TRUE(file.ReadString(name));
    CCompressedBuffer loaded;
    ASSERT_TRUE(loaded.ReadFrom(file));
    CMemoryFile restored;
    ASSERT_TRUE(loaded.Uncompress(restored));
    EXPECT_EQ(FirstBytes(payload, 20000), FirstBytes(restored, 20000));
    loaded.Close();
    EXPECT_EQ(0u, loaded.GetSize());
}

TEST(CCompressedBufferTest, EmptyPayloadRoundTrips)
{
    CMemoryFile payload;
    CCompressedBuffer compressed;
    ASSERT_TRUE(compressed.Compress(payload, 1));
    EXPECT_EQ(0, compressed.GetRawSize());
    // Even with no input, a zlib stream has its header and check value.
    EXPECT_GT(compressed.GetCompressedSize(), 0);
    CMemoryFile restored;
    ASSERT_TRUE(compressed.Uncompress(restored));
    EXPECT_EQ(0u, restored.GetSize());
    EXPECT_TRUE(restored.IsEOF());
}

TEST(CCompressedBufferTest, LevelIsClamped)
{
    CMemoryFile payload;
    FillPayload(payload, 30000);
    auto compressedBytes = [&payload](int level)
    {
        CCompressedBuffer buffer;
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a lambda that returns a value.
        EXPECT_TRUE(buffer.Compress(payload, level));
        return FirstBytes(buffer, static_cast<unsigned>(buffer.GetCompressedSize()));
    };
    EXPECT_EQ(compressedBytes(9), compressedBytes(12));
    // Z_DEFAULT_COMPRESSION is -1 in zlib, so levels below it end at zlib's default, as 12 above
    // ends at 9.
    EXPECT_EQ(compressedBytes(-1), compressedBytes(-5));
    EXPECT_EQ(compressedBytes(-1), compressedBytes(Z_DEFAULT_COMPRESSION));
}

TEST(CCompressedBufferTest, ReadsAHandBuiltBigEndianRecord)
{
    const std::string text = "landmarks landmarks landmarks";
    const auto data = ZlibOf(text);
    StreamTest::BigEndianBytes bytes;
    // The sizes are laid out high byte first. The zlib data is a plain byte sequence and is the
    // same in either order.
    bytes.U32(static_cast<std::uint32_t>(data.size())).U32(static_cast<std::uint32_t>(text.size()));
    for (unsigned char byte : data)
        bytes.Bytes({byte});
    CMemoryFile stream;
    ASSERT_TRUE(stream.Assign(bytes.Get().data(), bytes.Get().size()));
    // Must be set before ReadFrom, or the sizes would be read in the wrong order.
    stream.SetLittleEndian(false);
    CCompressedBuffer loaded;
    ASSERT_TRUE(loaded.ReadFrom(stream));
    EXPECT_EQ(static_cast<int>(text.size()), loaded.GetRawSize());
    CMemoryFile restored;
    ASSERT_TRUE(loaded.Uncompress(restored));
    EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(restored.GetBuffer()), text.size()));
}

TEST(CCompressedBufferTest, ReadFromRejectsBadSizes)
{
    const auto data = ZlibOf("abcabcabc");
    const int n = static_cast<int>(data.size());
    struct Case
    {
        int compressed;
        int raw;
    };
    // In turn: a negative compressed size, a negative raw size, one byte more than the stream
    // holds, the largest int as compressed size, and complete data with the largest int as raw
    // size.
    for (Case c : {Case{-1, 9}, Case{n, -9}, Case{n + 1, 9}, Case{0x7FFFFFFF, 9}, Case{n, 0x7FFFFFFF}})
    {
        CMemoryFile stream;
        const auto bytes = Record(c.compressed, c.raw, data);
        ASSERT_TRUE(stream.Assign(bytes.data(), bytes.size()));
        CCompressedBuffer loaded;
        EXPECT_FALSE(loaded.ReadFrom(stream)) << c.compressed << " " << c.raw;
        // Nothing was allocated for the claimed size.
        EXPECT_LE(loaded.GetSize(), bytes.size());
        CMemoryFile target;
        // After a refused read the buffer holds nothing that can be expanded, and the target stays
        // empty.
        EXPECT_FALSE(loaded.Uncompress(target));
        EXPECT_EQ(0u, target.GetSize());
    }
    // Sizes that cannot be read at all.
    CMemoryFile shortStream;
    // The first size is whole, but only two of the second one's four bytes are there.
    const unsigned char four[6] = {1, 0, 0, 0, 2, 0};
    ASSERT_TRUE(shortStream.Assign(four, 6));
    CCompressedBuffer loaded;
    EXPECT_FALSE(loaded.ReadFrom(shortStream));
}

TEST(CCompressedBufferTest, ReadFromRejectsTruncatedRecordInARealFile)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("cut.bin");
    const auto data = ZlibOf("abcabcabcabcabc");
    // Claims 1000 bytes more than the file has, so a buffer under 1000 bytes afterwards shows that
    // the claimed size was not kept.
    auto bytes = Record(static_cast<int>(data.size()) + 1000, 15, data);
    StreamTest::WriteRawFile(path, bytes);
    CFile file;
    ASSERT_TRUE(file.Open(path, 1));
    CCompressedBuffer loaded;
    EXPECT_FALSE(loaded.ReadFrom(file));
    EXPECT_LT(loaded.GetSize(), 1000u);
}

TEST(CCompressedBufferTest, UncompressRejectsCorruptData)
{
    const std::string text(1000, 'q');
    auto data = ZlibOf(text);
    data[data.size() / 2] ^= 0x5A;
    data[data.size() - 1] ^= 0xFF; // the Adler-32 check
    CMemoryFile stream;
    const auto bytes = Record(static_cast<int>(data.size()), 1000, data);
    ASSERT_TRUE(stream.Assign(bytes.data(), bytes.size()));
    CCompressedBuffer loaded;
    // Reading succeeds because both sizes are plausible; the damage only shows when the data is
    // expanded.
    ASSERT_TRUE(loaded.ReadFrom(stream));
    CMemoryFile target;
    EXPECT_FALSE(loaded.Uncompress(target));
}

TEST(CCompressedBufferTest, UncompressRequiresTheExactRawSize)
{
    const std::string text = "0123456789012345678901234567890123456789";
    const auto data = ZlibOf(text);
    // The text has 40 bytes, so the claims are 50, 39 and 0: too many, one too few and none. Each
    // passes ReadFrom and fails in Uncompress.
    for (int raw : {static_cast<int>(text.size()) + 10, static_cast<int>(text.size()) - 1, 0})
    {
        CMemoryFile stream;
        const auto bytes = Record(static_cast<int>(data.size()), raw, data);
        ASSERT_TRUE(stream.Assign(bytes.data(), bytes.size()));
        CCompressedBuffer loaded;
        ASSERT_TRUE(loaded.ReadFrom(stream));
        CMemoryFile target;
        EXPECT_FALSE(loaded.Uncompress(target)) << raw;
    }
}

TEST(CCompressedBufferTest, TruncatedZlibStreamFails)
{
    const std::string text(5000, 'r');
    auto data = ZlibOf(text);
    // Cuts into the four-byte check value at the end of the stream. The record states the
    // shortened size, so ReadFrom finds it complete and Uncompress has to notice the missing end.
    data.resize(data.size() - 3);
    CMemoryFile stream;
    const auto bytes = Record(static_cast<int>(data.size()), 5000, data);
    ASSERT_TRUE(stream.Assign(bytes.data(), bytes.size()));
    CCompressedBuffer loaded;
    ASSERT_TRUE(loaded.ReadFrom(stream));
    CMemoryFile target;
    EXPECT_FALSE(loaded.Uncompress(target));
}

TEST(CCompressedBufferTest, CompressUsesTheBytesBeforeTheSourceCursor)
{
    CMemoryFile payload;
    FillPayload(payload, 100);
    // The cursor marks the end of the payload, so only the first 40 of the 100 bytes are
    // compressed. A caller that has moved the cursor back loses the rest.
    ASSERT_TRUE(payload.Seek(40, CGenericFile::kSeekSet));
    CCompressedBuffer compressed;
    ASSERT_TRUE(compressed.Compress(payload, 1));
    EXPECT_EQ(40, compressed.GetRawSize());
    CMemoryFile restored;
    ASSERT_TRUE(compressed.Uncompress(restored));
    EXPECT_EQ(FirstBytes(payload, 40), FirstBytes(restored, 40));
}

// A payload compressed in slices that are asked about gives zlib's own bytes for it, reports its way
// through all of it, and ends with nothing when the answer is to stop.
TEST(CCompressedBufferTest, SlicedCompressionGivesZlibsBytesAndStopsWhenAsked)
{
    CMemoryFile payload;
    FillPayload(payload, 9u << 20); // three slices
    std::vector<long long> asked;
    const CCompressedBuffer::KeepGoing record = [&](long long done, long long total)
    {
        EXPECT_EQ(9LL << 20, total);
        asked.push_back(done);
        return true;
    };
    CCompressedBuffer sliced;
    ASSERT_TRUE(sliced.Compress(payload, 1, record));
    // The question comes before each slice, with the bytes done so far: slices of 4, 4 and 1 MiB
    // give 0, 4 and 8 MiB, and none follows the last.
    EXPECT_EQ((std::vector<long long>{0, 4LL << 20, 8LL << 20}), asked);
    uLongf length = compressBound(9u << 20);
    std::vector<unsigned char> zlib(length);
    // Same level as the sliced run, as the bytes can only be expected to match at equal settings.
    ASSERT_EQ(Z_OK, compress2(zlib.data(), &length, payload.GetBuffer(), 9u << 20, 1));
    zlib.resize(length);
    EXPECT_EQ(9 << 20, sliced.GetRawSize());
    ASSERT_EQ(static_cast<int>(length), sliced.GetCompressedSize());
    EXPECT_EQ(zlib, FirstBytes(sliced, static_cast<unsigned>(length)));

    int calls = 0;
    CCompressedBuffer stopped;
    // Says yes to the first question and no to the second, so the stop comes after one slice is
    // done; the checks below show that its output is dropped too.
    EXPECT_FALSE(stopped.Compress(payload, 1, [&](long long, long long) { return ++calls < 2; }));
    EXPECT_EQ(2, calls);
    EXPECT_EQ(0, stopped.GetCompressedSize());
    EXPECT_EQ(0, stopped.GetRawSize());
    EXPECT_EQ(0u, stopped.GetSize());
}
