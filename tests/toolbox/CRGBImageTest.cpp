/*
 * Tests creating images and moving them through PPM files, both binary (P6) and plain (P3). The
 * image stores its bottom row first while the file starts with the top row, so reading and writing
 * each reverse the rows. Tests of failing calls start from a known marker image and check that
 * size, comment and pixels survive. Files live in a scratch folder, whose listing also shows
 * whether a write left anything extra behind.
 */
#include "toolbox/CRGBImage.h"

#include "toolbox/ImageTestFiles.h"

#include <gtest/gtest.h>

namespace
{

// Copies into a plain vector so that pixels can be compared whole with expected bytes.
std::vector<std::uint8_t> PixelsOf(const CRGBImage& image)
{
    return std::vector<std::uint8_t>(image.GetPixels().begin(), image.GetPixels().end());
}

// A 1 x 1 picture that a failed read must leave as it is.
CRGBImage MarkerImage()
{
    const std::uint8_t pixel[3] = {1, 2, 3};
    CRGBImage image;
    image.Create(1, 1, "marker", pixel);
    return image;
}

void ExpectMarkerImage(const CRGBImage& image)
{
    EXPECT_EQ(1, image.GetWidth());
    EXPECT_EQ(1, image.GetHeight());
    EXPECT_EQ("marker", image.GetComment());
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3}), PixelsOf(image));
}

} // namespace

TEST(CRGBImageTest, CreateCopiesOrZeroFillsAndRefusesNegativeSizes)
{
    CRGBImage image = MarkerImage();
    // A refused size must leave the earlier picture in place, not an emptied image.
    EXPECT_FALSE(image.Create(-1, 2, "other"));
    EXPECT_FALSE(image.Create(2, -1, "other"));
    ExpectMarkerImage(image);

    ASSERT_TRUE(image.Create(2, 1, "zeros"));
    // Without source pixels the 2 x 1 x 3 = 6 bytes are set to zero.
    EXPECT_EQ(std::vector<std::uint8_t>(6, 0), PixelsOf(image));

    ASSERT_TRUE(image.Create(0, 5, "empty"));
    // HasPixels is true after a successful Create even when the width is 0, so it does not promise
    // a non-empty buffer.
    EXPECT_TRUE(image.HasPixels());
    EXPECT_EQ(0, image.GetWidth());
    EXPECT_EQ(5, image.GetHeight());
    EXPECT_TRUE(image.GetPixels().empty());

    CRGBImage copy = MarkerImage();
    CRGBImage original = copy;
    // Writing to the copy must not reach the original: each image owns its pixels.
    copy.GetPixels()[0] = 99;
    EXPECT_EQ(1, original.GetPixels()[0]);
}

TEST(CRGBImageTest, PpmRoundTripsAndWritesTopRowFirst)
{
    // The rows take 3, 6, 9 and 15 bytes, none a multiple of four, so padding added to rows would
    // change the file size checked below.
    const struct
    {
        int width;
        int height;
    } sizes[] = {{1, 1}, {2, 2}, {3, 2}, {5, 3}};
    CScratchFolder folder;
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        std::vector<std::uint8_t> pixels = PatternPixels(size.width, size.height);
        CRGBImage image;
        ASSERT_TRUE(image.Create(size.width, size.height, "pattern", pixels.data()));
        std::string path = folder.File("picture.pbm");
        std::string error;
        ASSERT_TRUE(image.WritePPM(path, error)) << error;

        std::string header =
            "P6\n# pattern\n" + std::to_string(size.width) + " " + std::to_string(size.height) + " 255\n";
        std::vector<std::uint8_t> file = ReadFileForTest(path);
        ASSERT_EQ(header.size() + pixels.size(), file.size());
        EXPECT_EQ(header, std::string(file.begin(), file.begin() + header.size()));
        // The file's first row is the image's last stored row (the top of the picture).
        std::size_t rowBytes = size.width * 3u;
        // For 5 x 3 a row has 15 bytes and the top one starts at byte 30 of the stored pixels.
        std::size_t topRow = (size.height - 1) * rowBytes;
        EXPECT_TRUE(std::equal(pixels.begin() + topRow, pixels.begin() + topRow + rowBytes,
                               file.begin() + header.size()));

        CRGBImage back;
        ASSERT_TRUE(back.ReadPPM(path, error)) << error;
        EXPECT_EQ(size.width, back.GetWidth());
        EXPECT_EQ(size.height, back.GetHeight());
        // Reading reverses the rows again, which brings back the stored order.
        EXPECT_EQ(pixels, PixelsOf(back));
    }
    // Each pass writes the same name, so one entry must remain after four writes.
    EXPECT_EQ(std::vector<std::string>{"picture.pbm"}, folder.List()) << "no temporary file is left behind";
}

