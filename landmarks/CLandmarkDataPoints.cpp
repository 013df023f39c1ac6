/*
 * Edits the point list that the primitives share and refer to by index. The Clear methods unset a
 * primitive but keep its slot, and gather the points that no primitive uses any longer as orphans.
 * ErasePoints then takes those out and renumbers the remaining references, so clearing must come
 * before erasing. Merging and splitting redirect references first and leave the unwanted points to
 * DeletePoints. Edits also raise m_revision, m_modified or m_structureChanged, on which cached
 * results depend.
 */
#include "landmarks/CLandmarkData.h"

#include <algorithm>
#include <cstdio>

namespace
{
bool IsSlot(int index, std::size_t count)
{
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

std::vector<int> SortedPointIndices(const CLandmarkElement& primitive)
{
    std::vector<int> indices;
    primitive.CollectPointIndices(indices);
    std::sort(indices.begin(), indices.end());
    return indices;
}

// Clearing unsets a primitive without shrinking the list, so the indices stay good while the loop
// runs.
template <typename T> void ClearUsers(std::vector<T>& list, int point, auto clear)
{
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].IsComplete() && list[i].UsesPoint(point))
            clear(static_cast<int>(i));
    }
}

std::string FloatingRefusal(int point)
{
    char text[128];
    std::snprintf(text, sizeof text, "You cannot split landmark #%d because it is still floating.  Set it first.",
                  point);
    return text;
}
} // namespace

// Returns the index of a present point within tolerance, or appends a copy. A negative tolerance
// matches nothing, as a distance is at least 0, and so forces a new point; SplitPoints relies on
// this.
int CLandmarkData::FindOrAddPoint(const CLandmarkPoint& point, float tolerance)
{
    m_structureChanged = true;
    const int found = FindPoint(point.position, tolerance);
    if (found >= 0)
        return found;
    ++m_revision;
    m_modified = true;
    m_points.push_back(point);
    return GetNumberOfPoints() - 1;
}

// Call this after the primitive has been unset, or the look-up would still find it as a user. The
// look-up covers primitives, not the base plane, so a point held by the base plane alone counts as
// an orphan. A repeated index may be appended twice; ErasePoints copes with that.
void CLandmarkData::AppendOrphans(std::vector<int> former, std::vector<int>& orphans) const
{
    for (auto it = former.rbegin(); it != former.rend(); ++it)
    {
        if (IsValidPoint(*it) && !GetPrimitiveUsingPoint(*it))
            orphans.push_back(*it);
    }
}

void CLandmarkData::ClearPoint(int point, std::vector<int>& orphans)
{
    if (!IsValidPoint(point))
        return;
    // The caller's list may already hold entries, so the size is noted to tell whether this call
    // adds some.
    const std::size_t before = orphans.size();
    ++m_revision;
    m_modified = true;
    ClearUsers(m_singlePoints, point, [&](int i) { ClearSinglePoint(i, orphans); });
    ClearUsers(m_curves, point, [&](int i) { ClearCurve(i, orphans); });
    ClearUsers(m_patches, point, [&](int i) { ClearPatch(i, orphans); });
    ClearUsers(m_flexiblePatches, point, [&](int i) { ClearFlexiblePatch(i, orphans); });
    ClearUsers(m_dimensions, point, [&](int i) { ClearDimension(i, orphans); });
    auto onPoint = [point](const CLandmarkAtlasLink::CAtlasPair& p) { return p.ownPoint == point; };
    for (auto* pairs : {&m_atlas.GetPlacedPairs(), &m_atlas.GetFloatingPairs()})
        pairs->erase(std::remove_if(pairs->begin(), pairs->end(), onPoint), pairs->end());
    // Nothing was orphaned, for example because no primitive used the point, so the point itself
    // is handed over for erasing.
    if (orphans.size() == before)
        orphans.push_back(point);
}

