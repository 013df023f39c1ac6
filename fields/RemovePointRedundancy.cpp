#include "fields/SurfaceExtraction.h"

#include "toolbox/Hash.h"
#include "toolbox/PointKey.h"

#include <new>

namespace
{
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

// Maps every soup point to its welded index; fills points with the distinct positions. False when memory
// ran out.
bool WeldPoints(const std::vector<SoupTriangle>& soup, std::vector<Toolbox::CPoint<float>>& points,
                std::vector<int>& newIndex, std::ostream* log)
{
    Hash<PointKey, Toolbox::CPoint<float>> hash(Hash<PointKey, Toolbox::CPoint<float>>::kDefaultBucketCount);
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
        int index = hash.Find(p);
        if (index < 0 && (index = hash.Insert(p)) < 0)
            return false;
        newIndex[i] = index;
    }
    if (log)
        *log << "Processing: 100%\n";
    points = hash.GetValues();
    return true;
}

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
            if (a != b && b != c && a != c)
                triangles.push_back({a, b, c});
        }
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
