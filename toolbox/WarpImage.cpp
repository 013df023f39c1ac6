#include "toolbox/WarpImage.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CThinPlateSpline.h"
#include "toolbox/FindUniquePointPairs.h"
#include "toolbox/HasFullAffineRank.h"
#include "toolbox/ImageToolComment.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

using Point = Toolbox::CPoint<float>;

constexpr int kMinimumLandmarks = 4;

bool HasPicture(const CRGBImage& image)
{
    return image.HasPixels() && image.GetWidth() > 0 && image.GetHeight() > 0;
}

bool CheckWarpInput(const CRGBImage& source, const CSimplePointSet& sourceLandmarks, const CRGBImage& target,
                    const CSimplePointSet& targetLandmarks, std::string& error)
{
    if (sourceLandmarks.GetCount() < kMinimumLandmarks)
        error = "You need at least four points to perform the warping operation";
    else if (targetLandmarks.GetCount() != sourceLandmarks.GetCount())
        error = "Images have a differing number of landmarks. Cannot perform warping operation.";
    else if (!HasPicture(source) || !HasPicture(target))
        error = "An image holds no picture. Cannot perform warping operation.";
    else
        return true;
    return false;
}

// A copy of landmarks with y measured from the bottom of a picture of the given height.
CSimplePointSet FlipRows(const CSimplePointSet& landmarks, int height)
{
    CSimplePointSet flipped(landmarks);
    for (int i = 0; i < flipped.GetCount(); ++i)
    {
        Point* point = flipped.GetPoint(i);
        point->y = float(height) - point->y;
    }
    return flipped;
}

// The Horn fit of the target's landmarks onto the source's and the spline from the moved target landmarks
// onto the source's; false when either cannot be fitted. The spline itself refuses degenerate control
// points (the target's); degenerate source landmarks would give a fit that squeezes the whole picture onto
// a line, so they are refused too.
bool FitWarp(const CSimplePointSet& source, const CSimplePointSet& target, CHornAlignment& horn,
             CThinPlateSpline& spline)
{
    std::vector<Point> distinctSource;
    std::vector<Point> distinctTarget;
    if (!FindUniquePointPairs(source, target, distinctSource, distinctTarget) ||
        !HasFullAffineRank(distinctSource, 2))
        return false;
    if (!horn.Compute(target, source))
        return false;
    CSimplePointSet moved;
    horn.Transform(target, moved);
    return spline.ComputeLog(moved, source);
}

// The colour at source position (sx, sy) of picture, written to out (three bytes).
void Sample(const CRGBImage& picture, float sx, float sy, std::uint8_t* out)
{
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    const std::uint8_t* pixels = picture.GetPixels().data();
    // Truncation towards zero puts (-1, 0) into cell 0: a position lies in a blendable cell exactly when
    // -1 < s < size - 1. Comparing before converting also keeps NaN and huge positions out of the casts.
    if (!(sx > -1.0f && sx < float(width - 1) && sy > -1.0f && sy < float(height - 1)))
    {
        std::copy(pixels, pixels + 3, out);
        return;
    }
    const int ix = static_cast<int>(sx);
    const int iy = static_cast<int>(sy);
    const float fx = sx - float(ix);
    const float fy = sy - float(iy);
    const std::uint8_t* c00 = pixels + (std::size_t(iy) * width + ix) * 3;
    const std::uint8_t* c10 = c00 + 3;
    const std::uint8_t* c01 = c00 + std::size_t(width) * 3;
    const std::uint8_t* c11 = c01 + 3;
    for (int k = 0; k < 3; ++k)
    {
        const float bottom = (1.0f - fx) * float(c00[k]) + fx * float(c10[k]);
        const float top = (1.0f - fx) * float(c01[k]) + fx * float(c11[k]);
        const float value = bottom * (1.0f - fy) + top * fy;
        out[k] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
    }
}

// Fills row y of warped: its pixel positions moved by the fit and the spline, sampled in source.
void WarpRow(const CRGBImage& source, const CHornAlignment& horn, const CThinPlateSpline& spline, int y,
             CRGBImage& warped)
{
    const int width = warped.GetWidth();
    CSimplePointSet row;
    row.Reserve(width);
    for (int x = 0; x < width; ++x)
        row.AddPoint(Point(float(x), float(y), 0.0f), false, 0);
    CSimplePointSet moved;
    horn.Transform(row, moved);
    CSimplePointSet positions;
    spline.TransformLog(moved, positions);
    std::uint8_t* out = warped.GetPixels().data() + std::size_t(y) * width * 3;
    for (int x = 0; x < width; ++x, out += 3)
    {
        const Point* position = positions.GetPoint(x);
        Sample(source, position->x, position->y, out);
    }
}

} // namespace

bool WarpImage(const CRGBImage& source, const CSimplePointSet& sourceLandmarks, const CRGBImage& target,
               const CSimplePointSet& targetLandmarks, CRGBImage& warped, std::string& error)
{
    if (!CheckWarpInput(source, sourceLandmarks, target, targetLandmarks, error))
        return false;
    CHornAlignment horn;
    CThinPlateSpline spline;
    if (!FitWarp(FlipRows(sourceLandmarks, source.GetHeight()), FlipRows(targetLandmarks, target.GetHeight()),
                 horn, spline))
    {
        error = "The landmarks cannot be fitted by a warp: they lie on one line or repeat one another. "
                "Cannot perform warping operation.";
        return false;
    }
    CRGBImage result;
    result.Create(target.GetWidth(), target.GetHeight(), kImageToolComment);
    for (int y = 0; y < result.GetHeight(); ++y)
        WarpRow(source, horn, spline, y, result);
    warped = std::move(result);
    return true;
}
