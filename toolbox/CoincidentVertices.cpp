/*
 * Finds points that share a position with a hash table and, on top of that, merges such vertices
 * in mesh data. FindCoincidentVertices maps every point to the smallest index at its position.
 * WeldCoincidentVertices turns these indices into slots of a new, shorter vertex list, sums the
 * colours per slot and then renumbers the triangles, which must wait until the whole vertex pass
 * is done because a corner may name any vertex.
 */
#include "toolbox/CoincidentVertices.h"

#include "toolbox/CMeshFileData.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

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
    // The table uses only the low bits of the hash, so the high half is folded into them.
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
    // A power of two lets the mask wrap the slot number, and at least twice as many slots as
    // points guarantees that a probe meets a free slot and ends: 100 points give 256 slots.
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
            // Such a point is never entered in the table: it counts as a position of its own and
            // stays its own representative.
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
            // Different positions can share a slot, so the coordinates decide, not the hash.
            // Points are entered in ascending order, which makes the stored index the smallest one
            // at this position.
            if (SamePosition(points[stored], p))
            {
                representative[i] = stored;
                break;
            }
        }
    }
    return distinct;
}

std::size_t WeldCoincidentVertices(CMeshFileData& data)
{
    std::vector<int> representative;
    const int distinct = FindCoincidentVertices(data.vertices, representative);
    const std::size_t count = data.vertices.size();
    if (static_cast<std::size_t>(distinct) == count)
        return 0;
    // Colours are merged only when there is one per vertex; a list of another length is left as it
    // is.
    const bool colored = data.colors.size() == count;
    std::vector<int> slot(count, -1);
    std::vector<Toolbox::CPoint<float>> vertices;
    vertices.reserve(static_cast<std::size_t>(distinct));
    std::vector<std::array<std::uint64_t, 4>> sums; // red, green, blue, vertices merged
    if (colored)
        sums.reserve(static_cast<std::size_t>(distinct));
    for (std::size_t i = 0; i < count; ++i)
    {
        // The representative is the smallest index at the position, so its slot is already known.
        const auto first = static_cast<std::size_t>(representative[i]);
        if (first == i)
        {
            slot[i] = static_cast<int>(vertices.size());
            vertices.push_back(data.vertices[i]);
            if (colored)
                sums.push_back({0, 0, 0, 0});
        }
        else
        {
            slot[i] = slot[first];
        }
        if (colored)
        {
            std::array<std::uint64_t, 4>& sum = sums[static_cast<std::size_t>(slot[i])];
            for (int c = 0; c < 3; ++c)
                sum[c] += data.colors[i][c];
            ++sum[3];
        }
    }
    if (colored)
    {
        data.colors.resize(sums.size());
        for (std::size_t v = 0; v < sums.size(); ++v)
        {
            // Integer division drops the fraction: reds 10 and 13 give 23 / 2 = 11. The divisor is
            // at least 1, since the first vertex of a slot is summed too.
            for (int c = 0; c < 3; ++c)
                data.colors[v][c] = static_cast<unsigned char>(sums[v][c] / sums[v][3]);
        }
    }
    for (std::array<int, 3>& triangle : data.triangles)
    {
        // Corners still index the old vertex list here, and slot has one entry per old vertex.
        for (int& corner : triangle)
            corner = slot[static_cast<std::size_t>(corner)];
    }
    data.vertices = std::move(vertices);
    return count - data.vertices.size();
}
