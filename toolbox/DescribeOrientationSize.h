#pragma once

#include <string>

// The words of a window that shows an orientation file's view at its own size: a brief line that fits a
// status strip, and the full sentence.
struct COrientationSizeWords
{
    std::string brief;
    std::string full;
};

// Both empty when the file's window size is the window's (or the file gives none, 0 or less); else they say
// that the view was saved in a window of savedWidth x savedHeight and is shown at this window's
// width x height, and, where the proportions differ by more than 1%, that the picture is stretched.
COrientationSizeWords DescribeOrientationSize(const std::string& fileName, int savedWidth, int savedHeight,
                                              int width, int height);
