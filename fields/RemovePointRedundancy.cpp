/*
 * Turns a triangle soup, in which each triangle carries three positions and one colour, into a
 * point list, a colour per point and index triples. WeldPoints numbers the distinct positions and
 * records for every soup corner the point it became. WeldedColors and the loop that builds the
 * triangles both read that table, so welding comes first. Running out of memory empties the three
 * lists and gives false.
 */
#include "fields/SurfaceExtraction.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>

namespace
{
// Triangle k takes points 3k to 3k + 2, so triangle 1 gets 3, 4 and 5; this numbering holds only
// when the lists are empty on entry.
void CopyUnwelded(const std::vector<SoupTriangle>& soup, std::vector<Toolbox::CPoint<float>>& points,
                  std::vector<Color>& colors, std::vector<IsoTriangleIndices>& triangles)
{
    for (std::size_t k = 0; k < soup.size(); ++k)
    {
        const int first = static_cast<int>(3 * k);
        for (int c = 0; c < 3; ++c)
        {
            points.push_back(soup[k].position[c]);
            colors.push_back(soup[k].color);
        }
        triangles.push_back({first, first + 1, first + 2});
    }
}

// The exact position as a key (-0 and +0 alike).
struct PositionKey
{
    std::uint32_t bits[3];
    explicit PositionKey(const Toolbox::CPoint<float>& p)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Adding +0 turns -0 into +0 and leaves other numbers as they are, so both zeros get
            // the same bits for the comparison and the hash.
            const float v = p[k] + 0.0f;
            std::memcpy(&bits[k], &v, sizeof v);
        }
    }
    bool operator==(const PositionKey& o) const
    {
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
};

struct PositionHash
{
    std::size_t operator()(const PositionKey& key) const
    {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (const std::uint32_t b : key.bits)
        {
            h ^= b + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h *= 0xBF58476D1CE4E5B9ull;
        }
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

// Maps every soup point to its welded index; fills points with the distinct positions in order of first
// appearance. Points weld only when their positions are identical: the polygonizer computes a shared
// lattice edge's vertex identically in every cube, and a tolerance would merge some near-coincident
// vertices and not others (cracks).
bool WeldPoints(const std::vector<SoupTriangle>& soup, std::vector<Toolbox::CPoint<float>>& points,
                std::vector<int>& newIndex, std::ostream* log)
{
    std::unordered_map<PositionKey, int, PositionHash> index;
    index.reserve(soup.size() * 3 / 2);
    const std::size_t count = 3 * soup.size();
    const std::size_t step = count / 20;
    std::size_t sinceLine = 0;
    newIndex.resize(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        if (log && sinceLine >= step)
        {
            *log << "Processing: " << static_cast<int>(static_cast<double>(i) / count * 100) << "%\r";
            sinceLine = 0;
        }
        ++sinceLine;
        const Toolbox::CPoint<float>& p = soup[i / 3].position[i % 3];
        // The current point count is stored only when the position is new; a repeat keeps the
        // index of its first appearance.
        const auto [it, inserted] = index.try_emplace(PositionKey(p), static_cast<int>(points.size()));
        if (inserted)
            points.push_back(p);
        newIndex[i] = it->second;
    }
    if (log)
        *log << "Processing: 100%\n";
    return true;
}

// Sums the colour of a point's triangles once per corner welded into it, then divides by the
// number of those corners.
void WeldedColors(const std::vector<SoupTriangle>& soup, const std::vector<int>& newIndex,
                  std::size_t pointCount, std::vector<Color>& colors)
{
    colors.assign(pointCount, Color());
    std::vector<int> uses(pointCount, 0);
    for (std::size_t i = 0; i < newIndex.size(); ++i)
    {
        colors[newIndex[i]] += soup[i / 3].color;
        ++uses[newIndex[i]];
    }
    // Every point came from at least one corner, so the divisor is not 0.
    for (std::size_t p = 0; p < pointCount; ++p)
        colors[p] /= uses[p];
}
} // namespace

bool RemovePointRedundancy(const std::vector<SoupTriangle>& soup, std::vector<Toolbox::CPoint<float>>& points,
                           std::vector<Color>& colors, std::vector<IsoTriangleIndices>& triangles,
                           std::ostream* log)
{
    points.clear();
    colors.clear();
    triangles.clear();
    try
    {
        // A lone triangle is copied as it stands, even with coinciding corners, and an empty soup
        // gives empty lists and true. Past this point n is at least 6, so the percentage in the
        // log can divide by it.
        if (soup.size() < 2)
        {
            CopyUnwelded(soup, points, colors, triangles);
            return true;
        }
        const std::size_t n = 3 * soup.size();
        if (log)
            *log << "RemovePointRedundancy (begin)\nPoints: " << n << "\n  Tris: " << soup.size() << "\n";
        std::vector<int> newIndex;
        if (!WeldPoints(soup, points, newIndex, log))
            throw std::bad_alloc();
        WeldedColors(soup, newIndex, points.size(), colors);
        triangles.reserve(soup.size());
        for (std::size_t k = 0; k < soup.size(); ++k)
        {
            const int a = newIndex[3 * k], b = newIndex[3 * k + 1], c = newIndex[3 * k + 2];
            // Two corners welded into one point leave a triangle without area. Its points stay in
            // the list, and its colour has already entered their means.
            if (a != b && b != c && a != c)
                triangles.push_back({a, b, c});
        }
        // In whole numbers: 6 corners reduced to 4 points give 400 / 6 = 66, logged as 34%.
        if (log)
            *log << "Reduced Points To: " << points.size()
                 << "\n       Reduced by: " << 100 - points.size() * 100 / n
                 << "%\n  Reduced Tris To: " << triangles.size() << "\nRemovePointRedundancy (end)\n";
        return true;
    }
    catch (const std::bad_alloc&)
    {
        points.clear();
        colors.clear();
        triangles.clear();
        return false;
    }
}
