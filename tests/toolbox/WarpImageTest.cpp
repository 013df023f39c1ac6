#include "toolbox/WarpImage.h"

#include "toolbox/CRGBImage.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/ImageToolComment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{

// Colour levels: the warp truncates its blends, and float rounding of the fit may put a position a hair
// before an integer, so a reproduced pixel may come out one level lower.
constexpr int kLevelTolerance = 1;

using Landmarks = std::vector<std::pair<float, float>>;

CSimplePointSet MakeLandmarks(const Landmarks& points)
{
    CSimplePointSet set;
    for (const auto& [x, y] : points)
        set.AddPoint(Toolbox::CPoint<float>(x, y, 0.0f), false, 0);
    return set;
}

// Neighbouring pixels differ by tens of levels in every channel, so a shift by one pixel shows.
CRGBImage PatternImage(int width, int height)
{
    CRGBImage image;
    image.Create(width, height, "pattern");
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            std::uint8_t* pixel = image.GetPixels().data() + (std::size_t(y) * width + x) * 3;
            pixel[0] = static_cast<std::uint8_t>((x * 40 + y * 17) % 256);
            pixel[1] = static_cast<std::uint8_t>((x * 23 + y * 61 + 5) % 256);
            pixel[2] = static_cast<std::uint8_t>((x * 71 + y * 29 + 9) % 256);
        }
    }
    return image;
}

// Red = 10 x and green = 10 y (stored row): a blend's colour tells the position it was taken from.
CRGBImage GradientImage(int width, int height)
{
    CRGBImage image;
    image.Create(width, height, "gradient");
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            std::uint8_t* pixel = image.GetPixels().data() + (std::size_t(y) * width + x) * 3;
            pixel[0] = static_cast<std::uint8_t>(10 * x);
            pixel[1] = static_cast<std::uint8_t>(10 * y);
            pixel[2] = 7;
        }
    }
    return image;
}

const std::uint8_t* PixelAt(const CRGBImage& image, int x, int storedRow)
{
    return image.GetPixels().data() + (std::size_t(storedRow) * image.GetWidth() + x) * 3;
}

// Checks every output pixel whose source position (x + dx, row + dRow) lies clearly inside the blendable
// cells (reproduced within tolerance) or clearly outside the picture (the corner colour). Positions on the
// last column or row, or one before the first, are skipped: float rounding decides their side.
void ExpectShiftedCopy(const CRGBImage& source, const CRGBImage& warped, int dx, int dRow)
{
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    for (int row = 0; row < warped.GetHeight(); ++row)
    {
        for (int x = 0; x < warped.GetWidth(); ++x)
        {
            const int sx = x + dx;
            const int sy = row + dRow;
            const bool inside = sx >= 0 && sx <= width - 2 && sy >= 0 && sy <= height - 2;
            const bool outside = sx >= width || sx <= -2 || sy >= height || sy <= -2;
            const std::uint8_t* expected = inside ? PixelAt(source, sx, sy) : PixelAt(source, 0, 0);
            for (int k = 0; k < 3 && (inside || outside); ++k)
            {
                const int got = PixelAt(warped, x, row)[k];
                EXPECT_LE(std::abs(got - int(expected[k])), inside ? kLevelTolerance : 0)
                    << "pixel (" << x << ", " << row << ") channel " << k
                    << (inside ? " blended" : " corner");
            }
        }
    }
}

} // namespace

TEST(WarpImageTest, SameLandmarksReproduceThePicture)
{
    const CRGBImage source = PatternImage(12, 9);
    const CSimplePointSet landmarks = MakeLandmarks({{1, 1}, {10, 2}, {2, 7}, {9, 8}, {6, 4}});
    CRGBImage warped;
    std::string error;
    ASSERT_TRUE(WarpImage(source, landmarks, source, landmarks, warped, error)) << error;
    EXPECT_EQ(12, warped.GetWidth());
    EXPECT_EQ(9, warped.GetHeight());
    EXPECT_EQ(kImageToolComment, warped.GetComment());
    ExpectShiftedCopy(source, warped, 0, 0);
}

