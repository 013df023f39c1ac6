#include "toolbox/VoteOutsideByRays.h"

#include "toolbox/TriangleLineSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{

using Vector = Toolbox::CVector<float>;
using Point = Toolbox::CPoint<float>;

// Points spread over a patch: at most this many, at least this many more than its triangles' count allows.
constexpr std::size_t kMostSamples = 48;
constexpr std::size_t kLeastSamples = 4;
// Lines through each point: the normal and this many tilted by kTilt radians around it.
constexpr int kTiltedLines = 4;
constexpr float kTilt = 40.0f * std::numbers::pi_v<float> / 180.0f;

Point Corner(const std::vector<float>& vertices, int v)
{
    const std::size_t at = 3 * static_cast<std::size_t>(v);
    return {vertices[at], vertices[at + 1], vertices[at + 2]};
}

// A triangle's corners as it is to be read.
struct Face
{
    Point a, b, c;

    Face(const std::vector<float>& vertices, const int* corners, bool turned)
        : a(Corner(vertices, corners[0])), b(Corner(vertices, corners[turned ? 2 : 1])),
          c(Corner(vertices, corners[turned ? 1 : 2]))
    {
    }
    Vector Normal() const { return Toolbox::CrossProduct(b - a, c - a); }
};

// A unit vector across n (unit).
Vector Across(const Vector& n)
{
    const float ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    const Vector axis = ax <= ay && ax <= az ? Vector(1, 0, 0) : ay <= az ? Vector(0, 1, 0) : Vector(0, 0, 1);
    Vector across = Toolbox::CrossProduct(n, axis);
    across.Normalize();
    return across;
}

// The fractional part of x.
float Fraction(double x)
{
    return static_cast<float>(x - std::floor(x));
}

// Counts the triangles the line through p meets on each side of p, its own triangle and hits within the
// tolerance left out, and votes: front is the half along the line's direction.
void CastLine(const CTriangleLineSearch& search, const Point& p, const Vector& direction, int own,
              float tolerance, bool frontIsFacing, CSideVotes& votes)
{
    int front = 0, back = 0;
    thread_local std::vector<CTriangleLineSearch::Hit> hits;
    search.CollectHits(Toolbox::CRay<float>(p, direction), hits);
    for (const auto& hit : hits)
        if (hit.triangle != own && std::abs(hit.t) > tolerance)
            (hit.t > 0 ? front : back) += 1;
    if (!frontIsFacing)
        std::swap(front, back);
    ++votes.lines;
    if (front == 0 && back == 0)
        ++votes.escapesBoth;
    else if (front == 0 && back > 0)
        ++votes.escapesFront;
    else if (back == 0 && front > 0)
        ++votes.escapesBack;
    else if (front > 0 && back > 0 && front % 2 != back % 2)
        ++(front % 2 == 0 ? votes.parityFront : votes.parityBack);
}

int Majority(int a, int b)
{
    if (std::abs(a - b) * 5 <= a + b)
        return 0;
    return a > b ? 1 : -1;
}

} // namespace

int CSideVotes::Decision() const
{
    const int escapes = Majority(escapesFront, escapesBack);
    return escapes != 0 ? escapes : Majority(parityFront, parityBack);
}

CSideVotes VoteOutsideByRays(const CTriangleLineSearch& search, const std::vector<float>& vertices,
                             const std::vector<int>& triangles, const std::vector<int>& patch,
                             const std::vector<char>& turn, float tolerance)
{
    CSideVotes votes;
    std::vector<double> areas(patch.size());
    double total = 0;
    for (std::size_t i = 0; i < patch.size(); ++i)
    {
        const auto t = static_cast<std::size_t>(patch[i]);
        total += Face(vertices, &triangles[3 * t], false).Normal().Length();
        areas[i] = total;
    }
    if (!(total > 0))
        return votes;
    const std::size_t samples = std::min(kMostSamples, patch.size() + kLeastSamples);
    for (std::size_t s = 0; s < samples; ++s)
    {
        const double at = (static_cast<double>(s) + 0.5) / static_cast<double>(samples) * total;
        const std::size_t i = std::min<std::size_t>(
            static_cast<std::size_t>(std::lower_bound(areas.begin(), areas.end(), at) - areas.begin()),
            patch.size() - 1);
        const int own = patch[i];
        const Face face(vertices, &triangles[3 * static_cast<std::size_t>(own)],
                        turn[static_cast<std::size_t>(own)]);
        Vector normal = face.Normal();
        if (!(normal.Length() > 0))
            continue;
        normal.Normalize();
        // The lines follow the patch's geometry, not its facing: the normal up to its sign.
        const float largest =
            std::abs(normal.x) >= std::abs(normal.y) && std::abs(normal.x) >= std::abs(normal.z) ? normal.x
            : std::abs(normal.y) >= std::abs(normal.z)                                           ? normal.y
                                                                                                 : normal.z;
        const bool facing = largest >= 0;
        const Vector axis = facing ? normal : normal * -1.0f;
        // A point inside the triangle, away from its edges, spread by a low-discrepancy sequence; its
        // corners taken in the order of their indices, so that the point does not depend on the facing.
        std::array<int, 3> sorted{};
        std::copy_n(&triangles[3 * static_cast<std::size_t>(own)], 3, sorted.begin());
        std::sort(sorted.begin(), sorted.end());
        const Face corners(vertices, sorted.data(), false);
        const float r1 = std::sqrt(0.1f + 0.8f * Fraction(0.7548776662 * static_cast<double>(s + 1)));
        const float r2 = 0.1f + 0.8f * Fraction(0.5698402910 * static_cast<double>(s + 1));
        const Point p =
            corners.a + (corners.b - corners.a) * (r1 * (1 - r2)) + (corners.c - corners.a) * (r1 * r2);
        CastLine(search, p, axis, own, tolerance, facing, votes);
        const Vector u = Across(axis), v = Toolbox::CrossProduct(axis, u);
        for (int k = 0; k < kTiltedLines; ++k)
        {
            const float turnAround =
                static_cast<float>(s) * 2.3999632f + static_cast<float>(k) * std::numbers::pi_v<float> / 2;
            const Vector direction = axis * std::cos(kTilt) +
                                     (u * std::cos(turnAround) + v * std::sin(turnAround)) * std::sin(kTilt);
            CastLine(search, p, direction, own, tolerance, facing, votes);
        }
    }
    return votes;
}
