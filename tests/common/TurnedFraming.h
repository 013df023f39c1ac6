#pragma once

// A box framed as the views frame it and turned, for tests of how far back a view must stand.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using Matrix = std::array<float, 16>;
using Extent = std::array<float, 6>;

// The views' 45-degree perspective at an aspect: its x and y scales.
inline double ScaleY()
{
    return 1.0 / std::tan(std::numbers::pi / 8.0);
}

// A turn by the angles (degrees) about x, then y, then z, after the framing of the extent (its centre to
// the origin, its largest side to 1), column order.
inline Matrix TurnedFraming(const Extent& e, double ax, double ay, double az)
{
    const double s = std::max({e[1] - e[0], e[3] - e[2], e[5] - e[4]});
    const double c[3] = {(e[0] + e[1]) / 2.0, (e[2] + e[3]) / 2.0, (e[4] + e[5]) / 2.0};
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const auto rotate = [&r](double angle, int i, int j)
    {
        const double cs = std::cos(angle * std::numbers::pi / 180.0);
        const double sn = std::sin(angle * std::numbers::pi / 180.0);
        for (int k = 0; k < 3; ++k)
        {
            const double ri = cs * r[i][k] - sn * r[j][k];
            const double rj = sn * r[i][k] + cs * r[j][k];
            r[i][k] = ri;
            r[j][k] = rj;
        }
    };
    rotate(ax, 1, 2);
    rotate(ay, 2, 0);
    rotate(az, 0, 1);
    Matrix m{};
    for (int row = 0; row < 3; ++row)
    {
        double t = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            m[4 * k + row] = static_cast<float>(r[row][k] / s);
            t -= r[row][k] * c[k] / s;
        }
        m[12 + row] = static_cast<float>(t);
    }
    m[15] = 1.0f;
    return m;
}