TEST(WarpImageTest, TranslatedLandmarksShiftThePicture)
{
    const CRGBImage source = PatternImage(12, 9);
    const CRGBImage target = PatternImage(10, 11);
    const Landmarks targetPoints = {{1, 1}, {8, 2}, {2, 9}, {7, 10}, {5, 5}};
    // The source's landmarks lie 3 pixels right and 2 pixels lower (top-down) than the target's.
    Landmarks sourcePoints;
    for (const auto& [x, y] : targetPoints)
        sourcePoints.emplace_back(x + 3.0f, y + 2.0f);
    CRGBImage warped;
    std::string error;
    ASSERT_TRUE(
        WarpImage(source, MakeLandmarks(sourcePoints), target, MakeLandmarks(targetPoints), warped, error))
        << error;
    ASSERT_EQ(10, warped.GetWidth()) << "the result takes the target's size";
    ASSERT_EQ(11, warped.GetHeight());
    // Top-down y maps to stored rows as height - y: target row r (y = 11 - r) meets source y = 13 - r, which
    // is stored row 9 - 13 + r = r - 4.
    ExpectShiftedCopy(source, warped, 3, -4);
}

TEST(WarpImageTest, FourBentLandmarksLandOnTheTargetsLandmarks)
{
    // Target landmarks at whole pixels (top-down); the source's are a rotated, scaled and bent copy.
    const CRGBImage source = GradientImage(25, 20);
    const CRGBImage target = PatternImage(18, 19);
    const Landmarks targetPoints = {{3, 4}, {14, 3}, {15, 15}, {4, 16}};
    const Landmarks sourcePoints = {{4.5f, 3.2f}, {17.3f, 4.1f}, {19.6f, 16.7f}, {3.8f, 15.2f}};
    CRGBImage warped;
    std::string error;
    ASSERT_TRUE(
        WarpImage(source, MakeLandmarks(sourcePoints), target, MakeLandmarks(targetPoints), warped, error))
        << error;
    for (std::size_t i = 0; i < targetPoints.size(); ++i)
    {
        SCOPED_TRACE(i);
        const int x = int(targetPoints[i].first);
        const int row = 19 - int(targetPoints[i].second);
        const std::uint8_t* pixel = PixelAt(warped, x, row);
        // The pixel was taken at the source landmark: x there, stored row 20 - y.
        EXPECT_NEAR(10.0f * sourcePoints[i].first, float(pixel[0]), 1.0f + kLevelTolerance);
        EXPECT_NEAR(10.0f * (20.0f - sourcePoints[i].second), float(pixel[1]), 1.0f + kLevelTolerance);
        EXPECT_EQ(7, pixel[2]);
    }
}

TEST(WarpImageTest, RefusesWhatCannotBeWarped)
{
    const CRGBImage picture = PatternImage(12, 9);
    const CRGBImage none;
    const Landmarks good = {{1, 1}, {10, 2}, {2, 7}, {9, 8}};
    const char* cannotFit = "The landmarks cannot be fitted by a warp: they lie on one line or repeat one "
                            "another. Cannot perform warping operation.";
    const struct
    {
        const char* name;
        const CRGBImage& source;
        Landmarks sourcePoints;
        Landmarks targetPoints;
        const char* error;
    } cases[] = {
        {"three landmarks",
         picture,
         {{1, 1}, {10, 2}, {2, 7}},
         {{1, 1}, {10, 2}, {2, 7}},
         "You need at least four points to perform the warping operation"},
        {"differing counts",
         picture,
         good,
         {{1, 1}, {10, 2}, {2, 7}, {9, 8}, {5, 5}},
         "Images have a differing number of landmarks. Cannot perform warping operation."},
        {"collinear", picture, {{1, 1}, {3, 2}, {5, 3}, {9, 5}}, good, cannotFit},
        {"collinear target", picture, good, {{1, 1}, {3, 2}, {5, 3}, {9, 5}}, cannotFit},
        {"repeated", picture, {{1, 1}, {1, 1}, {6, 6}, {6, 6}}, good, cannotFit},
        {"repeated target", picture, good, {{2, 3}, {7, 1}, {2, 3}, {7, 1}}, cannotFit},
        {"no picture", none, good, good, "An image holds no picture. Cannot perform warping operation."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRGBImage warped;
        const std::uint8_t kept[3] = {9, 8, 7};
        warped.Create(1, 1, "kept", kept);
        std::string error;
        EXPECT_FALSE(WarpImage(c.source, MakeLandmarks(c.sourcePoints), picture,
                               MakeLandmarks(c.targetPoints), warped, error));
        EXPECT_EQ(c.error, error);
        EXPECT_EQ("kept", warped.GetComment()) << "the output is unchanged on failure";
        EXPECT_EQ(1, warped.GetWidth());
        EXPECT_EQ(9, warped.GetPixels()[0]);
    }
}
