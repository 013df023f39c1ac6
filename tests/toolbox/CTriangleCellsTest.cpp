#include "toolbox/CTriangleCells.h"

#include "toolbox/ClosestPointOnTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Points near and far from a strip of triangles, against cells smaller and larger than the reach: each
// distance is the nearest triangle's within the reach, and infinity beyond it (the nearest found even
// when it lies in a cell farther out than a nearer cell's triangles).
TEST(CTriangleCellsTest, DistancesWithinTheReachAreTheNearestTrianglesAndNoneBeyond)
{
    // A strip along x of ten unit squares in z = 0, and a lone triangle at x = 30.
    std::vector<float> vertices;
    std::vector<int> triangles;
    for (int i = 0; i <= 10; ++i)
        vertices.insert(vertices.end(), {static_cast<float>(i), 0, 0, static_cast<float>(i), 1, 0});
    for (int i = 0; i < 10; ++i)
        triangles.insert(triangles.end(), {2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 1, 2 * i + 2, 2 * i + 3});
    vertices.insert(vertices.end(), {30, 0, 0, 31, 0, 0, 30, 1, 0});
    triangles.insert(triangles.end(), {22, 23, 24});
    const auto nearest = [&](const Toolbox::CPoint<float>& p)
    {
        float best = INFINITY;
        for (std::size_t t = 0; t < triangles.size() / 3; ++t)
        {
            Toolbox::CPoint<float> c[3];
            for (int k = 0; k < 3; ++k)
            {
                const auto v = static_cast<std::size_t>(triangles[3 * t + k]);
                c[k] = {vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]};
            }
            best = std::min(best, (ClosestPointOnTriangle(p, c[0], c[1], c[2]) - p).Length());
        }
        return best;
    };
    const Toolbox::CPoint<float> points[] = {{5.5f, 0.5f, 0},   {5.5f, 0.5f, 0.7f}, {-2, 0.5f, 0},
                                             {12.5f, 3, 1},     {20, 0.5f, 0},      {30.2f, 0.2f, -4},
                                             {-0.4f, -0.4f, 3}, {10.9f, 1.9f, 0}};
    for (const float cell : {0.5f, 1.5f, 4.0f})
        for (const float reach : {1.0f, 3.0f, 6.0f})
        {
            CTriangleCells cells(vertices, triangles, cell);
            cells.AddAll();
            for (const auto& p : points)
            {
                SCOPED_TRACE(testing::Message() << "cell " << cell << ", reach " << reach << ", point " << p.x
                                                << " " << p.y << " " << p.z);
                const float expected = nearest(p);
                const float found = cells.Distance(p, reach);
                if (expected <= reach)
                    EXPECT_NEAR(expected, found, 1e-5f);
                else
                    EXPECT_TRUE(std::isinf(found)) << found;
            }
        }
}
