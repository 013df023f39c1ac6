#pragma once

#include "toolbox/CPoint.h"

#include <cstdint>
#include <vector>

class CMesh;

// One point of a KdTree: a copy of a vertex position and the vertex's index in its mesh.
struct KdPoint
{
    float x, y, z;
    std::int32_t index;
};

// A kd-tree over the vertices of a mesh for k-nearest and radius queries. The points are a copy taken at
// build time. The array is kept in kd order: the range [lo, hi] has its node at (lo + hi) >> 1, splitting
// along the axis on which the range's points spread most (so a flat scan is not cut across its thin
// side); small ranges are left unordered and scanned. Distances
// are squared and computed in float; points at equal distance are ordered by vertex index, so results do
// not depend on the tree's layout.
class KdTree
{
public:
    KdTree() = default;

    // Replaces the tree by one over the mesh's vertices. Returns the number of points.
    // Cost: O(n log n).
    int Build(const CMesh& mesh);

    // Replaces the tree by one over the given points (index = position in the list).
    int Build(const std::vector<Toolbox::CPoint<float>>& points);

    // The k nearest points to point, nearest first (all points when the tree has fewer than k).
    // Out: points, indices - emptied first; the records and their vertex indices in the same order.
    void FindNearest(const Toolbox::CPoint<float>& point, int k, std::vector<KdPoint>& points,
                     std::vector<int>& indices) const;

    // Every point whose squared distance from point is strictly below squaredRadius, nearest first.
    // Out: points, indices - emptied first.
    void FindWithinRadius(const Toolbox::CPoint<float>& point, float squaredRadius,
                          std::vector<KdPoint>& points, std::vector<int>& indices) const;

    // A point of a radius query: its vertex index and squared distance from the query point.
    struct Found
    {
        float squaredDistance;
        std::int32_t index;
    };

    // The points of FindWithinRadius in no particular order, for a caller that keeps only some of them
    // and orders those (nearest first, equal distances by index, gives FindWithinRadius's order).
    // Out: found - emptied first.
    void FindWithinRadiusUnordered(const Toolbox::CPoint<float>& point, float squaredRadius,
                                   std::vector<Found>& found) const;

    // The index of the point nearest to point; -1 for an empty tree.
    int FindNearestIndex(const Toolbox::CPoint<float>& point) const;

    int GetCount() const { return static_cast<int>(m_points.size()); }

private:
    struct Candidate
    {
        float distance;
        std::int32_t index;
        std::int32_t position;
    };
    class NearestList;

    void Order(int lo, int hi);
    // Searches [lo, hi]; offset holds per axis a lower bound of every point's distance from the query
    // in this range (restored on return).
    void SearchNearest(const float* point, int lo, int hi, NearestList& list, float* offset) const;
    void SearchRadius(const float* point, float squaredRadius, int lo, int hi, std::vector<Candidate>& found,
                      float* offset) const;
    // The points within the radius in search order, in a buffer of the calling thread that the next radius
    // query on this thread replaces.
    std::vector<Candidate>& RadiusCandidates(const Toolbox::CPoint<float>& point, float squaredRadius) const;

    std::vector<KdPoint> m_points;
    std::vector<std::uint8_t> m_axes; // the splitting axis of the node at each position
};

// The squared distance of a tree point from (x, y, z), in float as the tree computes it.
inline float KdSquaredDistance(const KdPoint& p, const float* q)
{
    const float dx = p.x - q[0];
    const float dy = p.y - q[1];
    const float dz = p.z - q[2];
    return dx * dx + dy * dy + dz * dz;
}