TEST(CRGBImageTest, PpmCommentLineHoldsTheFirst23Characters)
{
    CScratchFolder folder;
    CRGBImage image;
    ASSERT_TRUE(image.Create(1, 1, "Created by the imaging library of this program"));
    ASSERT_TRUE(image.WritePPM(folder.File("a.pbm")));
    std::vector<std::uint8_t> file = ReadFileForTest(folder.File("a.pbm"));
    // The 23rd character is the blank after "imaging", so it stays before the line end. The last 3
    // bytes, cut off here, are the single pixel.
    EXPECT_EQ("P6\n# Created by the imaging \n1 1 255\n", std::string(file.begin(), file.end() - 3));
}

TEST(CRGBImageTest, PpmHeaderFormsThatRead)
{
    const struct
    {
        const char* name;
        std::string header;
    } cases[] = {
        {"OurOwnForm", "P6\n# comment\n2 1 255\n"},
        {"AllOnTheFirstLine", "P6 2 1 255\n"},
        {"MaximumOnItsOwnLine", "P6\n2 1\n255\n"},
        {"CommentsBeforeAndBetween", "P6\n# one\n# two\n2 # width\n1\n# maximum next\n255\n"},
        {"CommentLongerThan255", "P6\n#" + std::string(400, 'x') + "\n2 1 255\n"},
        {"SingleBlankBeforePixels", "P6 2 1 255 "},
    };
    // The first sample, 10, is also the code of a line feed. The reader must therefore skip
    // exactly one blank character after the maximum; skipping more would swallow this sample and
    // shift the rest.
    const std::vector<std::uint8_t> pixels = {10, 20, 30, 40, 50, 60};
    CScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> file = BytesOf(c.header);
        file.insert(file.end(), pixels.begin(), pixels.end());
        WriteFileForTest(folder.File("in.pbm"), file);
        // Starting from the marker shows that a read replaces size and pixels but not the comment.
        CRGBImage image = MarkerImage();
        std::string error;
        ASSERT_TRUE(image.ReadPPM(folder.File("in.pbm"), error)) << error;
        EXPECT_EQ(2, image.GetWidth());
        EXPECT_EQ(1, image.GetHeight());
        EXPECT_EQ(pixels, PixelsOf(image));
        EXPECT_EQ("marker", image.GetComment()) << "reading keeps the comment";
    }
}

