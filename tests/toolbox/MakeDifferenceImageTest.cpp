/*
 * Tests MakeDifferenceImage, which turns two pictures of equal size into a grey picture of how far
 * their pixel intensities lie apart. The helpers build pictures from plain byte lists and read the
 * result back the same way, so whole pictures compare in one step. The tests cover the arithmetic,
 * the place of each pixel, and refusal with the output left untouched.
 */
#include "toolbox/MakeDifferenceImage.h"

#include "toolbox/CRGBImage.h"
#include "toolbox/ImageToolComment.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

CRGBImage MakeImage(int width, int height, const std::vector<std::uint8_t>& pixels,
                    const char* comment = "in")
{
    CRGBImage image;
    // An empty list passes a null pointer instead of pixel data, for tests where only the size
    // matters.
    image.Create(width, height, comment, pixels.empty() ? nullptr : pixels.data());
    return image;
}

std::vector<std::uint8_t> PixelsOf(const CRGBImage& image)
{
    return std::vector<std::uint8_t>(image.GetPixels().begin(), image.GetPixels().end());
}

} // namespace

TEST(MakeDifferenceImageTest, GreyAbsoluteDifferenceOfIntensities)
{
    // Intensities per pixel: a = 0, 85, 255, 100.33, 10; b = 255, 0, 255, 90, 11.67.
    const CRGBImage a = MakeImage(5, 1, {0, 0, 0, 255, 0, 0, 255, 255, 255, 101, 100, 100, 10, 10, 10});
    const CRGBImage b = MakeImage(5, 1, {255, 255, 255, 0, 0, 0, 255, 255, 255, 90, 90, 90, 11, 12, 12});
    CRGBImage difference;
    std::string error;
    ASSERT_TRUE(MakeDifferenceImage(a, b, difference, error));
    EXPECT_EQ(5, difference.GetWidth());
    EXPECT_EQ(1, difference.GetHeight());
    EXPECT_EQ(kImageToolComment, difference.GetComment());
    // Worked from the intensities above: 100.33 - 90 = 10.33 gives 10, and |10 - 11.67| = 1.67
    // gives 1. The last pixel tells truncation from rounding, which would give 2.
    const std::vector<std::uint8_t> expected = {255, 255, 255, 85, 85, 85, 0, 0, 0, 10, 10, 10, 1, 1, 1};
    EXPECT_EQ(expected, PixelsOf(difference)) << "|iA - iB| truncated, the same in all three channels";

    ASSERT_TRUE(MakeDifferenceImage(b, a, difference, error));
    EXPECT_EQ(expected, PixelsOf(difference)) << "the difference is symmetric";
}

TEST(MakeDifferenceImageTest, PictureMinusItselfIsBlackAndKeepsRowOrder)
{
    // Four columns, three rows, three channels. The values i * 37 wrap at 256, which gives
    // neighbouring bytes different values.
    std::vector<std::uint8_t> pixels(4 * 3 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 37);
    const CRGBImage a = MakeImage(4, 3, pixels);
    CRGBImage difference;
    std::string error;
    ASSERT_TRUE(MakeDifferenceImage(a, a, difference, error));
    EXPECT_EQ(std::vector<std::uint8_t>(pixels.size(), 0), PixelsOf(difference));

    // A single bright pixel in the second stored row stays in that place.
    CRGBImage b = a;
    // Row 1, column 2, first channel: byte 18.
    const std::size_t place = (1 * 4 + 2) * 3;
    // Byte 18 holds 666 mod 256 = 154, so adding 30 does not wrap. One channel raised by 30 lifts
    // the mean of three by 10, hence the 10 expected in bytes 18 to 20.
    b.GetPixels()[place] = static_cast<std::uint8_t>(b.GetPixels()[place] + 30);
    ASSERT_TRUE(MakeDifferenceImage(a, b, difference, error));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(i / 3 == place / 3 ? 10 : 0, difference.GetPixels()[i]) << "byte " << i;
}

TEST(MakeDifferenceImageTest, RefusesDifferentSizesAndMissingPictures)
{
    const CRGBImage a = MakeImage(2, 3, {});
    const CRGBImage wider = MakeImage(3, 3, {});
    const CRGBImage taller = MakeImage(2, 4, {});
    const CRGBImage none;
    const struct
    {
        const char* name;
        // A reference to one of the pictures above, which must outlive the table.
        const CRGBImage& other;
        const char* error;
    } cases[] = {
        {"wider", wider, "Images are different size. Cannot perform difference operation."},
        {"taller", taller, "Images are different size. Cannot perform difference operation."},
        {"no picture", none, "An image holds no picture. Cannot perform difference operation."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts with recognisable content, so that any write before the refusal would show.
        CRGBImage difference = MakeImage(1, 1, {9, 8, 7}, "kept");
        std::string error;
        EXPECT_FALSE(MakeDifferenceImage(a, c.other, difference, error));
        EXPECT_EQ(c.error, error);
        EXPECT_EQ("kept", difference.GetComment()) << "the output is unchanged on failure";
        // The outer parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ((std::vector<std::uint8_t>{9, 8, 7}), PixelsOf(difference));
    }
}
