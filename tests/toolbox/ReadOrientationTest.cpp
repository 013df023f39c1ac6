/*
 * Checks how a stored view orientation is read back from a memory file, using hand-built records
 * in both byte orders and one built-in resource. The record is a 4-byte mark, a version, width and
 * height, two 16-float matrices and an extra length, 148 bytes together, followed by the extra
 * bytes. The hand-built records go through ReadBytes, which wraps them in a memory file, while the
 * resource test fills its own file so that it can move the cursor first.
 */
#include "toolbox/ReadOrientation.h"

#include "platform/Resources.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CViewOrientation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace
{

// Appends the high byte first, so 640 (0x00000280) becomes 00 00 02 80. The shift must be signed,
// because the loop ends when it drops to -8.
void PutBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

bool ReadBytes(const std::vector<std::uint8_t>& bytes, CViewOrientation& orientation,
               Toolbox::CMemoryFile* extra, std::string& error)
{
    Toolbox::CMemoryFile file;
    // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot be used in a
    // function that returns bool.
    EXPECT_TRUE(file.Assign(bytes.data(), bytes.size()));
    return ReadOrientation(file, orientation, extra, error);
}

} // namespace

TEST(ReadOrientationTest, BigEndianRecordReadsWithEveryFieldSwapped)
{
    // Built by hand as a big-endian writer lays it out: mark 04 03 02 01, then every field big-endian.
    std::vector<std::uint8_t> bytes = {4, 3, 2, 1};
    PutBigEndian(bytes, 7); // any version is accepted
    PutBigEndian(bytes, 640);
    // The cast wraps to 0xFFFFFE20, stored as FF FF FE 20; reading it back as -480 shows that the
    // sign survives the swap.
    PutBigEndian(bytes, static_cast<std::uint32_t>(-480));
    // The values run from -7.25 to 39.25 in steps of 1.5. They are all different and exact in a
    // float, so a misplaced element shows and the checks below can compare with plain equality.
    for (int i = 0; i < 32; ++i)
        PutBigEndian(bytes, std::bit_cast<std::uint32_t>(1.5f * i - 7.25f));
    PutBigEndian(bytes, 3);
    bytes.insert(bytes.end(), {0xAA, 0xBB, 0xCC});
    ASSERT_EQ(151u, bytes.size());

    CViewOrientation orientation;
    Toolbox::CMemoryFile extra;
    std::string error;
    ASSERT_TRUE(ReadBytes(bytes, orientation, &extra, error)) << error;
    EXPECT_EQ(640, orientation.width);
    EXPECT_EQ(-480, orientation.height);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(1.5f * i - 7.25f, orientation.modelView[i]) << "model-view " << i;
        EXPECT_EQ(1.5f * (i + 16) - 7.25f, orientation.projection[i]) << "projection " << i;
    }
    // Fatal, because the comparison below would otherwise read past a shorter buffer.
    ASSERT_GE(extra.GetSize(), 3u);
    EXPECT_EQ(0, std::memcmp(extra.GetBuffer(), "\xAA\xBB\xCC", 3));
    EXPECT_EQ(0, extra.Tell()) << "the extra bytes go to the buffer's start; the cursor stays";

    // Without a memory file the extra bytes are left unread and the record still loads.
    CViewOrientation withoutExtra;
    ASSERT_TRUE(ReadBytes(bytes, withoutExtra, nullptr, error)) << error;
    EXPECT_EQ(640, withoutExtra.width);
}