// Empties the slot, drops its pairs and reports the points left without a user. The slot stays in
// the list, so the indices of other single points, in the pairs too, remain valid. The other Clear
// methods for primitives follow the same steps.
void CLandmarkData::ClearSinglePoint(int index, std::vector<int>& orphans)
{
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    if (!IsSlot(index, m_singlePoints.size()))
        return;
    CSingleLandmarkPoint& single = m_singlePoints[static_cast<std::size_t>(index)];
    // Has to be read before the index is unset, since afterwards the primitive no longer knows its
    // point.
    const std::vector<int> former = SortedPointIndices(single);
    single.SetPointIndex(-1);
    RemoveSinglePointPairs(index);
    AppendOrphans(former, orphans);
}

void CLandmarkData::ClearCurve(int index, std::vector<int>& orphans)
{
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    if (!IsSlot(index, m_curves.size()))
        return;
    CCurve& curve = m_curves[static_cast<std::size_t>(index)];
    const std::vector<int> former = SortedPointIndices(curve);
    curve.SetPointIndices(-1, -1, -1);
    RemoveCurvePairs(index);
    AppendOrphans(former, orphans);
}

void CLandmarkData::ClearPatch(int index, std::vector<int>& orphans)
{
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    if (!IsSlot(index, m_patches.size()))
        return;
    CPatch& patch = m_patches[static_cast<std::size_t>(index)];
    const std::vector<int> former = SortedPointIndices(patch);
    CPatch::CIndexGrid empty;
    empty.fill(-1);
    patch.SetPointIndices(empty);
    RemovePatchPairs(index);
    AppendOrphans(former, orphans);
}

void CLandmarkData::ClearFlexiblePatch(int index, std::vector<int>& orphans)
{
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    if (!IsSlot(index, m_flexiblePatches.size()))
        return;
    CFlexiblePatch& patch = m_flexiblePatches[static_cast<std::size_t>(index)];
    const std::vector<int> former = SortedPointIndices(patch);
    patch.ClearPointIndices();
    RemoveFlexiblePatchPairs(index);
    AppendOrphans(former, orphans);
}

// Dimensions have no pairs in the correspondences, so that step is absent here.
void CLandmarkData::ClearDimension(int index, std::vector<int>& orphans)
{
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    if (!IsSlot(index, m_dimensions.size()))
        return;
    CDimension& dimension = m_dimensions[static_cast<std::size_t>(index)];
    const std::vector<int> former = SortedPointIndices(dimension);
    dimension.SetPoints(-1, -1);
    AppendOrphans(former, orphans);
}

// May erase more than the one point. If a curve on 2, 5 and 7 is their sole user, deleting 5
// clears the curve and erases all three, so former point 8 becomes 5.
void CLandmarkData::DeletePoint(int point)
{
    std::vector<int> orphans;
    ClearPoint(point, orphans);
    ErasePoints(orphans);
}

void CLandmarkData::DeleteSinglePoint(int index)
{
    std::vector<int> orphans;
    ClearSinglePoint(index, orphans);
    ErasePoints(orphans);
}

void CLandmarkData::DeleteCurve(int index)
{
    std::vector<int> orphans;
    ClearCurve(index, orphans);
    ErasePoints(orphans);
}

void CLandmarkData::DeletePatch(int index)
{
    std::vector<int> orphans;
    ClearPatch(index, orphans);
    ErasePoints(orphans);
}

void CLandmarkData::DeleteFlexiblePatch(int index)
{
    std::vector<int> orphans;
    ClearFlexiblePatch(index, orphans);
    ErasePoints(orphans);
}

void CLandmarkData::DeleteDimension(int index)
{
    std::vector<int> orphans;
    ClearDimension(index, orphans);
    ErasePoints(orphans);
}

