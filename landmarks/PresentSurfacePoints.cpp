/*
 * Gathers the point indices of complete primitives into a set, then copies out the positions of
 * those points that are not missing. The set is what keeps a point shared by several primitives
 * from appearing twice, and what puts the result in rising index order.
 */
#include "landmarks/PresentSurfacePoints.h"

#include "landmarks/CLandmarkData.h"

#include <set>

namespace
{

// The point indices of the complete single points, curves and patches.
std::set<int> SurfacePointIndices(const CLandmarkData& data)
{
    std::vector<int> indices;
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
        if (data.GetSinglePoint(i).IsComplete())
            data.GetSinglePoint(i).CollectPointIndices(indices);
    for (int i = 0; i < data.GetNumberOfCurves(); ++i)
        if (data.GetCurve(i).IsComplete())
            data.GetCurve(i).CollectPointIndices(indices);
    for (int i = 0; i < data.GetNumberOfPatches(); ++i)
        if (data.GetPatch(i).IsComplete())
            data.GetPatch(i).CollectPointIndices(indices);
    std::set<int> points;
    // Indices outside the data's points, negative ones included, are dropped here, so the caller
    // can hand each one to GetPoint unchecked.
    for (const int index : indices)
        if (index >= 0 && index < data.GetNumberOfPoints())
            points.insert(index);
    return points;
}

} // namespace

std::vector<Toolbox::CPoint<float>> PresentSurfacePoints(const CLandmarkData& data)
{
    std::vector<Toolbox::CPoint<float>> present;
    for (const int index : SurfacePointIndices(data))
        if (!data.GetPoint(index).missing)
            present.push_back(data.GetPoint(index).position);
    return present;
}
