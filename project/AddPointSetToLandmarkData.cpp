#include "project/AddPointSetToLandmarkData.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CSimplePointSet.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace
{

// A position as a key: exactly equal coordinates give equal keys.
using PositionKey = std::array<float, 3>;

PositionKey KeyOf(const Toolbox::CPoint<float>& p)
{
    return {p.x, p.y, p.z};
}

// A position that is not a number equals nothing, and is kept out of the keys.
bool IsComparable(const Toolbox::CPoint<float>& p)
{
    return p.x == p.x && p.y == p.y && p.z == p.z;
}

// The place of the held single points from which the set restates them: the offset o at which most
// present points of the set lie exactly on single point o + i's landmark, when they are more than half of
// the set's present points that fall on held single points from o. -1 when there is none (a set of other
// landmarks, or of missing points only). Cost: one pass over the single points and one over the set.
int FindHeldPlace(const CSimplePointSet& points, const CLandmarkData& data)
{
    const int singles = data.GetNumberOfSinglePoints();
    std::map<PositionKey, std::vector<int>> slots;
    for (int s = 0; s < singles; ++s)
    {
        const CLandmarkPoint& held = data.GetPoint(data.GetSinglePoint(s).GetPointIndex());
        if (!held.missing && IsComparable(held.position))
            slots[KeyOf(held.position)].push_back(s);
    }
    std::map<int, int> votes;
    std::vector<int> present; // the indices of the set's present points, rising
    for (int i = 0; i < points.GetCount(); ++i)
    {
        if (points.IsMissing(i))
            continue;
        present.push_back(i);
        if (!IsComparable(*points.GetPoint(i)))
            continue;
        const auto found = slots.find(KeyOf(*points.GetPoint(i)));
        if (found == slots.end())
            continue;
        for (const int s : found->second)
            if (s >= i)
                ++votes[s - i];
    }
    int best = -1;
    int bestVotes = 0;
    for (const auto& [offset, count] : votes)
        if (count > bestVotes)
        {
            best = offset;
            bestVotes = count;
        }
    if (best < 0)
        return -1;
    // The present points that fall on held single points from best: those with best + i < singles.
    const auto beyond = std::lower_bound(present.begin(), present.end(), singles - best);
    const auto overlapping = static_cast<int>(beyond - present.begin());
    return 2 * bestVotes > overlapping ? best : -1;
}

} // namespace

void AddPointSetToLandmarkData(const CSimplePointSet& points, CLandmarkData& data, bool asWritten,
                               std::vector<int>* added)
{
    Toolbox::CPoint<float> centroid;
    points.GetCentroid(centroid);
    const int existing = data.GetNumberOfPoints();
    const int singlesBefore = data.GetNumberOfSinglePoints();
    const int place = asWritten ? FindHeldPlace(points, data) : -1;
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
        const int slot = place >= 0 && place + i < singlesBefore ? place + i : -1;
        const int slotPoint = slot >= 0 ? data.GetSinglePoint(slot).GetPointIndex() : -1;
        if (slot >= 0 && (point.missing || (!data.GetPoint(slotPoint).missing &&
                                            KeyOf(data.GetPoint(slotPoint).position) == KeyOf(position))))
        {
            // The set restates the held landmark of its place; a missing point has no value to add and
            // leaves the held landmark (missing or not) as it is.
            index = slotPoint;
        }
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
