// SGI pictures read back: what the program's captures write comes back pixel for pixel, grey pictures fill
// all three colours, and forms the reader does not take are refused by name.
#include "toolbox/ReadSGIImage.h"

#include "toolbox/CRGBImage.h"
#include "toolbox/CSGIImage.h"
#include "toolbox/ImageTestFiles.h"
#include "toolbox/WriteSGIImage.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ReadSGIImageTest, CaptureWrittenByTheProgramReadsBackPixelForPixel)
{
    // Red runs 0 to 14, green 100 to 114 and blue 200 to 214, so swapped channels, flipped rows or
    // shifted pixels would all change the result.
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 5 * 3; ++i)
        pixels.insert(pixels.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(100 + i),
                                     static_cast<std::uint8_t>(200 + i % 50)});
    CSGIImage capture;
    ASSERT_TRUE(capture.Create(5, 3, pixels.data()));
    CScratchFolder folder;
    std::string error;
    ASSERT_TRUE(WriteSGIImage(capture, folder.File("capture.rgb"), error)) << error;

    CRGBImage picture;
    // Starts empty but with a comment, to show that reading sets the size and pixels and leaves
    // the comment alone.
    ASSERT_TRUE(picture.Create(0, 0, "comment"));
    ASSERT_TRUE(ReadSGIImage(folder.File("capture.rgb"), picture, error)) << error;
    EXPECT_EQ(5, picture.GetWidth());
    EXPECT_EQ(3, picture.GetHeight());
    EXPECT_EQ("comment", picture.GetComment());
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(picture.GetPixels().begin(), picture.GetPixels().end()));
}

// Builds the smallest useful file by hand, then spoils copies of it one property at a time, so
// that a refusal can only come from that property.
TEST(ReadSGIImageTest, GreyPicturesAndRefusedForms)
{
    // A 2 x 1 grey picture: header, then one plane.
    std::vector<std::uint8_t> grey(512, 0);
    // Header fields of two bytes are big-endian, so small values go in the odd byte: width 2 is 0
    // in byte 6 and 2 in byte 7. Byte 2, the storage form, stays 0 for uncompressed data.
    grey[0] = 0x01;
    grey[1] = 0xDA;
    grey[3] = 1;  // bytes per channel
    grey[5] = 2;  // dimension
    grey[7] = 2;  // width
    grey[9] = 1;  // height
    grey[11] = 1; // channels
    // One byte per pixel; 7 and 9 must come back as 7 7 7 and 9 9 9.
    grey.insert(grey.end(), {7, 9});
    CRGBImage picture;
    std::string error;
    ASSERT_TRUE(ReadSGIImageData(grey, "grey.rgb", picture, error)) << error;
    EXPECT_EQ((std::vector<std::uint8_t>{7, 7, 7, 9, 9, 9}),
              std::vector<std::uint8_t>(picture.GetPixels().begin(), picture.GetPixels().end()));

    std::vector<std::uint8_t> encoded = grey;
    encoded[2] = 1;
    std::vector<std::uint8_t> wide = grey;
    wide[3] = 2;
    std::vector<std::uint8_t> shortFile = grey;
    // Leaves 513 bytes: the full header and one of the two pixels.
    shortFile.pop_back();
    std::vector<std::uint8_t> empty = grey;
    empty[7] = 0;
    // The start of a PPM file, shorter than the 512-byte header, which must still be reported as
    // the wrong format.
    const std::vector<std::uint8_t> text = {'P', '6', '\n', '1', ' ', '1', '\n'};
    const struct
    {
        const char* name;
        // A reference, so the vectors above must outlive the table.
        const std::vector<std::uint8_t>& bytes;
        const char* message;
    } cases[] = {{"RunLength", encoded, "run-length encoded SGI images cannot be read"},
                 {"TwoBytesPerChannel", wide, "2 bytes per channel cannot be read"},
                 {"Truncated", shortFile, "ends before the last of the image's 2 bytes"},
                 {"NoWidth", empty, "size (0 x 1, 1 channels) cannot be read"},
                 {"NotSgi", text, "not an SGI image"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy of the 2 x 1 grey picture for each case, so its width shows whether a
        // refused read altered it.
        CRGBImage kept = picture;
        EXPECT_FALSE(ReadSGIImageData(c.bytes, "x.rgb", kept, error));
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        EXPECT_EQ(2, kept.GetWidth()) << "the picture is kept";
    }
}
