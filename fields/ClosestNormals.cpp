/*
 * Gives each lattice node that has a closest face a normal telling which side of the surface the
 * node is on. One pass over the mesh builds three tables: normals per vertex, per face and per
 * edge. A pass over the set nodes then rebuilds the closest point from node position plus stored
 * offset, finds its barycentric weights in the face, and lets those weights choose the table. The
 * tables must be complete before that second pass, and both input grids must share the same
 * lattice and triangle numbering.
 */
#include "fields/ClosestNormals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace
{
using Vector = Toolbox::CVector<double>;

Vector VertexAt(const std::vector<float>& vertices, int v)
{
    return Vector(vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]);
}

Vector Cross(const Vector& a, const Vector& b)
{
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A zero vector comes back unchanged, so a degenerate triangle's normal stays zero and adds
// nothing to the sums.
Vector Unit(const Vector& v)
{
    const double length = std::sqrt(v.Dot(v));
    return length > 0 ? v * (1 / length) : v;
}

// Each vertex's normal: the sum of its triangles' unit normals weighted by their angles at it.
std::vector<Vector> AngleWeightedNormals(const std::vector<float>& vertices, const std::vector<int>& triangles)
{
    std::vector<Vector> normals(vertices.size() / 3, Vector(0, 0, 0));
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const int c[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        const Vector p[3] = {VertexAt(vertices, c[0]), VertexAt(vertices, c[1]), VertexAt(vertices, c[2])};
        const Vector n = Unit(Cross(p[1] - p[0], p[2] - p[0]));
        if (!std::isfinite(n.x + n.y + n.z))
            continue; // a triangle with a non-finite corner has no side
        for (int k = 0; k < 3; ++k)
        {
            const Vector a = Unit(p[(k + 1) % 3] - p[k]), b = Unit(p[(k + 2) % 3] - p[k]);
            // Rounding can push the dot product of two unit vectors just past 1, where acos gives
            // NaN; the clamp prevents that.
            normals[c[k]] += n * std::acos(std::clamp(a.Dot(b), -1.0, 1.0));
        }
    }
    return normals;
}

// Barycentric weights of q (a point of the triangle's plane) in triangle p; the centre for a degenerate one.
void Barycentric(const Vector p[3], const Vector& q, double w[3])
{
    const Vector n = Cross(p[1] - p[0], p[2] - p[0]);
    // The squared length of n, used as divisor below. Written as !(area > 0), the test also
    // catches NaN.
    const double area = n.Dot(n);
    if (!(area > 0))
    {
        w[0] = w[1] = w[2] = 1.0 / 3;
        return;
    }
    // Each weight is the part of the triangle opposite corner k. For corners (0,0), (1,0), (0,1)
    // and q = (0.5, 0.5) the weights are 0, 0.5, 0.5. A q slightly outside gets 0 instead of a
    // negative weight, so the sum can then exceed 1.
    for (int k = 0; k < 3; ++k)
        w[k] = std::max(0.0, Cross(p[(k + 1) % 3] - q, p[(k + 2) % 3] - q).Dot(n) / area);
}
std::uint64_t EdgeKey(int a, int b)
{
    // The smaller index goes in the high half, so neighbours that run the edge in opposite
    // directions share a key: (7, 3) and (3, 7) both give 3 high, 7 low.
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | static_cast<std::uint32_t>(std::max(a, b));
}

// The pseudo-normal of the feature of the face that holds the closest point (weights w): the face's
// normal inside it, the sum of both faces' normals on an edge, the angle-weighted normal at a corner. Its
// side test is exact for a closed surface.
Vector PseudoNormal(int face, const int c[3], const double w[3], const std::vector<Vector>& faceNormals,
                    const std::unordered_map<std::uint64_t, Vector>& edgeNormals,
                    const std::vector<Vector>& vertexNormals)
{
    // A weight is a fraction of the triangle's height, so on a triangle 2 units high this counts
    // points within 0.0002 of an edge as on it.
    constexpr double kOnFeature = 1e-4;
    int zero = 0, other = -1;
    for (int k = 0; k < 3; ++k)
        if (w[k] < kOnFeature)
            ++zero;
        else
            other = other < 0 ? k : other;
    if (zero >= 2)
        return Unit(vertexNormals[c[other]]);
    if (zero == 1)
        for (int k = 0; k < 3; ++k)
            if (w[k] < kOnFeature)
            {
                // A vanishing weight k puts the point on the edge opposite corner k: weights 0,
                // 0.5, 0.5 look up edge c[1]-c[2].
                const auto it = edgeNormals.find(EdgeKey(c[(k + 1) % 3], c[(k + 2) % 3]));
                if (it != edgeNormals.end())
                    return Unit(it->second);
            }
    return faceNormals[face];
}
} // namespace

