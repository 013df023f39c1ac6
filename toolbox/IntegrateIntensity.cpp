/*
 * Turns the colour bytes of a picture into one brightness percentage and wraps that figure in a
 * fixed explanatory text.
 */
#include "toolbox/IntegrateIntensity.h"

#include "toolbox/CRGBImage.h"

#include <cstdint>
#include <cstdio>

double ComputeIntensityPercent(const CRGBImage& image)
{
    const auto pixelCount = static_cast<std::uint64_t>(image.GetPixels().size() / 3);
    // Without this the division below would be 0 / 0, which is not a number.
    if (pixelCount == 0)
        return 0.0;
    // Raw bytes are added and the division by 3 waits until the end, so nothing is rounded per
    // pixel. A single pixel (255, 0, 0) gives 255 / 765 * 100 = 33.33.
    std::uint64_t sum = 0;
    for (const std::uint8_t value : image.GetPixels())
        sum += value;
    // I / P * 100 with I = sum / 3 and P = pixelCount * 255.
    return static_cast<double>(sum) / (3.0 * 255.0 * static_cast<double>(pixelCount)) * 100.0;
}

std::string IntegrateIntensity(const CRGBImage& image)
{
    char estimate[64];
    std::snprintf(estimate, sizeof estimate, "Error estimate:\t%1.2f%%\t(I/P)*100\n",
                  ComputeIntensityPercent(image));
    return std::string(estimate) + "\n--------------------------------------\n\n" +
           "p_ij\t= intensity at a pixel (i,j) (r+g+b)/3\n" + "I\t= sum of all pixel intensities p_ij\n" +
           "P\t= potential error, width*height*255 (max volume)\n" +
           "\nAn all black image yields 0% error while an all white yields 100%\n";
}
