/*
 * Writes a 3 x 2 picture with WriteSGIImage and compares header fields, spare header bytes and
 * colour planes with values worked out by hand. A second test covers the sizes CSGIImage accepts
 * and the refusal to write an image without pixels.
 */
#include "toolbox/WriteSGIImage.h"

#include "toolbox/CSGIImage.h"
#include "toolbox/ImageTestFiles.h"

#include <gtest/gtest.h>

namespace
{

// The first byte ends up most significant: 01 DA (hex) gives 1 * 256 + 218 = 474, the number
// expected at offset 0.
unsigned BigEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    unsigned value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[at + i];
    return value;
}

} // namespace

TEST(WriteSGIImageTest, ThreeByTwoPictureIsHeaderThenPlanesBottomRowFirst)
{
    // Stored bottom row first: bottom row pixels 0..2, top row pixels 3..5; red = 10 + i, green = 20 + i,
    // blue = 30 + i for pixel i.
    std::vector<std::uint8_t> pixels;
    for (std::uint8_t i = 0; i < 6; ++i)
        pixels.insert(pixels.end(), {static_cast<std::uint8_t>(10 + i), static_cast<std::uint8_t>(20 + i),
                                     static_cast<std::uint8_t>(30 + i)});
    CSGIImage image;
    ASSERT_TRUE(image.Create(3, 2, pixels.data()));
    CScratchFolder folder;
    std::string error;
    ASSERT_TRUE(WriteSGIImage(image, folder.File("picture.rgb"), error)) << error;

    std::vector<std::uint8_t> file = ReadFileForTest(folder.File("picture.rgb"));
    ASSERT_EQ(512u + 18u, file.size());
    // Each entry is a byte offset, a field length in bytes and the expected value.
    const struct
    {
        std::size_t at;
        int size;
        unsigned value;
    } fields[] = {{0, 2, 474}, {2, 1, 0},  {3, 1, 1},  {4, 2, 3},    {6, 2, 3},
                  {8, 2, 2},   {10, 2, 3}, {12, 4, 0}, {16, 4, 255}, {104, 4, 0}};
    for (const auto& field : fields)
        EXPECT_EQ(field.value, BigEndianAt(file, field.at, field.size)) << "header byte " << field.at;
    for (std::size_t at : {20u, 24u, 103u, 108u, 511u})
        EXPECT_EQ(0, file[at]) << "header byte " << at;
    // The interleaved pixels come back as all reds, then all greens, then all blues, with the row
    // order unchanged.
    std::vector<std::uint8_t> planes = {10, 11, 12, 13, 14, 15, 20, 21, 22,
                                        23, 24, 25, 30, 31, 32, 33, 34, 35};
    EXPECT_EQ(planes, std::vector<std::uint8_t>(file.begin() + 512, file.end()));
}

TEST(WriteSGIImageTest, RefusesMissingPixelsAndSizesTheHeaderCannotHold)
{
    CSGIImage image;
    EXPECT_EQ(0, image.GetWidth());
    EXPECT_FALSE(image.HasPixels());
    CScratchFolder folder;
    std::string error;
    EXPECT_FALSE(WriteSGIImage(image, folder.File("none.rgb"), error));
    EXPECT_TRUE(folder.List().empty());

    ASSERT_TRUE(image.Create(2, 3));
    // A refused Create must leave the earlier 2 x 3 image whole: 2 * 3 * 3 = 18 bytes.
    EXPECT_FALSE(image.Create(65536, 1));
    EXPECT_FALSE(image.Create(1, -1));
    EXPECT_EQ(2, image.GetWidth());
    EXPECT_EQ(3, image.GetHeight());
    EXPECT_EQ(18u, image.GetPixels().size());
    // 65535 is the largest value a two-byte size field can hold; a height of 0 is accepted as
    // well.
    ASSERT_TRUE(image.Create(65535, 0));
    EXPECT_EQ(65535, image.GetWidth());
}
