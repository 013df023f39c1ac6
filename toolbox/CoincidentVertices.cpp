#include "toolbox/CoincidentVertices.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace
{

// The bit pattern of a coordinate, with -0 taken as 0 so that both compare equal.
std::uint32_t CoordinateBits(float value)
{
    return value == 0.0f ? 0u : std::bit_cast<std::uint32_t>(value);
}

std::uint64_t PositionHash(const Toolbox::CPoint<float>& p)
{
    std::uint64_t h = CoordinateBits(p.x) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + CoordinateBits(p.y) * 0xC2B2AE3D27D4EB4Full;
    h ^= (h >> 31) + CoordinateBits(p.z) * 0x165667B19E3779F9ull;
    return h ^ (h >> 32);
}

bool SamePosition(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool IsNumber(const Toolbox::CPoint<float>& p)
{
    return !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z);
}

} // namespace

int FindCoincidentVertices(const std::vector<Toolbox::CPoint<float>>& points,
                           std::vector<int>& representative)
{
    const std::size_t count = points.size();
    representative.resize(count);
    std::size_t capacity = 16;
    while (capacity < 2 * count)
        capacity *= 2;
    const std::size_t mask = capacity - 1;
    std::vector<int> table(capacity, -1);
    int distinct = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const Toolbox::CPoint<float>& p = points[i];
        representative[i] = static_cast<int>(i);
        if (!IsNumber(p))
        {
            ++distinct;
            continue;
        }
        for (std::size_t slot = PositionHash(p) & mask;; slot = (slot + 1) & mask)
        {
            const int stored = table[slot];
            if (stored < 0)
            {
                table[slot] = static_cast<int>(i);
                ++distinct;
                break;
            }
            if (SamePosition(points[stored], p))
            {
                representative[i] = stored;
                break;
            }
        }
    }
    return distinct;
}