TEST(CRGBImageTest, PpmSamplesOfAnyMaximumValueAreScaledInBinaryAndPlainFiles)
{
    // A 1 x 2 picture: the top pixel comes first in the file, the image keeps the bottom row first.
    const std::string twoByteSamples("\x03\xE8\x00\x00\x01\xF4\x00\x02\x03\xE7\x00\x01", 12);
    // Each sample is scaled by 255 / 15 = 17. The file's second pixel 8, 1, 14 becomes 136, 17,
    // 238 and is stored first; its first pixel 15, 0, 7 becomes 255, 0, 119.
    const std::vector<std::uint8_t> fifteen = {136, 17, 238, 255, 0, 119};
    // Scaling rounds to the nearest value: 500 of 1000 gives 127.5 and becomes 128, 2 gives 0.51
    // and becomes 1, 999 gives 254.7 and becomes 255, and 1 gives 0.26 and becomes 0.
    const std::vector<std::uint8_t> thousand = {1, 255, 0, 255, 0, 128};
    const struct
    {
        const char* name;
        // Binary samples are built with an explicit length, because a zero byte would otherwise
        // end the string early. Above a maximum of 255 each sample takes two bytes, high byte
        // first: 03 E8 is 1000.
        std::string bytes;
        std::vector<std::uint8_t> pixels;
    } cases[] = {
        {"BinaryMaximum15", "P6\n1 2 15\n" + std::string("\x0F\x00\x07\x08\x01\x0E", 6), fifteen},
        {"BinaryMaximum1000TwoBytesEach", "P6\n1 2 1000\n" + twoByteSamples, thousand},
        {"BinaryMaximum65535", "P6 1 1 65535\n" + std::string("\xFF\xFF\x80\x00\x00\x80", 6), {255, 128, 0}},
        {"PlainMaximum255", "P3\n# plain\n1 2\n255\n10 20 30\n40 50 60\n", {40, 50, 60, 10, 20, 30}},
        {"PlainMaximum15", "P3 1 2 15\n15 0 7\n 8 1 14", fifteen},
        {"PlainMaximum1000WithComments", "P3\n1 2 1000\n1000 0 500 # top\n2\t999\r\n1\n", thousand},
    };
    CScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFileForTest(folder.File("in.ppm"), BytesOf(c.bytes));
        CRGBImage image = MarkerImage();
        std::string error;
        ASSERT_TRUE(image.ReadPPM(folder.File("in.ppm"), error)) << error;
        EXPECT_EQ(1, image.GetWidth());
        // The width is 1 in all cases, so three bytes make one row.
        EXPECT_EQ(static_cast<int>(c.pixels.size() / 3), image.GetHeight());
        EXPECT_EQ(c.pixels, PixelsOf(image));
        EXPECT_EQ("marker", image.GetComment());
    }
}

