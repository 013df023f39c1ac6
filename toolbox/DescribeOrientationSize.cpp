/*
 * Words the difference between a saved window size and the present one twice, briefly and in full,
 * adding a note on stretching to both.
 */
#include "toolbox/DescribeOrientationSize.h"

#include <cmath>

COrientationSizeWords DescribeOrientationSize(const std::string& fileName, int savedWidth, int savedHeight,
                                              int width, int height)
{
    // Past this test all four sizes are above 0, so neither division below can divide by zero.
    if (savedWidth <= 0 || savedHeight <= 0 || width <= 0 || height <= 0 ||
        (savedWidth == width && savedHeight == height))
        return {};
    const auto size = [](int w, int h) { return std::to_string(w) + " x " + std::to_string(h); };
    COrientationSizeWords words;
    words.brief = "Saved view of " + size(savedWidth, savedHeight) + " shown at " + size(width, height);
    words.full = "The orientation " + fileName + " was saved in a window of " +
                 size(savedWidth, savedHeight) + " pixels; it is shown at this window's size, " +
                 size(width, height) + ".";
    const double savedAspect = static_cast<double>(savedWidth) / savedHeight;
    const double aspect = static_cast<double>(width) / height;
    // The relative measure lets pixel rounding pass: 800 x 600 shown at 1001 x 750 gives a ratio
    // of about 1.001, but at 1000 x 700 about 1.071, which counts as stretched.
    if (std::abs(aspect / savedAspect - 1.0) > 0.01)
    {
        words.brief += ", stretched";
        words.full += " The proportions differ, so the picture is stretched: make the window " +
                      size(savedWidth, savedHeight) + " to see the view as saved.";
    }
    words.brief += ".";
    return words;
}
