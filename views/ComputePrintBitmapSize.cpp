/*
 * Chooses the pixel size of a printed picture by fitting the window's aspect to the page, then
 * halving until it is within the limits.
 */
#include "views/ComputePrintBitmapSize.h"

#include <cstdint>

void FitOnPage(float aspect, int pageWidth, int pageHeight, int& width, int& height)
{
    width = height = 0;
    // Written as a negation so that a NaN aspect is refused too.
    if (!(aspect > 0.0f) || pageWidth <= 0 || pageHeight <= 0)
        return;
    // With aspect 0.75 on a 4000 x 6000 page, 6000 exceeds 3000, so the result is 4000 x 3000.
    if (static_cast<float>(pageHeight) > static_cast<float>(pageWidth) * aspect)
    {
        width = pageWidth;
        height = static_cast<int>(static_cast<float>(pageWidth) * aspect);
    }
    else
    {
        height = pageHeight;
        width = static_cast<int>(static_cast<float>(pageHeight) / aspect);
    }
}

void ComputePrintBitmapSize(int windowWidth, int windowHeight, int pageWidth, int pageHeight, bool preview,
                            int maxSide, int& width, int& height)
{
    width = height = 0;
    if (windowWidth <= 0 || windowHeight <= 0)
        return;
    if (preview)
    {
        width = windowWidth;
        height = windowHeight;
    }
    else
    {
        FitOnPage(static_cast<float>(windowHeight) / static_cast<float>(windowWidth), pageWidth, pageHeight,
                  width, height);
    }
    constexpr std::int64_t kMaxPixels = 20000000;
    // The product is taken in 64 bits so it cannot overflow; 6000 x 4000 is 24,000,000 pixels and
    // becomes 3000 x 2000.
    while (static_cast<std::int64_t>(width) * height > kMaxPixels || width > maxSide || height > maxSide)
    {
        width /= 2;
        height /= 2;
    }
}