// Bad input must be refused with a message that names the cause. Some cases guard the size
// arithmetic: 2000000000 x 2000000000 x 3 is 1.2e19, beyond a signed 64-bit number, and must still
// be reported as too much for 12 bytes. A picture of 0 x 2000000000 needs no bytes at all, so a
// size check alone would let it through.
TEST(CRGBImageTest, BadPpmFilesFailAndLeaveTheImage)
{
    const struct
    {
        const char* name;
        // In PlainFarTooFewValues the 7 bytes include the line end after the maximum.
        // PlainTooFewValues has enough bytes for its 6 values, so it fails only when the sixth,
        // the blue of pixel 1, is read.
        std::string bytes;
        // Only a part of the message, searched for within the full text.
        const char* why;
    } cases[] = {
        {"Empty", "", "does not begin with \"P6\""},
        {"GreyPgm", "P5\n1 1 255\n1", "does not begin with \"P6\" or \"P3\""},
        {"EndsInHeader", "P6\n2 2", "expected the maximum value"},
        {"EndsAfterMaximum", "P6\n1 1 255", "expected a line end"},
        {"NegativeWidth", "P6\n-2 2 255\n" + std::string(12, 'a'), "expected the width"},
        {"NegativeHeight", "P6\n2 -2 255\n" + std::string(12, 'a'), "expected the height"},
        {"WidthPastInt", "P6\n99999999999 1 255\n", "width is too large"},
        {"HugeSizeSmallFile", "P6\n2000000000 2000000000 255\n" + std::string(12, 'a'),
         "but the file holds 12"},
        {"ZeroWidthManyRows", "P6\n0 2000000000 255\n", "0 x 2000000000 holds no pixels"},
        {"ZeroHeight", "P6\n5 0 255\n", "5 x 0 holds no pixels"},
        {"MaximumZero", "P6\n1 1 0\n" + std::string(3, 'a'),
         "maximum value is 0, but it must lie in 1 .. 65535"},
        {"MaximumPastTwoBytes", "P6\n1 1 65536\n" + std::string(6, 'a'), "maximum value is 65536"},
        {"SampleAboveMaximum", "P6\n1 1 15\n" + std::string(3, 'a'),
         "the red value of pixel 0 in row 0 is 97, above the maximum value 15"},
        {"TwoByteSampleAboveMaximum", "P6\n1 1 1000\n" + std::string("\x03\xE8\x03\xE9\x00\x00", 6),
         "the green value of pixel 0 in row 0 is 1001, above the maximum value 1000"},
        {"TwoByteSamplesShort", "P6\n1 1 1000\n" + std::string(5, 'a'),
         "needs 6 pixel bytes, but the file holds 5"},
        {"PlainNotANumber", "P3\n1 1 255\n1 x 3\n", "expected the green value of pixel 0 in row 0"},
        {"PlainTooFewValues", "P3\n2 1 255\n1 2 3 4 5          \n",
         "expected the blue value of pixel 1 in row 0"},
        {"PlainFarTooFewValues", "P3\n2 2 255\n1 2 3\n", "needs 12 values, more than the 7 bytes"},
        {"PlainAboveMaximum", "P3 1 1 15 1 2 16",
         "the blue value of pixel 0 in row 0 is 16, above the maximum"},
        {"ShortPixels", "P6\n2 2 255\n" + std::string(11, 'a'),
         "needs 12 pixel bytes, but the file holds 11"},
    };
    CScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = folder.File(std::string(c.name) + ".pbm");
        WriteFileForTest(path, BytesOf(c.bytes));
        // A fresh marker for each case keeps one failure from hiding behind another.
        CRGBImage image = MarkerImage();
        std::string error;
        EXPECT_FALSE(image.ReadPPM(path, error));
        EXPECT_NE(std::string::npos, error.find(c.why)) << error;
        // The message must also name the file, so that a caller can show it unchanged.
        EXPECT_NE(std::string::npos, error.find(path)) << error;
        ExpectMarkerImage(image);
    }
    CRGBImage image = MarkerImage();
    std::string error;
    EXPECT_FALSE(image.ReadPPM(folder.File("missing.pbm"), error));
    EXPECT_NE(std::string::npos, error.find("cannot be opened")) << error;
    ExpectMarkerImage(image);
}

TEST(CRGBImageTest, WritePpmFailsWithoutPixelsOrFolderAndKeepsTheOldFile)
{
    CScratchFolder folder;
    std::string error;
    // A default-constructed image has never been given pixels, so there is nothing to write.
    EXPECT_FALSE(CRGBImage().WritePPM(folder.File("none.pbm"), error));
    EXPECT_NE(std::string::npos, error.find("no picture")) << error;
    CRGBImage empty;
    ASSERT_TRUE(empty.Create(0, 5, "empty"));
    // Create accepts 0 x 5, but writing refuses it, in line with the reader, which rejects sizes
    // without pixels.
    EXPECT_FALSE(empty.WritePPM(folder.File("empty.pbm"), error));
    EXPECT_FALSE(MarkerImage().WritePPM(folder.File("no-such-folder/a.pbm"), error));
    EXPECT_NE(std::string::npos, error.find("no-such-folder/a.pbm")) << error;
    // None of the three failed writes may leave a file, not even a partial one.
    EXPECT_TRUE(folder.List().empty());

    // An existing file is replaced whole.
    WriteFileForTest(folder.File("old.pbm"), BytesOf("old content that is longer than the new file"));
    ASSERT_TRUE(MarkerImage().WritePPM(folder.File("old.pbm"), error)) << error;
    // The new file has 23 bytes and the old one 44, so overwriting in place without cutting the
    // file would leave 21 old bytes at the end.
    EXPECT_EQ(BytesOf("P6\n# marker\n1 1 255\n\x01\x02\x03"), ReadFileForTest(folder.File("old.pbm")));
    EXPECT_EQ(std::vector<std::string>{"old.pbm"}, folder.List());
}