// Cuts a valid little-endian record of 152 bytes inside successive fields, or gives it an
// impossible extra length, and expects a message naming the spot while the outputs keep their
// earlier values.
TEST(ReadOrientationTest, DamagedRecordsFailAndLeaveTheOutputs)
{
    std::vector<std::uint8_t> whole = {1, 2, 3, 4};
    auto putLittle = [&](std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            whole.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    putLittle(256);
    putLittle(10);
    putLittle(20);
    for (int i = 0; i < 32; ++i)
        putLittle(std::bit_cast<std::uint32_t>(2.0f));
    putLittle(4);
    whole.insert(whole.end(), {1, 2, 3, 4});

    // The length must not exceed the 152 bytes of the whole record. The matrices start at offsets
    // 16 and 80 and the extra length at 144, so cut(60) ends inside the model-view matrix and
    // cut(143) one byte short of the projection's end.
    auto cut = [&](std::size_t length)
    { return std::vector<std::uint8_t>(whole.begin(), whole.begin() + length); };
    // Keeps the 144 bytes before the extra length and puts n in its place with nothing after it.
    // 0xFFFFFFFF reads as -1, and 0x7FFFFFFF is the largest positive length.
    auto withLength = [&](std::uint32_t n)
    {
        std::vector<std::uint8_t> bytes = cut(144);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(n >> shift));
        return bytes;
    };
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"Empty", {}, "the file is empty"},
        {"InMark", cut(3), "holds only 3 bytes"},
        {"InVersion", cut(6), "the version"},
        {"InSize", cut(10), "the window size"},
        {"InModelView", cut(60), "the model-view matrix"},
        {"InProjection", cut(143), "the projection matrix"},
        {"InExtraLength", cut(146), "the extra length"},
        {"InExtraBytes", cut(150), "announces 4 bytes of extra view state, but only 2 follow"},
        {"NegativeExtraLength", withLength(0xFFFFFFFF), "negative extra length (-1)"},
        {"HugeExtraLength", withLength(0x7FFFFFFF), "announces 2147483647 bytes"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CViewOrientation orientation;
        // Markers that differ from the record's own 10 and 2.0, so a reader that stored fields
        // before finding the damage would be caught.
        orientation.width = 77;
        orientation.modelView[3] = 9.0f;
        Toolbox::CMemoryFile extra;
        std::string error;
        EXPECT_FALSE(ReadBytes(c.bytes, orientation, &extra, error));
        EXPECT_NE(std::string::npos, error.find(c.why)) << error;
        EXPECT_EQ(77, orientation.width);
        EXPECT_EQ(0, orientation.height);
        EXPECT_EQ(9.0f, orientation.modelView[3]);
        EXPECT_EQ(0.0f, orientation.projection[0]);
        // Holds for InExtraBytes too: the two bytes that are present must not reach the output.
        EXPECT_EQ(0u, extra.GetSize());
    }
}

TEST(ReadOrientationTest, GloveResourceHoldsThePresetView)
{
    Platform::CResource resource = Platform::FindResource("ORIENTATION", 151);
    ASSERT_TRUE(resource.IsValid());
    Toolbox::CMemoryFile file;
    ASSERT_TRUE(file.Assign(resource.data, resource.size));
    // Offset 100 lies inside the projection matrix, so reading on from the cursor would not find
    // the mark.
    ASSERT_TRUE(file.Seek(100, Toolbox::CGenericFile::kSeekSet)) << "the reader rewinds first";
    CViewOrientation orientation;
    std::string error;
    ASSERT_TRUE(ReadOrientation(file, orientation, nullptr, error)) << error;
    EXPECT_EQ(533, orientation.width);
    EXPECT_EQ(552, orientation.height);
    // Compared exactly: nine significant digits are enough to give back the same float.
    const std::array<float, 16> modelView = {0.499998093f,
                                             -0.000887738192f,
                                             0.00110417523f,
                                             0,
                                             0.00109994295f,
                                             -0.00236978382f,
                                             -0.499992996f,
                                             0,
                                             0.00089291879f,
                                             0.499993563f,
                                             -0.00236779638f,
                                             0,
                                             0,
                                             0,
                                             0,
                                             1};
    const std::array<float, 16> projection = {2.41421342f,  0,  0, 0, 0,           2.41421342f, 0, 0, 0, 0,
                                              -1.00020003f, -1, 0, 0, 1.47677505f, 1.67647982f};
    EXPECT_EQ(modelView, orientation.modelView);
    EXPECT_EQ(projection, orientation.projection);
    EXPECT_EQ(148, file.Tell()) << "n = 0: the record ends after the extra length";
}
