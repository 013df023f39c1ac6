#pragma once

#include <string>

class CRGBImage;

// The integrated intensity of a picture as a share of its largest possible value, in percent:
// I / P * 100, where I is the sum over all pixels of (r + g + b) / 3 and P = width * height * 255. The sums
// are exact (64-bit integers) for any picture that fits in memory; an all-black picture gives 0, an
// all-white one 100.
// Returns 0 for a picture without pixel bytes (no Create yet, or width or height 0).
double ComputeIntensityPercent(const CRGBImage& image);

// The report that the image view shows for a picture (useful on difference images):
// "Error estimate:\t<percent with two decimals>%\t(I/P)*100\n", a rule, the meaning of p_ij, I and P, and
// "\nAn all black image yields 0% error while an all white yields 100%\n".
std::string IntegrateIntensity(const CRGBImage& image);
