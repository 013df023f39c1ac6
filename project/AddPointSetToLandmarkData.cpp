#include "project/AddPointSetToLandmarkData.h"

#include "project/SameWithinRounding.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CSimplePointSet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace
{

using Tolerance = Toolbox::CPoint<float>;

// A position that is not a number equals nothing.
bool IsComparable(const Toolbox::CPoint<float>& p)
{
    return p.x == p.x && p.y == p.y && p.z == p.z;
}

// The held position and p are the same position: exactly equal when rounded is cleared (points not read
// from text), else within the coarser of t (p's rounding, per coordinate) and held's own
// (SameWithinRounding), so that a value an earlier file of fewer digits gave is met by the same value
// written with more.
bool Near(const Toolbox::CPoint<float>& held, const Toolbox::CPoint<float>& p, const Tolerance& t,
          bool rounded)
{
    if (rounded)
        return SameWithinRounding(held, p, t);
    return held.x == p.x && held.y == p.y && held.z == p.z;
}

Tolerance ToleranceOf(const CPointTolerances& within, int i)
{
    return static_cast<std::size_t>(i) < within.size() ? within[static_cast<std::size_t>(i)] : Tolerance();
}

// The point of single point slot s, or -1 for a slot whose point was deleted (an empty slot).
int SlotPoint(const CLandmarkData& data, int s)
{
    return data.GetSinglePoint(s).GetPointIndex();
}

// The held single points that are present, sorted by x, so that those near a position are found without
// looking at every one.
class CHeldSingles
{
public:
    CHeldSingles(const CLandmarkData& data, bool rounded) : m_data(data), m_rounded(rounded)
    {
        for (int s = 0; s < data.GetNumberOfSinglePoints(); ++s)
        {
            const int point = SlotPoint(data, s);
            if (point < 0)
                continue;
            const CLandmarkPoint& held = data.GetPoint(point);
            if (!held.missing && IsComparable(held.position))
            {
                m_byX.emplace_back(held.position.x, s);
                if (rounded)
                    m_reach = std::max(m_reach, StoredRounding(held.position.x));
            }
        }
        std::sort(m_byX.begin(), m_byX.end());
    }
    // Calls visit(slot) for every held single point within t of p.
    template <typename Visit>
    void ForEachNear(const Toolbox::CPoint<float>& p, const Tolerance& t, Visit visit) const
    {
        const float reach = std::max(t.x, m_reach);
        auto it = std::lower_bound(m_byX.begin(), m_byX.end(), std::make_pair(p.x - reach, -1));
        for (; it != m_byX.end() && it->first <= p.x + reach; ++it)
            if (Near(m_data.GetPoint(SlotPoint(m_data, it->second)).position, p, t, m_rounded))
                visit(it->second);
    }

private:
    const CLandmarkData& m_data;
    const bool m_rounded;
    float m_reach = 0; // the widest own rounding of a held x (StoredRounding)
    std::vector<std::pair<float, int>> m_byX;
};

// The place of the held single points from which the set restates them: the offset o at which most
// present points of the set lie on single point o + i's landmark (within their tolerance), when they are
// more than half of the set's present points that fall on held single points from o. -1 when there is
// none (a set of other landmarks, or of missing points only).
int FindHeldPlace(const CSimplePointSet& points, const CLandmarkData& data, const CPointTolerances& within)
{
    const int singles = data.GetNumberOfSinglePoints();
    const CHeldSingles held(data, !within.empty());
    std::map<int, int> votes;
    std::vector<int> present; // the indices of the set's present points, rising
    for (int i = 0; i < points.GetCount(); ++i)
    {
        if (points.IsMissing(i))
            continue;
        present.push_back(i);
        if (!IsComparable(*points.GetPoint(i)))
            continue;
        held.ForEachNear(*points.GetPoint(i), ToleranceOf(within, i),
                         [&](int s)
                         {
                             if (s >= i)
                                 ++votes[s - i];
                         });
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

// The lowest point below end that is present and the same as p (Near); -1 when none is.
int FindHeldPoint(const CLandmarkData& data, const Toolbox::CPoint<float>& p, const Tolerance& t,
                  bool rounded, int end)
{
    for (int k = 0; k < end; ++k)
        if (!data.GetPoint(k).missing && Near(data.GetPoint(k).position, p, t, rounded))
            return k;
    return -1;
}

// Whether no primitive but single point slot uses point, so that giving the point a value changes that
// landmark alone.
bool OnlySlotUses(const CLandmarkData& data, int point, int slot)
{
    for (int s = 0; s < data.GetNumberOfSinglePoints(); ++s)
        if (s != slot && SlotPoint(data, s) == point)
            return false;
    for (int k = 0; k < data.GetNumberOfCurves(); ++k)
        if (data.GetCurve(k).UsesPoint(point))
            return false;
    for (int k = 0; k < data.GetNumberOfPatches(); ++k)
        if (data.GetPatch(k).UsesPoint(point))
            return false;
    for (int k = 0; k < data.GetNumberOfFlexiblePatches(); ++k)
        if (data.GetFlexiblePatch(k).UsesPoint(point))
            return false;
    for (int k = 0; k < data.GetNumberOfDimensions(); ++k)
        if (data.GetDimension(k).UsesPoint(point))
            return false;
    return true;
}

// The landmark point point i of the set becomes.
CLandmarkPoint MakeLandmark(const CSimplePointSet& points, int i, const Toolbox::CPoint<float>& centroid)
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
    return point;
}

} // namespace

void AddPointSetToLandmarkData(const CSimplePointSet& points, CLandmarkData& data, bool asWritten,
                               CAddedLandmarks* added, const CPointTolerances& within)
{
    Toolbox::CPoint<float> centroid;
    points.GetCentroid(centroid);
    const int existing = data.GetNumberOfPoints();
    const int singlesBefore = data.GetNumberOfSinglePoints();
    const int place = asWritten ? FindHeldPlace(points, data, within) : -1;
    // First the points that take the landmark of their place, then those appended (taken as written, after
    // the last slot, so that a deleted landmark's slot is not given to another landmark).
    std::vector<int> appended;
    for (int i = 0; i < points.GetCount(); ++i)
    {
        const CLandmarkPoint point = MakeLandmark(points, i, centroid);
        const int slot = place >= 0 && place + i < singlesBefore ? place + i : -1;
        const int slotPoint = slot >= 0 ? SlotPoint(data, slot) : -1;
        if (slot >= 0 && slotPoint < 0)
        {
            // The landmark of this place was deleted: the set's point takes the place again.
            const int index = data.FindOrAddPoint(point, -1.0f);
            const int placed = data.AddSinglePoint(index);
            if (placed != slot)
                data.SwapSinglePoints(placed, slot);
            if (added != nullptr)
            {
                added->points.push_back(i);
                added->refilled.push_back(i);
            }
        }
        else if (slot >= 0 && !point.missing && data.GetPoint(slotPoint).missing &&
                 OnlySlotUses(data, slotPoint, slot))
        {
            // The set gives a value to the landmark the place held as missing: the landmark keeps its
            // place, name and pairs and takes the value.
            data.SetPointRecord(slotPoint, point);
            data.AddSinglePoint(slotPoint);
            if (added != nullptr)
                added->filled.push_back(i);
        }
        else if (slot >= 0 && (point.missing || (!data.GetPoint(slotPoint).missing &&
                                                 Near(data.GetPoint(slotPoint).position, point.position,
                                                      ToleranceOf(within, i), !within.empty()))))
        {
            // The set restates the held landmark of its place; a missing point has no value to add and
            // leaves the held landmark (missing or not) as it is.
            data.AddSinglePoint(slotPoint);
        }
        else
            appended.push_back(i);
    }
    // The slots still empty hold placeholders while the others are appended, and are emptied again after.
    std::vector<int> held;
    if (asWritten && !appended.empty())
        for (int s = 0; s < data.GetNumberOfSinglePoints(); ++s)
            if (SlotPoint(data, s) < 0)
            {
                CLandmarkPoint placeholder;
                placeholder.missing = true;
                held.push_back(data.AddSinglePoint(data.FindOrAddPoint(placeholder, -1.0f)));
            }
    for (const int i : appended)
    {
        const CLandmarkPoint point = MakeLandmark(points, i, centroid);
        const int before = data.GetNumberOfPoints();
        int index = -1;
        if (asWritten)
        {
            // A present point held before is reused (the lowest index), never a missing landmark nor one of
            // this set; tolerance -1 always appends.
            const int found = point.missing ? -1
                                            : FindHeldPoint(data, point.position, ToleranceOf(within, i),
                                                            !within.empty(), existing);
            index = found >= 0 ? found : data.FindOrAddPoint(point, -1.0f);
        }
        else
            index = data.FindOrAddPoint(point, 0.0f);
        if (added != nullptr && index >= before)
            added->points.push_back(i);
        data.AddSinglePoint(index);
    }
    for (auto slot = held.rbegin(); slot != held.rend(); ++slot)
        data.DeleteSinglePoint(*slot);
    if (added != nullptr)
        std::sort(added->points.begin(), added->points.end());
}
