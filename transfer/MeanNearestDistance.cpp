/*
 * Averages nearest-neighbour distances from a point list to a k-d tree. The queries are split into
 * slices that each write their own range of one shared array, which is summed once they are done.
 * The two-way gap does this in both directions.
 */
#include "transfer/MeanNearestDistance.h"

#include "transfer/KdTree.h"

#include "toolbox/ForEachSlice.h"

#include <cmath>

namespace
{
// Queries per slice: enough to outweigh handing a slice out.
constexpr std::size_t kPointsPerSlice = 2048;
} // namespace

double MeanNearestDistance(const std::vector<Toolbox::CPoint<float>>& points, const KdTree& tree)
{
    // Besides preventing a division by zero, this keeps found.front() from being read for a tree
    // that has no point to return.
    if (points.empty() || tree.GetCount() == 0)
        return 0;
    std::vector<float> distances(points.size());
    ForEachSlice(points.size(), kPointsPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     // Each slice has its own buffers, so slices running at once do not share
                     // them, and its queries reuse them.
                     std::vector<KdPoint> found;
                     std::vector<int> indices;
                     for (std::size_t i = first; i < last; ++i)
                     {
                         const float p[3] = {points[i].x, points[i].y, points[i].z};
                         tree.FindNearest(points[i], 1, found, indices);
                         distances[i] = std::sqrt(KdSquaredDistance(found.front(), p));
                     }
                 });
    double sum = 0;
    for (const float d : distances)
        sum += d;
    return sum / static_cast<double>(points.size());
}

double MeanNearestGap(const std::vector<Toolbox::CPoint<float>>& a, const KdTree& treeOfA,
                      const std::vector<Toolbox::CPoint<float>>& b, const KdTree& treeOfB)
{
    // Both directions weigh the same whatever the set sizes: means of 2 and 4 give 3, even if a
    // has far more points than b.
    return 0.5 * (MeanNearestDistance(a, treeOfB) + MeanNearestDistance(b, treeOfA));
}
