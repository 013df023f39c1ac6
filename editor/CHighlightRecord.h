#pragma once

#include <set>
#include <vector>

// What a mesh pane shows emphasised: the landmark points the user selected (in click order), the one
// highlighted primitive of each kind the dialogs ask for, lists of highlighted primitives (a group's
// members, the dimensions of the midline surface) and the point that follows the mouse. Every Highlight
// and Set operation replaces the whole record, so one kind of highlight shows at a time.
struct CHighlightRecord
{
    std::vector<int> selectedPoints;
    int highlightedSinglePoint = -1;
    int highlightedCurve = -1;
    int highlightedPatch = -1;
    int highlightedFlexiblePatch = -1;
    // Quarter turns (0 to 3) of the highlighted patch; -1 after clearing.
    int highlightedPatchRotation = -1;
    int grabbedPoint = -1;
    bool highlightedCurveReversed = false;
    bool highlightedPatchFlipped = false;
    std::vector<int> highlightedDimensions;
    std::vector<int> highlightedSinglePointList;
    std::vector<int> highlightedCurveList;
    std::vector<int> highlightedPatchList;
    // Vertices of the full-resolution and low-resolution mesh drawn highlighted.
    std::set<int> selectedVertices;
    std::set<int> selectedLowResVertices;

    // Empties the lists and sets, sets every index to -1 and both flags to false.
    void Clear();

    // Each clears the record first, then sets its own fields. Answers index.
    int HighlightSinglePoint(int index);
    int HighlightCurve(int index, bool reversed);
    int HighlightFlexiblePatch(int index);
    int HighlightPatch(int index, bool flipped, int rotation);
    // Clears the record, then copies the lists.
    void SetHighlightedDimensions(const std::vector<int>& dimensions);
    void SetHighlightedPointLists(const std::vector<int>& singlePoints, const std::vector<int>& curves,
                                  const std::vector<int>& patches);

    bool IsSelected(int point) const;
    // The single point, curve or patch index is the highlighted one or in its highlighted list.
    bool IsSinglePointHighlighted(int index) const;
    bool IsCurveHighlighted(int index) const;
    bool IsPatchHighlighted(int index) const;
    bool IsDimensionHighlighted(int index) const;
};
