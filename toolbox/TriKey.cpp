/*
 * Hashes and compares triangles by their three vertex indices alone. Both functions sort the
 * corners first, so triangles on the same vertices match in whatever order or orientation they
 * list them, as equal keys in one table must share a bucket.
 */
#include "toolbox/TriKey.h"

#include <algorithm>
#include <array>

namespace
{

std::array<int, 3> SortedCorners(const TRI& triangle)
{
    std::array<int, 3> corners = {triangle.GetVertex(0), triangle.GetVertex(1), triangle.GetVertex(2)};
    std::sort(corners.begin(), corners.end());
    return corners;
}

} // namespace

std::uint32_t TriKey::Bucket(const TRI& triangle, std::uint32_t bucketCount)
{
    const std::array<int, 3> c = SortedCorners(triangle);
    // Unsigned products wrap without harm, and an unset corner, -1, becomes 4294967295.
    // bucketCount must not be 0.
    const std::uint32_t h = (static_cast<std::uint32_t>(c[0]) * 103177u) ^
                            (static_cast<std::uint32_t>(c[1]) * 102797u) ^
                            (static_cast<std::uint32_t>(c[2]) * 101869u);
    return h % bucketCount;
}

bool TriKey::Equals(const TRI& stored, const TRI& probe)
{
    return SortedCorners(stored) == SortedCorners(probe);
}
