/*
 * Checks the mean brightness of a picture as a percentage of the all-white maximum, and the report
 * text built around that number. Small pictures have percentages worked out by hand, large ones
 * exercise sums beyond the int range, and pictures without pixels cover the zero divisor. Uniform
 * pictures come from FilledImage, whose percentage depends on the colour and not on the size.
 */
#include "toolbox/IntegrateIntensity.h"

#include "toolbox/CRGBImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>

namespace
{

// Percentages computed in double from exact sums.
constexpr double kPercentTolerance = 1e-9;

// Create gets no pixel data here, so the buffer is filled afterwards, three bytes at a time in the
// order given by the colour.
CRGBImage FilledImage(int width, int height, std::array<std::uint8_t, 3> colour)
{
    CRGBImage image;
    image.Create(width, height, "filled");
    std::uint8_t* pixel = image.GetPixels().data();
    for (std::size_t i = 0; i < image.GetPixels().size(); i += 3)
        std::copy(colour.begin(), colour.end(), pixel + i);
    return image;
}

} // namespace

// The mixed picture gives 356 / 1020, about 34.9%. For the uniform colour, (200 + 100 + 50) / 3 is
// about 116.67 of 255, or 45.75%.
TEST(IntegrateIntensityTest, PercentOfTheLargestPossibleSum)
{
    CRGBImage mixed;
    // Pixel sums 0 + 765 + 300 + 3 = 1068; I = 356, P = 4 * 255 = 1020.
    const std::uint8_t pixels[] = {0, 0, 0, 255, 255, 255, 100, 100, 100, 1, 0, 2};
    mixed.Create(2, 2, "mixed", pixels);
    const struct
    {
        const char* name;
        CRGBImage image;
        double percent;
    } cases[] = {
        {"black", FilledImage(3, 2, {0, 0, 0}), 0.0},
        {"white", FilledImage(3, 2, {255, 255, 255}), 100.0},
        {"mixed", mixed, 356.0 / 1020.0 * 100.0},
        {"coloured", FilledImage(5, 7, {200, 100, 50}), 350.0 / 3.0 / 255.0 * 100.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.percent, ComputeIntensityPercent(c.image), kPercentTolerance);
    }
}

TEST(IntegrateIntensityTest, PicturesAboveEightMillionPixelsSumExactly)
{
    // 4096 x 2100 pixels: width * height * 255 exceeds INT_MAX, and single-precision sums of 200 lose whole
    // pixels long before the end.
    constexpr int kWidth = 4096;
    constexpr int kHeight = 2100;
    // 8,601,600 pixels times 255 is 2,193,408,000, while INT_MAX is 2,147,483,647. Smaller
    // dimensions could fall below that limit, and the test would no longer cover it.
    static_assert(static_cast<long long>(kWidth) * kHeight * 255 > INT_MAX);
    const struct
    {
        const char* name;
        std::array<std::uint8_t, 3> colour;
        double percent;
    } cases[] = {
        {"white", {255, 255, 255}, 100.0},
        {"coloured", {200, 100, 50}, 350.0 / 3.0 / 255.0 * 100.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRGBImage image = FilledImage(kWidth, kHeight, c.colour);
        EXPECT_NEAR(c.percent, ComputeIntensityPercent(image), kPercentTolerance);
        // One black pixel less: the sum must still see it.
        std::fill_n(image.GetPixels().data(), 3, std::uint8_t(0));
        const double pixels = double(kWidth) * kHeight;
        // One pixel of 8.6 million lowers the white result by about 1.2e-5 percentage points, some
        // ten thousand times the tolerance, so a lost pixel is detected.
        const double expected = c.percent * (pixels - 1.0) / pixels;
        EXPECT_NEAR(expected, ComputeIntensityPercent(image), kPercentTolerance);
    }
}

// Both the intensity sum and its maximum are 0 here, so a plain division would give NaN. One image
// was never created; the other has rows but no columns.
TEST(IntegrateIntensityTest, PictureWithoutPixelsGivesZero)
{
    CRGBImage none;
    CRGBImage noColumns;
    noColumns.Create(0, 5, "empty");
    for (const CRGBImage* image : {&none, &noColumns})
    {
        EXPECT_EQ(0.0, ComputeIntensityPercent(*image));
        // Position 0 means that the report begins with this text.
        EXPECT_EQ(0u, IntegrateIntensity(*image).find("Error estimate:\t0.00%\t"));
    }
}

TEST(IntegrateIntensityTest, ReportTextWithSinglePercentSigns)
{
    CRGBImage image;
    // The pixel intensities are 255, 0, 0 and 85, so I = 340, P = 1020 and the report shows
    // 33.33%.
    const std::uint8_t pixels[] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 85, 85, 85};
    image.Create(4, 1, "report", pixels);
    const std::string expected = "Error estimate:\t33.33%\t(I/P)*100\n"
                                 "\n--------------------------------------\n\n"
                                 "p_ij\t= intensity at a pixel (i,j) (r+g+b)/3\n"
                                 "I\t= sum of all pixel intensities p_ij\n"
                                 "P\t= potential error, width*height*255 (max volume)\n"
                                 "\nAn all black image yields 0% error while an all white yields 100%\n";
    EXPECT_EQ(expected, IntegrateIntensity(image));
}
