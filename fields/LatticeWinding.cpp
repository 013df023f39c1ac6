#include "fields/LatticeWinding.h"

#include "toolbox/CProgressPoll.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace
{

struct Corner
{
    int index;
    double x, y, z;
};

// The side of p from the line a -> b in the x-y plane: +1 left, -1 right. A point on the line is moved by
// (e, e^2) for an infinitesimal e, so it is never on it: the answer then follows the line's direction.
int SideOf(const Corner& a, const Corner& b, double px, double py)
{
    const double e = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    if (e != 0)
        return e > 0 ? 1 : -1;
    if (b.y != a.y)
        return b.y < a.y ? 1 : -1;
    return b.x > a.x ? 1 : -1;
}

// The side of p from edge a -> b, computed from the edge's corners in the order of their indices, so that
// the two faces of an edge (which run it opposite ways) always get opposite answers.
int EdgeSide(const Corner& a, const Corner& b, double px, double py)
{
    return a.index < b.index ? SideOf(a, b, px, py) : -SideOf(b, a, px, py);
}

// Where the line through (px, py) along z meets the plane of triangle c: the mean of the corners' heights
// weighted by the areas opposite them (the corners' mean for a face seen edge on).
double HeightAt(const Corner c[3], double px, double py)
{
    double weights[3], sum = 0;
    for (int k = 0; k < 3; ++k)
    {
        const Corner& a = c[(k + 1) % 3];
        const Corner& b = c[(k + 2) % 3];
        weights[k] = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
        sum += weights[k];
    }
    if (sum == 0)
        return (c[0].z + c[1].z + c[2].z) / 3;
    const double z = (weights[0] * c[0].z + weights[1] * c[1].z + weights[2] * c[2].z) / sum;
    return std::clamp(z, std::min({c[0].z, c[1].z, c[2].z}), std::max({c[0].z, c[1].z, c[2].z}));
}

std::uint64_t DirectedKey(int a, int b)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// The lattice: node i of an axis at lower + step * i.
struct Axis
{
    double lower = 0, step = 0;
    int count = 0;

    Axis(float lo, float hi, int n) : lower(lo), step(n > 1 ? (double(hi) - lo) / (n - 1) : 0.0), count(n) {}
    double At(int i) const { return lower + step * i; }
    // The nodes from the last at or below a to the first at or above b, within the axis.
    void Span(double a, double b, int& first, int& last) const
    {
        if (step <= 0)
        {
            first = 0, last = count - 1;
            return;
        }
        first = std::max(0, static_cast<int>(std::floor((a - lower) / step)));
        last = std::min(count - 1, static_cast<int>(std::ceil((b - lower) / step)));
    }
};

} // namespace

bool IsClosedAndOriented(const std::vector<int>& triangles)
{
    std::unordered_map<std::uint64_t, int> uses;
    uses.reserve(triangles.size());
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k)
        {
            const int a = triangles[t + k], b = triangles[t + (k + 1) % 3];
            if (a != b)
                ++uses[DirectedKey(a, b)];
        }
    for (const auto& [key, count] : uses)
    {
        const auto back = uses.find((key << 32) | (key >> 32));
        if (back == uses.end() || back->second != count)
            return false;
    }
    return !uses.empty();
}

bool LatticeWinding::Build(const std::vector<float>& vertices, const std::vector<int>& triangles,
                           const int size[3], const float lower[3], const float upper[3], CProgressPoll* poll)
{
    m_offsets.clear();
    m_crossings.clear();
    if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0 || !IsClosedAndOriented(triangles))
        return false;
    std::copy(size, size + 3, m_size);
    const Axis ax(lower[0], upper[0], size[0]), ay(lower[1], upper[1], size[1]);
    m_lowerZ = lower[2];
    m_stepZ = size[2] > 1 ? (double(upper[2]) - lower[2]) / (size[2] - 1) : 0.0;
    const std::size_t lines = static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]);
    std::vector<std::uint64_t> counts(lines + 1, 0);
    std::vector<std::pair<std::size_t, Crossing>> found;
    // Every crossing of a face with a lattice line, in face order; then grouped by line.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        if ((t & 0x3fff) == 0 && !CProgressPoll::GoOn(poll))
            return false;
        Corner c[3];
        double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (int k = 0; k < 3; ++k)
        {
            const int v = triangles[t + k];
            c[k] = {v, vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]};
            if (!std::isfinite(c[k].x + c[k].y + c[k].z))
                return false; // a corner nowhere: the surface does not enclose a known part of space
            lo[0] = std::min(lo[0], c[k].x), hi[0] = std::max(hi[0], c[k].x);
            lo[1] = std::min(lo[1], c[k].y), hi[1] = std::max(hi[1], c[k].y);
        }
        if (c[0].index == c[1].index || c[1].index == c[2].index || c[2].index == c[0].index)
            continue;
        int x0, x1, y0, y1;
        ax.Span(lo[0], hi[0], x0, x1);
        ay.Span(lo[1], hi[1], y0, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                const double px = ax.At(x), py = ay.At(y);
                const int s = EdgeSide(c[0], c[1], px, py);
                if (s != EdgeSide(c[1], c[2], px, py) || s != EdgeSide(c[2], c[0], px, py))
                    continue;
                const std::size_t line = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * size[0];
                found.push_back({line, Crossing{HeightAt(c, px, py), s}});
                ++counts[line + 1];
            }
    }
    for (std::size_t i = 0; i < lines; ++i)
        counts[i + 1] += counts[i];
    m_crossings.resize(found.size());
    std::vector<std::uint64_t> next(counts.begin(), counts.end() - 1);
    for (const auto& [line, crossing] : found)
        m_crossings[next[line]++] = crossing;
    for (std::size_t i = 0; i < lines; ++i)
    {
        const auto first = m_crossings.begin() + static_cast<std::ptrdiff_t>(counts[i]);
        const auto last = m_crossings.begin() + static_cast<std::ptrdiff_t>(counts[i + 1]);
        std::sort(first, last, [](const Crossing& a, const Crossing& b) { return a.z < b.z; });
        for (auto it = last; it != first;)
        {
            --it;
            if (it + 1 != last)
                it->sum += (it + 1)->sum;
        }
    }
    m_offsets = std::move(counts);
    return true;
}

int LatticeWinding::WindingAt(int x, int y, int z) const
{
    const std::size_t line = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * m_size[0];
    const auto first = m_crossings.begin() + static_cast<std::ptrdiff_t>(m_offsets[line]);
    const auto last = m_crossings.begin() + static_cast<std::ptrdiff_t>(m_offsets[line + 1]);
    const double height = m_lowerZ + m_stepZ * z;
    const auto above =
        std::upper_bound(first, last, height, [](double h, const Crossing& c) { return h < c.z; });
    return above == last ? 0 : above->sum;
}