void ComputeClosestNormals(const std::vector<float>& vertices, const std::vector<int>& triangles,
                           const SparseGridHash<int>& closestFace,
                           const SparseGridHash<ads::FixedArray<3, float>>& closestOffset,
                           SparseGridHash<Toolbox::CVector<float>>& normals)
{
    const std::vector<Vector> vertexNormals = AngleWeightedNormals(vertices, triangles);
    std::vector<Vector> faceNormals(triangles.size() / 3);
    std::unordered_map<std::uint64_t, Vector> edgeNormals;
    for (std::size_t t = 0; t < faceNormals.size(); ++t)
    {
        const int* c = &triangles[3 * t];
        faceNormals[t] = Unit(Cross(VertexAt(vertices, c[1]) - VertexAt(vertices, c[0]),
                                    VertexAt(vertices, c[2]) - VertexAt(vertices, c[0])));
        // Zeroed so that a NaN does not spread through the edge sums to the neighbouring faces.
        if (!std::isfinite(faceNormals[t].x + faceNormals[t].y + faceNormals[t].z))
            faceNormals[t] = Vector(0, 0, 0);
        for (int k = 0; k < 3; ++k)
        {
            // The first face on an edge stores its normal and later ones add theirs; the sum is
            // scaled to unit length only when looked up.
            const auto [it, added] = edgeNormals.try_emplace(EdgeKey(c[k], c[(k + 1) % 3]), faceNormals[t]);
            if (!added)
                it->second += faceNormals[t];
        }
    }
    normals.Allocate(closestFace.GetSizeX(), closestFace.GetSizeY(), closestFace.GetSizeZ());
    normals.SetCorners(closestFace.GetLower(), closestFace.GetUpper());
    const float* lower = closestFace.GetLower();
    const float* upper = closestFace.GetUpper();
    const auto coordinate = [&](int axis, int i)
    {
        const int n = closestFace.GetSize(axis);
        // Node 0 lies at lower and node n - 1 at upper: from 0 to 10 with 11 nodes, node 3 is at
        // 3. A single layer would divide by zero, so it sits at lower.
        return n > 1 ? lower[axis] + (upper[axis] - lower[axis]) * double(i) / (n - 1) : double(lower[axis]);
    };
    const int faceCount = static_cast<int>(triangles.size() / 3);
    closestFace.ForEachSet(
        [&](int x, int y, int z, int face)
        {
            // A face number outside the triangle list writes no normal for its node.
            if (face < 0 || face >= faceCount)
                return;
            const auto& v = closestOffset.Get(x, y, z);
            const Vector q(coordinate(0, x) + v[0], coordinate(1, y) + v[1], coordinate(2, z) + v[2]);
            const int* c = &triangles[3 * static_cast<std::size_t>(face)];
            const Vector p[3] = {VertexAt(vertices, c[0]), VertexAt(vertices, c[1]), VertexAt(vertices, c[2])};
            double w[3];
            Barycentric(p, q, w);
            const Vector n = PseudoNormal(face, c, w, faceNormals, edgeNormals, vertexNormals);
            normals.GetRef(x, y, z) = Toolbox::CVector<float>(static_cast<float>(n.x), static_cast<float>(n.y),
                                                              static_cast<float>(n.z));
        });
}
