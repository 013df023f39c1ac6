/*
 * Lets dialog code run against a pane whose whole state a test can set and read directly.
 * Highlight calls write to public fields and the getters read them back, while pairing and
 * deleting act on the landmark set the test supplies. Notifications and repaints end in counters,
 * and a landmark change can also call back into the test.
 */
#pragma once

// A mesh pane stand-in for the primitive dialogs' tests: it holds a landmark set, keeps the highlight
// record as plain fields, pairs and deletes on the set as the mesh pane does, and counts the messages
// it would send to the project view.

#include "landmarks/CLandmarkData.h"
#include "landmarks/CLandmarkPaneInterface.h"
#include "landmarks/CPrimitiveLabel.h"

#include <functional>
#include <string>
#include <vector>

namespace LandmarkTest
{

class FakeLandmarkPane : public CLandmarkPaneInterface
{
public:
    // Not owned: the test keeps the set alive while the pane uses it. Null is allowed, and then
    // pairing, unpairing and deleting do nothing.
    CLandmarkData* landmarks = nullptr;
    bool hasSource = true;
    std::string modelName;
    float scale = 1.0f;

    // -1 stands for no highlight; rotation is also -1 while no patch is highlighted.
    int singlePoint = -1, curve = -1, patch = -1, flexiblePatch = -1, rotation = -1;
    bool curveReversed = false, patchFlipped = false, basePlane = false;
    std::vector<int> dimensions, singleList, curveList, patchList;

    // Nothing in the class resets these counters, so a test compares against an earlier value or
    // sets them to zero itself.
    int landmarksChanged = 0, primitivesChanged = 0, repaints = 0;
    // Runs on NotifyLandmarksChanged, as the project view's refresh of the dialogs does.
    std::function<void()> onLandmarksChanged;

    CLandmarkData* GetPaneLandmarks() override { return landmarks; }
    bool HasPaneSource() const override { return hasSource && landmarks != nullptr; }
    std::string GetPaneModelName() const override { return modelName; }
    float GetPaneScale() const override { return scale; }

    // The highlight setters for primitives, dimensions and lists call this first, so setting one
    // kind drops the others. basePlane is left alone because it is switched independently through
    // SetBasePlaneHighlight.
    void ClearHighlight() override
    {
        singlePoint = curve = patch = flexiblePatch = rotation = -1;
        curveReversed = patchFlipped = false;
        dimensions.clear();
        singleList.clear();
        curveList.clear();
        patchList.clear();
    }
    void HighlightSinglePoint(int index) override
    {
        ClearHighlight();
        singlePoint = index;
    }
    void HighlightCurve(int index, bool reversed) override
    {
        ClearHighlight();
        curve = index;
        curveReversed = reversed;
    }
    void HighlightPatch(int index, bool flipped, int turns) override
    {
        ClearHighlight();
        patch = index;
        patchFlipped = flipped;
        rotation = turns;
    }
    void HighlightFlexiblePatch(int index) override
    {
        ClearHighlight();
        flexiblePatch = index;
    }
    // The argument must not be the pane's own dimensions vector, since ClearHighlight empties that
    // before the copy.
    void SetHighlightedDimensions(const std::vector<int>& list) override
    {
        ClearHighlight();
        dimensions = list;
    }
    void SetHighlightedPointLists(const std::vector<int>& s, const std::vector<int>& c,
                                  const std::vector<int>& p) override
    {
        ClearHighlight();
        singleList = s;
        curveList = c;
        patchList = p;
    }
    void SetBasePlaneHighlight(bool highlighted) override { basePlane = highlighted; }
    int GetHighlightedSinglePoint() const override { return singlePoint; }
    int GetHighlightedCurve(bool& reversed) const override
    {
        reversed = curveReversed;
        return curve;
    }
    // The outputs are written even when no patch is highlighted: the result is then -1, with
    // flipped false and turns -1.
    int GetHighlightedPatch(bool& flipped, int& turns) const override
    {
        flipped = patchFlipped;
        turns = rotation;
        return patch;
    }
    int GetHighlightedFlexiblePatch() const override { return flexiblePatch; }

    // Needs an active correspondence and otherwise does nothing. The flag matters only for curves
    // and patches, and turns only for patches. No notification is sent, unlike in DeletePrimitive.
    void PairPrimitives(int kind, int own, int other, bool flag, int turns) override
    {
        COneWayCurveCorrespondence* c = landmarks ? landmarks->GetActiveCorrespondence() : nullptr;
        if (c == nullptr)
            return;
        if (kind == CPrimitiveLabel::kSinglePoint)
            c->SetSinglePointPair(own, other);
        else if (kind == CPrimitiveLabel::kCurve)
            c->SetCurvePair(own, other, flag);
        else if (kind == CPrimitiveLabel::kPatch)
            c->SetPatchPair(own, other, flag, turns);
        else if (kind == CPrimitiveLabel::kFlexiblePatch)
            c->SetFlexiblePatchPair(own, other);
    }
    // The pair is looked up by both indices and removed by its position in the list. A negative
    // position means there is no such pair, and the call then changes nothing.
    void UnpairPrimitives(int kind, int own, int other) override
    {
        COneWayCurveCorrespondence* c = landmarks ? landmarks->GetActiveCorrespondence() : nullptr;
        if (c == nullptr)
            return;
        if (kind == CPrimitiveLabel::kSinglePoint && c->FindSinglePointPair(own, other) >= 0)
            c->RemoveSinglePointPair(c->FindSinglePointPair(own, other));
        else if (kind == CPrimitiveLabel::kCurve && c->FindCurvePair(own, other) >= 0)
            c->RemoveCurvePair(c->FindCurvePair(own, other));
        else if (kind == CPrimitiveLabel::kPatch && c->FindPatchPair(own, other) >= 0)
            c->RemovePatchPair(c->FindPatchPair(own, other));
        else if (kind == CPrimitiveLabel::kFlexiblePatch && c->FindFlexiblePatchPair(own, other) >= 0)
            c->RemoveFlexiblePatchPair(c->FindFlexiblePatchPair(own, other));
    }
    void DeletePrimitive(int kind, int index) override
    {
        if (landmarks == nullptr)
            return;
        if (kind == CPrimitiveLabel::kSinglePoint)
            landmarks->DeleteSinglePoint(index);
        else if (kind == CPrimitiveLabel::kCurve)
            landmarks->DeleteCurve(index);
        else if (kind == CPrimitiveLabel::kPatch)
            landmarks->DeletePatch(index);
        else if (kind == CPrimitiveLabel::kFlexiblePatch)
            landmarks->DeleteFlexiblePatch(index);
        // Sent after the deletion, so the callback sees the set without the primitive. It is also
        // sent for a kind that matched no branch.
        NotifyLandmarksChanged();
    }
    void NotifyLandmarksChanged() override
    {
        // Counted before the callback runs, so the callback already sees the new total. The
        // callback is optional, and calling an empty std::function would throw.
        ++landmarksChanged;
        if (onLandmarksChanged)
            onLandmarksChanged();
    }
    void NotifyPrimitivesChanged() override { ++primitivesChanged; }
    void RepaintPane() override { ++repaints; }
};

} // namespace LandmarkTest
