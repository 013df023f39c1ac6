/*
 * Builds the test sphere in two stages: shared points and index triples are first gathered in
 * plain containers, then copied into a CMesh once both counts are known. Each icosahedron face is
 * walked as a triangular grid, and a map from corner weights to point number makes neighbouring
 * faces reuse the points on their common edges and corners. The bump function depends only on the
 * direction from the centre, so it shapes the surface without opening seams.
 */
#pragma once

#include "toolbox/CMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

// A closed, manifold sphere of 20 * frequency^2 triangles: every face of an icosahedron split into a
// triangular grid, projected onto the unit sphere and pushed along the radius by a smooth bumpy function of
// the given amplitude (0: a plain sphere). Shared by the decimation tests, the rendering screenshots and the
// decimation benchmark; deterministic.
namespace NoisySphere
{

inline float Bumps(float x, float y, float z)
{
    // The two terms stay within 1 and 0.35, so the result lies within ±1.35. An amplitude below
    // about 0.74 therefore keeps the radius in Make positive.
    return std::sin(5.0f * x + 0.3f) * std::sin(6.0f * y + 1.1f) * std::sin(7.0f * z + 0.7f) +
           0.35f * std::sin(17.0f * x + 13.0f * y + 2.0f) * std::cos(15.0f * z - 11.0f * x);
}

inline CMesh Make(int frequency, float amplitude, int updateMask = CMesh::kUpdateVertexNormals)
{
    // With the golden ratio here, the twelve corners form a regular icosahedron of edge length 2.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const std::array<std::array<float, 3>, 12> corners = {{{-1, t, 0},
                                                           {1, t, 0},
                                                           {-1, -t, 0},
                                                           {1, -t, 0},
                                                           {0, -1, t},
                                                           {0, 1, t},
                                                           {0, -1, -t},
                                                           {0, 1, -t},
                                                           {t, 0, -1},
                                                           {t, 0, 1},
                                                           {-t, 0, -1},
                                                           {-t, 0, 1}}};
    // Corners run counter-clockwise seen from outside, and the grid triangles below inherit that
    // winding.
    const std::array<std::array<int, 3>, 20> faces = {
        {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
         {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
         {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}}};
    // A grid point is named by its nonzero corner weights, so that faces share their edge points.
    using Key = std::array<int, 6>;
    std::map<Key, int> index;
    std::vector<Toolbox::CPoint<float>> positions;
    const auto pointAt = [&](const std::array<int, 3>& face, int a, int b)
    {
        // The three weights sum to frequency, and the loops below only ask for points with a + b
        // <= frequency, so c is never negative.
        const int c = frequency - a - b;
        std::array<std::pair<int, int>, 3> weights = {{{face[0], a}, {face[1], b}, {face[2], c}}};
        // Sorting by corner number makes the key independent of the face's corner order. At
        // frequency 4, the point with weight 1 on corner 0 and 3 on corner 5 gets {0, 1, 5, 3, -1,
        // 0} from both faces sharing that edge.
        std::sort(weights.begin(), weights.end());
        Key key = {-1, 0, -1, 0, -1, 0};
        int used = 0;
        for (const auto& [corner, weight] : weights)
        {
            if (weight > 0)
            {
                key[2 * used] = corner;
                key[2 * used + 1] = weight;
                ++used;
            }
        }
        // The number offered is the next free slot in positions, so each successful insertion must
        // be followed by exactly one emplace_back.
        const auto [found, inserted] = index.emplace(key, static_cast<int>(positions.size()));
        if (inserted)
        {
            float p[3] = {0, 0, 0};
            for (const auto& [corner, weight] : weights)
            {
                for (int k = 0; k < 3; ++k)
                    p[k] += corners[corner][k] * static_cast<float>(weight);
            }
            // Normalising also cancels the scale of the weights, which is why they are not divided
            // by frequency.
            const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            const float x = p[0] / length;
            const float y = p[1] / length;
            const float z = p[2] / length;
            const float r = 1.0f + amplitude * Bumps(x, y, z);
            positions.emplace_back(x * r, y * r, z * r);
        }
        return found->second;
    };
    std::vector<std::array<int, 3>> triangles;
    for (const std::array<int, 3>& face : faces)
    {
        // Row a runs from corner 0 (a = frequency) toward the edge between corners 1 and 2.
        for (int a = 0; a < frequency; ++a)
        {
            for (int b = 0; b < frequency - a; ++b)
            {
                const int p0 = pointAt(face, a, b);
                const int p1 = pointAt(face, a + 1, b);
                const int p2 = pointAt(face, a, b + 1);
                triangles.push_back({p0, p1, p2});
                // The last cell of a row has no second triangle. At frequency 2, row 0 gives 2 + 1
                // triangles and row 1 gives 1, hence 4 per face.
                if (b + 1 < frequency - a)
                {
                    const int p3 = pointAt(face, a + 1, b + 1);
                    triangles.push_back({p1, p3, p2});
                }
            }
        }
    }
    CMesh mesh(updateMask);
    mesh.Allocate(static_cast<int>(positions.size()), static_cast<int>(triangles.size()));
    for (std::size_t v = 0; v < positions.size(); ++v)
        mesh.GetVertex(static_cast<int>(v)) = positions[v];
    for (std::size_t t = 0; t < triangles.size(); ++t)
    {
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(static_cast<int>(t)).SetCorner(c, &mesh.GetKnot(triangles[t][c]));
    }
    mesh.SetColored(false);
    return mesh;
}

} // namespace NoisySphere
