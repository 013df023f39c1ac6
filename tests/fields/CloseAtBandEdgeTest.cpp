// Capping a signed field where its zero set meets the edge of its band: the polygonized surface is then
// closed, and a region the band encloses stays inside (no inner shell).
#include "fields/CloseAtBandEdge.h"
#include "fields/SurfaceExtraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace
{

constexpr int kN = 24;

// A field of n^3 nodes over [0, 1]^3, set to value(p) where band(p) holds; negative inside.
SparseGridHashWithDefault<float> Field(const std::function<float(float, float, float)>& value,
                                       const std::function<bool(float, float, float)>& band, int n = kN)
{
    SparseGridHashWithDefault<float> field;
    field.Allocate(n, n, n);
    const float lower[3] = {0, 0, 0}, upper[3] = {1, 1, 1};
    field.SetCorners(lower, upper);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float px = x / (n - 1.0f), py = y / (n - 1.0f), pz = z / (n - 1.0f);
                if (band(px, py, pz))
                    field.GetRef(x, y, z) = value(px, py, pz);
            }
    return field;
}

struct Counts
{
    int triangles = 0;
    int boundary = 0; // edges used by one triangle
    int components = 0;
};

Counts Polygonize(const SparseGridHash<float>& field)
{
    std::vector<Toolbox::CPoint<float>> points;
    std::vector<Color> colors;
    std::vector<IsoTriangleIndices> triangles;
    PolygonizeGrid(0.0, field, points, colors, triangles, nullptr, false);
    Counts counts;
    counts.triangles = static_cast<int>(triangles.size());
    std::map<std::pair<int, int>, int> edges;
    std::vector<int> parent(points.size());
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    std::function<int(int)> root = [&](int v) { return parent[v] == v ? v : parent[v] = root(parent[v]); };
    for (const IsoTriangleIndices& t : triangles)
        for (int k = 0; k < 3; ++k)
        {
            const int a = t[k], b = t[(k + 1) % 3];
            ++edges[{std::min(a, b), std::max(a, b)}];
            parent[root(a)] = root(b);
        }
    for (const auto& [edge, uses] : edges)
        counts.boundary += uses == 1 ? 1 : 0;
    for (std::size_t v = 0; v < parent.size(); ++v)
        counts.components += root(static_cast<int>(v)) == static_cast<int>(v) ? 1 : 0;
    return counts;
}

float Sphere(float x, float y, float z)
{
    return std::sqrt((x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f) + (z - 0.5f) * (z - 0.5f)) - 0.3f;
}

} // namespace

// A sphere whose band is cut away on one side: the surface runs into the band's edge there and is open;
// capped, it is one closed surface. Its hollow inside, which the band encloses, gives no inner shell.
TEST(CloseAtBandEdgeTest, ASurfaceThatLeavesTheBandIsCappedAndTheEnclosedRegionStaysInside)
{
    const auto shell = [](float x, float y, float z) { return std::fabs(Sphere(x, y, z)) < 0.12f; };
    const auto cut = [&](float x, float y, float z) { return shell(x, y, z) && z > 0.3f; };
    for (const float sign : {1.0f, -1.0f})
    {
        SCOPED_TRACE(sign);
        const auto value = [sign](float x, float y, float z) { return sign * Sphere(x, y, z); };
        SparseGridHashWithDefault<float> open = Field(value, cut);
        EXPECT_GT(Polygonize(open).boundary, 0) << "the cut leaves the surface open";
        ASSERT_TRUE(CloseAtBandEdge(open));
        const Counts capped = Polygonize(open);
        EXPECT_EQ(0, capped.boundary);
        EXPECT_EQ(1, capped.components);

        SparseGridHashWithDefault<float> whole = Field(value, shell);
        const Counts before = Polygonize(whole);
        ASSERT_TRUE(CloseAtBandEdge(whole));
        const Counts after = Polygonize(whole);
        EXPECT_EQ(0, after.boundary);
        EXPECT_EQ(1, after.components) << "no shell around the hollow inside";
        EXPECT_EQ(before.triangles, after.triangles) << "a closed surface within the band is unchanged";
    }
}

TEST(CloseAtBandEdgeTest, AnEmptyFieldIsLeftAlone)
{
    SparseGridHashWithDefault<float> empty;
    empty.Allocate(4, 4, 4);
    EXPECT_FALSE(CloseAtBandEdge(empty));
}

// A ball of radius 0.4 with a cavity of radius 0.25 at its centre, the band 0.1 wide around both
// surfaces: the cavity's middle lies beyond the band, enclosed by it, as a sinus wider than the band does.
// It takes the side of the band around it, so that the cavity stays hollow: two surfaces, no bubble. On 61
// nodes a side the cavity's middle and the outside hold whole blocks of unset nodes, and the lattice ends
// in part of a block.
TEST(CloseAtBandEdgeTest, ACavityWiderThanTheBandStaysHollow)
{
    const auto hollow = [](float x, float y, float z)
    {
        const float r = Sphere(x, y, z) + 0.3f;
        return std::max(r - 0.4f, 0.25f - r); // negative in the ball's body
    };
    const auto band = [&](float x, float y, float z) { return std::fabs(hollow(x, y, z)) < 0.1f; };
    for (const int n : {kN, 61})
    {
        SCOPED_TRACE(n);
        SparseGridHashWithDefault<float> field = Field(hollow, band, n);
        const Counts before = Polygonize(field);
        EXPECT_EQ(2, before.components);
        ASSERT_TRUE(CloseAtBandEdge(field));
        const Counts after = Polygonize(field);
        EXPECT_EQ(0, after.boundary);
        EXPECT_EQ(2, after.components) << "no bubble in the cavity's middle";
        EXPECT_EQ(before.triangles, after.triangles);
    }
}
