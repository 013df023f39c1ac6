#pragma once

#include <string>

class CRGBImage;
class CSimplePointSet;

// Deforms the source picture so that its landmarks land on the target's landmarks, in a picture of the
// target's size. Landmarks are in picture pixels with the origin at the top-left corner and y growing
// downwards (z ignored); copies of both sets get y := picture height - y to meet the bottom-up rows. A rigid
// fit (CHornAlignment) carries the target's landmarks onto the source's, then a 2-D thin-plate spline
// (CThinPlateSpline::ComputeLog) carries the moved target landmarks exactly onto the source's. Every output
// pixel (x, y), rows from the bottom, moved by both gives its source position (sx, sy). With ix, iy the
// position truncated towards zero, a position with 0 <= ix < source width - 1 and 0 <= iy < source
// height - 1 takes the bilinear blend of the four source pixels from (ix, iy), per channel clamped to
// [0, 255] and truncated; any other position takes the source's first stored pixel (its bottom-left corner).
// So the last column and row of the source are never blended.
// In:  source - the picture to deform, with pixels; sourceLandmarks - its landmarks, at least four;
//      target - the picture whose size the result takes (its pixels are not read);
//      targetLandmarks - its landmarks, as many as the source's, matched by index.
// Out: warped - target's width and height, comment kImageToolComment; unchanged on failure.
//      error - on failure, the sentence to show the user.
// Returns false for fewer than four source landmarks, differing landmark counts, a picture without pixels
// or of width or height 0, and when no warp can be fitted: either picture's landmarks all on one line, or
// fewer than three distinct pairs after pairs with a repeated landmark are dropped.
// Cost: target pixels times landmarks.
bool WarpImage(const CRGBImage& source, const CSimplePointSet& sourceLandmarks, const CRGBImage& target,
               const CSimplePointSet& targetLandmarks, CRGBImage& warped, std::string& error);
