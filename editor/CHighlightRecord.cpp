/*
 * Keeps the indices of what is emphasised and answers whether a given index is among them. Each
 * setter empties the whole record before it writes its own fields, so a new highlight also drops
 * the selected points, the grabbed point and the vertex sets. The queries combine the one
 * highlighted index of a kind with the list of that kind.
 */
#include "editor/CHighlightRecord.h"

#include <algorithm>

namespace
{
bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
} // namespace

// Assigning a fresh record restores the initial values declared with the fields, so a field added
// later is reset without a change here.
void CHighlightRecord::Clear()
{
    *this = CHighlightRecord();
}

int CHighlightRecord::HighlightSinglePoint(int index)
{
    Clear();
    highlightedSinglePoint = index;
    return index;
}

int CHighlightRecord::HighlightCurve(int index, bool reversed)
{
    Clear();
    highlightedCurve = index;
    highlightedCurveReversed = reversed;
    return index;
}

int CHighlightRecord::HighlightFlexiblePatch(int index)
{
    Clear();
    highlightedFlexiblePatch = index;
    return index;
}

int CHighlightRecord::HighlightPatch(int index, bool flipped, int rotation)
{
    Clear();
    highlightedPatch = index;
    highlightedPatchFlipped = flipped;
    highlightedPatchRotation = rotation;
    return index;
}

void CHighlightRecord::SetHighlightedDimensions(const std::vector<int>& dimensions)
{
    // Copy first: the argument may be this record's own list.
    std::vector<int> copy = dimensions;
    Clear();
    highlightedDimensions = std::move(copy);
}

void CHighlightRecord::SetHighlightedPointLists(const std::vector<int>& singlePoints,
                                                const std::vector<int>& curves,
                                                const std::vector<int>& patches)
{
    // The arguments may be lists of this record, which Clear would empty, so all three are copied
    // before it runs.
    std::vector<int> points = singlePoints;
    std::vector<int> curveList = curves;
    std::vector<int> patchList = patches;
    Clear();
    highlightedSinglePointList = std::move(points);
    highlightedCurveList = std::move(curveList);
    highlightedPatchList = std::move(patchList);
}

bool CHighlightRecord::IsSelected(int point) const
{
    return Contains(selectedPoints, point);
}

bool CHighlightRecord::IsSinglePointHighlighted(int index) const
{
    // Expects an index of 0 or more: the field holds -1 while no single point is highlighted, so
    // -1 would match it.
    return index == highlightedSinglePoint || Contains(highlightedSinglePointList, index);
}

bool CHighlightRecord::IsCurveHighlighted(int index) const
{
    return index == highlightedCurve || Contains(highlightedCurveList, index);
}

bool CHighlightRecord::IsPatchHighlighted(int index) const
{
    return index == highlightedPatch || Contains(highlightedPatchList, index);
}

bool CHighlightRecord::IsDimensionHighlighted(int index) const
{
    return Contains(highlightedDimensions, index);
}
