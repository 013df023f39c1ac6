/*
 * Checks that two pictures can be compared, then writes the grey distance between their pixel
 * intensities into a new picture.
 */
#include "toolbox/MakeDifferenceImage.h"

#include "toolbox/CRGBImage.h"
#include "toolbox/ImageToolComment.h"

#include <cmath>
#include <cstdint>

namespace
{

float Intensity(const std::uint8_t* pixel)
{
    return (float(pixel[0]) + float(pixel[1]) + float(pixel[2])) / 3.0f;
}

} // namespace

bool MakeDifferenceImage(const CRGBImage& a, const CRGBImage& b, CRGBImage& difference, std::string& error)
{
    if (!a.HasPixels() || !b.HasPixels())
    {
        error = "An image holds no picture. Cannot perform difference operation.";
        return false;
    }
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
    {
        error = "Images are different size. Cannot perform difference operation.";
        return false;
    }
    // Built apart from the output, so difference may be the same object as a or b: both are read
    // to the end before the move.
    CRGBImage result;
    result.Create(a.GetWidth(), a.GetHeight(), kImageToolComment);
    const std::uint8_t* pixelA = a.GetPixels().data();
    const std::uint8_t* pixelB = b.GetPixels().data();
    std::uint8_t* out = result.GetPixels().data();
    const std::size_t bytes = result.GetPixels().size();
    for (std::size_t i = 0; i < bytes; i += 3)
    {
        // Only brightness counts: (255, 0, 0) against (0, 255, 0) gives 0. For (10, 20, 31)
        // against black, 61 / 3 = 20.33 becomes 20. Both intensities lie in 0..255, so the
        // distance fits a byte.
        const auto grey = static_cast<std::uint8_t>(std::fabs(Intensity(pixelA + i) - Intensity(pixelB + i)));
        out[i] = out[i + 1] = out[i + 2] = grey;
    }
    difference = std::move(result);
    return true;
}