// Works from the highest index down and leaves the caller's list empty. Each round can erase
// further points, so the indices still waiting are corrected before the next one.
void CLandmarkData::DeletePoints(std::vector<int>& points)
{
    std::sort(points.begin(), points.end());
    while (!points.empty())
    {
        const int point = points.back();
        std::vector<int> orphans;
        ClearPoint(point, orphans);
        points.pop_back();
        // Points still waiting in the list are held back for their own turn; erased now, their
        // entries would name other points. The point of this round was popped first, so it is not
        // held back.
        std::erase_if(orphans, [&points](int o) { return std::binary_search(points.begin(), points.end(), o); });
        ErasePoints(orphans);
        // ErasePoints has left orphans sorted, as unique and lower_bound need. Each waiting index
        // drops by the number of erased points below it: with 1 and 9 erased, 4 becomes 3.
        orphans.erase(std::unique(orphans.begin(), orphans.end()), orphans.end());
        for (int& remaining : points)
            remaining -= static_cast<int>(std::lower_bound(orphans.begin(), orphans.end(), remaining) - orphans.begin());
    }
}

// Deletes the selected primitives first, then takes the selection off the points of those that
// remain. Without that middle step, a selected point shared with an unselected primitive would be
// deleted below and take the primitive with it.
void CLandmarkData::DeleteSelected()
{
    auto deleteSelected = [](auto& list, auto remove) {
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            if (list[i].IsComplete() && list[i].IsSelected())
                remove(static_cast<int>(i));
        }
    };
    deleteSelected(m_singlePoints, [this](int i) { DeleteSinglePoint(i); });
    deleteSelected(m_curves, [this](int i) { DeleteCurve(i); });
    deleteSelected(m_patches, [this](int i) { DeletePatch(i); });
    deleteSelected(m_flexiblePatches, [this](int i) { DeleteFlexiblePatch(i); });
    auto unselect = [this](const CLandmarkElement& e) {
        if (!e.IsComplete())
            return;
        std::vector<int> indices;
        e.CollectPointIndices(indices);
        for (int p : indices)
            m_points[static_cast<std::size_t>(p)].selected = false;
    };
    for (const auto& e : m_singlePoints)
        unselect(e);
    for (const auto& e : m_curves)
        unselect(e);
    for (const auto& e : m_patches)
        unselect(e);
    for (const auto& e : m_flexiblePatches)
        unselect(e);
    // Each DeletePoint erases at least one point, so the scan ends.
    for (int i = 0; i < GetNumberOfPoints();)
    {
        if (m_points[static_cast<std::size_t>(i)].selected)
            DeletePoint(i);
        else
            ++i;
    }
}

void CLandmarkData::ErasePoint(int point)
{
    m_points.erase(m_points.begin() + point);
    // Callers empty the primitives on the point first; any reference left (an incomplete primitive, the
    // base plane) is unset rather than left naming the next point.
    ForEachPrimitive([point](CLandmarkElement& e) {
        // The reference is unset while point still names the erased entry. OnPointErased follows
        // because the later points have moved down by one, so former point 5 is now 4 after
        // erasing 3.
        e.ReplacePointIndex(point, -1);
        e.OnPointErased(point);
    });
    m_basePlane.ReplacePointIndex(point, -1);
    m_basePlane.OnPointErased(point);
    m_atlas.OnPointErased(point);
}

void CLandmarkData::ErasePoints(std::vector<int>& points)
{
    m_structureChanged = true;
    std::sort(points.begin(), points.end());
    // Goes from the highest index down, so an erasure does not shift the points still to be
    // erased. For 2, 5, 5 the second 5 is skipped; it would otherwise hit the former point 6.
    for (auto it = points.rbegin(); it != points.rend(); ++it)
    {
        if (it != points.rbegin() && *it == *(it - 1))
            continue;
        if (IsValidPoint(*it))
            ErasePoint(*it);
    }
}

// Avoids naming one point for two corners. With corners 1, 4, 6, 9, redirecting 4 to 8 gives 1, 8,
// 6, 9, but redirecting 4 to 6 gives 1, -1, 6, 9.
void CLandmarkData::RedirectBasePlane(int oldPoint, int newPoint)
{
    for (int k = 0; k < 4; ++k)
    {
        if (m_basePlane.GetPointIndex(k) != oldPoint)
            continue;
        m_basePlane.SetPointIndex(k, m_basePlane.UsesPoint(newPoint) ? -1 : newPoint);
    }
}

