#include "project/AddPointSetToLandmarkData.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CSimplePointSet.h"

namespace
{

// Whether the set equals data's single points first .. first + count - 1: a present point at exactly
// the position of its single point's landmark, a missing point on a missing landmark.
bool EqualsSinglePointsFrom(const CSimplePointSet& points, const CLandmarkData& data, int first)
{
    for (int i = 0; i < points.GetCount(); ++i)
    {
        const CLandmarkPoint& held = data.GetPoint(data.GetSinglePoint(first + i).GetPointIndex());
        if (held.missing != points.IsMissing(i))
            return false;
        const Toolbox::CPoint<float>& position = *points.GetPoint(i);
        if (!held.missing &&
            (held.position.x != position.x || held.position.y != position.y || held.position.z != position.z))
            return false;
    }
    return true;
}

// The first single point from which data holds the whole set (EqualsSinglePointsFrom), or -1; -1 also for a
// set without a present point.
int FindHeldRun(const CSimplePointSet& points, const CLandmarkData& data)
{
    // A set of missing points only has nothing to be found by.
    bool present = false;
    for (int i = 0; i < points.GetCount(); ++i)
        present = present || !points.IsMissing(i);
    if (!present)
        return -1;
    for (int first = 0; first + points.GetCount() <= data.GetNumberOfSinglePoints(); ++first)
    {
        if (EqualsSinglePointsFrom(points, data, first))
            return first;
    }
    return -1;
}

} // namespace

void AddPointSetToLandmarkData(const CSimplePointSet& points, CLandmarkData& data, bool asWritten,
                               std::vector<int>* added)
{
    Toolbox::CPoint<float> centroid;
    points.GetCentroid(centroid);
    const int existing = data.GetNumberOfPoints();
    const int heldRun = asWritten ? FindHeldRun(points, data) : -1;
    for (int i = 0; i < points.GetCount(); ++i)
    {
        const Toolbox::CPoint<float>& position = *points.GetPoint(i);
        const Toolbox::CVector<float> outward(position.x - centroid.x, position.y - centroid.y,
                                              position.z - centroid.z);
        CLandmarkPoint point;
        point.position = position;
        point.rayOrigin = position;
        point.rayDirection = outward;
        point.normal = outward;
        point.missing = points.IsMissing(i);
        point.missingSymmetry = points.GetFlag(i) != 0;
        const int before = data.GetNumberOfPoints();
        int index = -1;
        if (heldRun >= 0)
            index = data.GetSinglePoint(heldRun + i).GetPointIndex();
        else if (asWritten)
        {
            // FindPoint answers the lowest index and never a missing landmark, so a present point held
            // before wins over one of this set; tolerance -1 always appends.
            const int found = point.missing ? -1 : data.FindPoint(position, 0.0f);
            index = data.FindOrAddPoint(point, found >= 0 && found < existing ? 0.0f : -1.0f);
        }
        else
            index = data.FindOrAddPoint(point, 0.0f);
        if (added != nullptr && index >= before)
            added->push_back(i);
        data.AddSinglePoint(index);
    }
}
