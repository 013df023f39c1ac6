/*
 * Writes small pictures with WriteBMPFile, checks the raw bytes on disk field by field, then loads
 * them again with ReadBMPFile and compares the pixels. The byte checks catch an error that writer
 * and reader might share, which a round trip alone would hide. Pictures without pixels must be
 * refused and leave no file behind.
 */
#include "toolbox/WriteBMPFile.h"

#include "toolbox/CRGBImage.h"
#include "toolbox/ImageTestFiles.h"
#include "toolbox/ReadBMPFile.h"

#include <gtest/gtest.h>

namespace
{

// Reads from the highest byte down, so the byte at the lowest address ends up least significant:
// 36 00 00 00 (hex) gives 54. The size may be at most 4, the width of the result.
std::uint32_t LittleEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + i];
    return value;
}

} // namespace

TEST(WriteBMPFileTest, RoundTripsAndWrites24BitRowsPaddedToFourBytes)
{
    // A row takes width * 3 bytes rounded up to a multiple of 4: width 5 needs 15 and gets 16,
    // while width 4 needs 12 and gets no padding.
    const struct
    {
        int width;
        int height;
        std::uint32_t rowBytes;
    } sizes[] = {{1, 1, 4}, {2, 2, 8}, {3, 2, 12}, {4, 3, 12}, {5, 1, 16}};
    CScratchFolder folder;
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        std::vector<std::uint8_t> pixels = PatternPixels(size.width, size.height);
        CRGBImage image;
        ASSERT_TRUE(image.Create(size.width, size.height, "any", pixels.data()));
        std::string path = folder.File("picture.bmp");
        std::string error;
        ASSERT_TRUE(WriteBMPFile(path, image, error)) << error;

        std::vector<std::uint8_t> file = ReadFileForTest(path);
        std::uint32_t imageSize = size.rowBytes * size.height;
        ASSERT_EQ(54 + imageSize, file.size());
        EXPECT_EQ('B', file[0]);
        EXPECT_EQ('M', file[1]);
        EXPECT_EQ(file.size(), LittleEndianAt(file, 2, 4));
        EXPECT_EQ(54u, LittleEndianAt(file, 10, 4)) << "pixel offset: no colour table";
        EXPECT_EQ(40u, LittleEndianAt(file, 14, 4));
        EXPECT_EQ(static_cast<std::uint32_t>(size.width), LittleEndianAt(file, 18, 4));
        EXPECT_EQ(static_cast<std::uint32_t>(size.height), LittleEndianAt(file, 22, 4)) << "bottom-up";
        EXPECT_EQ(1u, LittleEndianAt(file, 26, 2));
        EXPECT_EQ(24u, LittleEndianAt(file, 28, 2));
        EXPECT_EQ(0u, LittleEndianAt(file, 30, 4)) << "BI_RGB";
        EXPECT_EQ(imageSize, LittleEndianAt(file, 34, 4));
        EXPECT_EQ(0u, LittleEndianAt(file, 46, 4)) << "colours used";
        // The first pixel of the file is the bottom-left pixel, blue first; padding bytes are zero.
        EXPECT_EQ(pixels[2], file[54]);
        EXPECT_EQ(pixels[0], file[56]);
        // Checks the padding of the first stored row only; for width 4 the loop does not run.
        for (std::uint32_t at = size.width * 3; at < size.rowBytes; ++at)
            EXPECT_EQ(0, file[54 + at]) << "padding byte " << at;

        CRGBImage back;
        ASSERT_TRUE(ReadBMPFile(path, back, error)) << error;
        EXPECT_EQ(size.width, back.GetWidth());
        EXPECT_EQ(size.height, back.GetHeight());
        EXPECT_TRUE(
            std::equal(pixels.begin(), pixels.end(), back.GetPixels().begin(), back.GetPixels().end()));
    }
    // The rounds all wrote to one name, so a single entry shows that no other file was left beside
    // it.
    EXPECT_EQ(std::vector<std::string>{"picture.bmp"}, folder.List());
}

TEST(WriteBMPFileTest, RefusesPicturesWithoutPixels)
{
    CScratchFolder folder;
    std::string error;
    CRGBImage image;
    EXPECT_FALSE(WriteBMPFile(folder.File("a.bmp"), image, error));
    // Create accepts a width of 0, so this covers a picture that was created but is still empty.
    ASSERT_TRUE(image.Create(0, 3, ""));
    EXPECT_FALSE(WriteBMPFile(folder.File("a.bmp"), image, error));
    EXPECT_NE(std::string::npos, error.find("no picture")) << error;
    EXPECT_TRUE(folder.List().empty());
}