// The first point in the list survives, so the caller's order matters. References move to it
// before the others are deleted; otherwise their primitives would be cleared.
void CLandmarkData::MergePoints(std::vector<int> points)
{
    if (points.size() < 2 || !IsValidPoint(points.front()))
        return;
    m_structureChanged = true;
    const int survivor = points.front();
    std::vector<int> others(points.begin() + 1, points.end());
    // A repeat of the survivor must go, or DeletePoints would delete it too.
    std::erase_if(others, [&](int p) { return p == survivor || !IsValidPoint(p); });
    for (int other : others)
    {
        ForEachPrimitive([&](CLandmarkElement& e) { e.ReplacePointIndex(other, survivor); });
        RedirectBasePlane(other, survivor);
        for (auto* pairs : {&m_atlas.GetFloatingPairs(), &m_atlas.GetPlacedPairs()})
        {
            for (CLandmarkAtlasLink::CAtlasPair& pair : *pairs)
            {
                if (pair.ownPoint == other)
                    pair.ownPoint = survivor;
            }
        }
    }
    // Must come before the deletion, which can shift the survivor's index.
    MarkPrimitivesUsingPoint(survivor);
    DeletePoints(others);
}

// Gives each primitive on a point its own copy, then deletes the original. Copies go to the end,
// so indices hold until then. In a set of ten, splitting point 4 shared by two curves adds 10 and
// 11, which become 9 and 10.
void CLandmarkData::SplitPoints(std::vector<int> points, std::vector<std::string>& refusals)
{
    std::sort(points.begin(), points.end());
    std::vector<int> split;
    for (int c : points)
    {
        if (IsPointFloating(c))
        {
            refusals.push_back(FloatingRefusal(c));
            continue;
        }
        split.push_back(c);
        if (!IsValidPoint(c))
            continue;
        auto giveCopy = [&](CLandmarkElement& e) {
            if (!e.UsesPoint(c))
                return;
            // Copied by value because adding a point can reallocate m_points and leave a reference
            // dangling.
            const CLandmarkPoint copy = m_points[static_cast<std::size_t>(c)];
            e.ReplacePointIndex(c, FindOrAddPoint(copy, -1.0f));
        };
        ForEachPrimitive(giveCopy);
        giveCopy(m_basePlane);
    }
    DeletePoints(split);
}

void CLandmarkData::MarkPrimitivesUsingPoint(int point)
{
    ForEachPrimitive([&](CLandmarkElement& e) {
        if (!e.UsesPoint(point))
            return;
        m_modified = true;
        m_structureChanged = true;
        e.MarkChanged();
    });
}

void CLandmarkData::SetPointRecord(int point, const CLandmarkPoint& record)
{
    if (!IsValidPoint(point))
        return;
    ++m_revision;
    m_modified = true;
    CLandmarkPoint& target = m_points[static_cast<std::size_t>(point)];
    // Read before the record is overwritten. Only a lost selection needs SyncSelection, which can
    // take a selection off a primitive but does not add one.
    const bool wasSelected = target.selected;
    target = record;
    if (wasSelected && !record.selected)
        SyncSelection();
    MarkPrimitivesUsingPoint(point);
}

void CLandmarkData::SyncSelection()
{
    auto sync = [this](CLandmarkElement& e) {
        if (!e.IsComplete() || !e.IsSelected())
            return;
        std::vector<int> indices;
        e.CollectPointIndices(indices);
        // A selected primitive stays selected as long as at least one of its points is.
        e.SetSelected(std::any_of(indices.begin(), indices.end(),
                                  [this](int p) { return IsValidPoint(p) && m_points[p].selected; }));
    };
    for (auto& e : m_singlePoints)
        sync(e);
    for (auto& e : m_curves)
        sync(e);
    for (auto& e : m_patches)
        sync(e);
    for (auto& e : m_flexiblePatches)
        sync(e);
}
