#pragma once

#include <string>

class CRGBImage;

// The difference image of two pictures of one size. Each pixel is grey: red, green and blue are all
// |iA - iB| truncated to an integer, with iA and iB the intensities (r + g + b) / 3 of the two pictures'
// pixels, computed in single precision. The picture of itself is black.
// In:  a, b - pictures with pixels, of equal width and height.
// Out: difference - a's width and height, comment kImageToolComment; unchanged on failure.
//      error - on failure, the sentence to show the user.
// Returns false when either picture holds no pixels or their sizes differ.
bool MakeDifferenceImage(const CRGBImage& a, const CRGBImage& b, CRGBImage& difference, std::string& error);
