/*
 * Turns three numbers into clamped red, green and blue, either directly or by evaluating one
 * piecewise hue curve three times, 120 degrees apart.
 */
#include "fields/Color.h"

#include <algorithm>
#include <cmath>

namespace
{
double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// One component of the hue-lightness-saturation conversion at hue t (degrees).
double HlsValue(double m1, double m2, double t)
{
    // One turn is enough: the constructor passes a hue in 0..360 shifted by at most 120.
    if (t < 0)
        t += 360;
    else if (t > 360)
        t -= 360;
    if (t < 60)
        return m1 + (m2 - m1) * t / 60;
    if (t < 180)
        return m2;
    if (t < 240)
        return m1 + (m2 - m1) * (240 - t) / 60;
    return m1;
}
} // namespace

Color::Color(double a, double bb, double c, int kind)
{
    if (kind == kRgb)
    {
        r = Clamp01(a), g = Clamp01(bb), b = Clamp01(c);
        return;
    }
    if (kind != kHsl && kind != kHls)
        return;
    double h = a;
    const double l = Clamp01(kind == kHls ? bb : c);
    const double s = Clamp01(kind == kHls ? c : bb);
    // fmod of an infinite hue would give NaN.
    if (!std::isfinite(h))
        h = 0;
    if (h < 0 || h > 360)
    {
        h = std::fmod(h, 360.0);
        if (h < 0)
            h += 360;
    }
    if (s == 0)
    {
        r = g = b = l;
        return;
    }
    // m2 is the largest component and m1 the smallest: l = 0.5, s = 1 gives 1 and 0, so hue 120
    // yields (0, 1, 0).
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    r = Clamp01(HlsValue(m1, m2, h + 120));
    g = Clamp01(HlsValue(m1, m2, h));
    b = Clamp01(HlsValue(m1, m2, h - 120));
}
