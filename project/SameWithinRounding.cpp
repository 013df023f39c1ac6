/*
 * Decides whether a stored point and one read from text agree, coordinate by coordinate, giving
 * each stored value slack for its own six-digit rounding.
 */
#include "project/SameWithinRounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

float StoredRounding(float value)
{
    const double size = std::fabs(static_cast<double>(value));
    // Zero, infinity and NaN leave here, since log10 below needs a positive finite size.
    if (!(size > 0) || !std::isfinite(size))
        return 0;
    // For 123.456 the exponent is 2 - 5, so unit is 0.001 and the result about 0.0005.
    const double unit = std::pow(10.0, std::floor(std::log10(size)) - 5);
    const double rounded = std::nearbyint(static_cast<double>(value) / unit) * unit;
    if (static_cast<float>(rounded) != value)
        return 0;
    return static_cast<float>(unit / 2 + size * std::numeric_limits<float>::epsilon());
}

namespace
{

bool Within(float stored, float read, float within)
{
    return std::fabs(stored - read) <= std::max(within, StoredRounding(stored));
}

} // namespace

bool SameWithinRounding(const Toolbox::CPoint<float>& stored, const Toolbox::CPoint<float>& read,
                        const Toolbox::CPoint<float>& within)
{
    return Within(stored.x, read.x, within.x) && Within(stored.y, read.y, within.y) &&
           Within(stored.z, read.z, within.z);
}
