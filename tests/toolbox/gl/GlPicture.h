#pragma once

// Pictures read back from GL in the drawing tests: RGB rows, bottom row first.
#include "toolbox/CRGBImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using Picture = std::vector<std::uint8_t>;

// Number of pixels whose colour differs between two pictures of one size.
inline int DifferentPixels(const Picture& a, const Picture& b)
{
    int count = 0;
    for (std::size_t p = 0; p + 2 < a.size(); p += 3)
        count += (a[p] != b[p] || a[p + 1] != b[p + 1] || a[p + 2] != b[p + 2]) ? 1 : 0;
    return count;
}

// With TESSOREL_SCREENSHOT_DIR set, the square picture of side `size` is written there as name.ppm.
inline void WriteScreenshot(const Picture& picture, int size, const std::string& name)
{
    const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
    if (folder == nullptr)
        return;
    CRGBImage image;
    ASSERT_TRUE(image.Create(size, size, name.c_str(), picture.data()));
    std::string error;
    EXPECT_TRUE(image.WritePPM(std::string(folder) + "/" + name + ".ppm", error)) << error;
}
