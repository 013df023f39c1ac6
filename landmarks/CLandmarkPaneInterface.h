#pragma once

#include <string>
#include <vector>

class CLandmarkData;

// What the primitive dialogs need of a mesh pane (pane A or B, or a dialog's preview pane): its
// specimen's landmark set, the pane's highlight record, the pairing and deletion of primitives through
// the pane, and the messages the pane sends its parent. The mesh pane implements it; tests fake it.
// Kinds are the CPrimitiveLabel codes. Highlight calls do not repaint; callers call RepaintPane.
class CLandmarkPaneInterface
{
public:
    virtual ~CLandmarkPaneInterface() = default;

    // The landmark set of the pane's specimen; null when the pane holds none.
    virtual CLandmarkData* GetPaneLandmarks() = 0;
    // Whether the pane holds a specimen that lives in the project (its mesh data has a storage source).
    virtual bool HasPaneSource() const = 0;
    // The specimen's model name (its storage source's name); empty without one.
    virtual std::string GetPaneModelName() const = 0;
    // The specimen's size measure (GetMeshDataScale); 1 without a specimen.
    virtual float GetPaneScale() const = 0;

    // ---- Highlight record: each operation replaces the whole record; -1 highlights nothing ----
    virtual void ClearHighlight() = 0;
    virtual void HighlightSinglePoint(int index) = 0;
    virtual void HighlightCurve(int index, bool reversed) = 0;
    virtual void HighlightPatch(int index, bool flipped, int rotation) = 0;
    virtual void HighlightFlexiblePatch(int index) = 0;
    virtual void SetHighlightedDimensions(const std::vector<int>& dimensions) = 0;
    virtual void SetHighlightedPointLists(const std::vector<int>& singlePoints,
                                          const std::vector<int>& curves,
                                          const std::vector<int>& patches) = 0;
    // The base plane drawn filled while set.
    virtual void SetBasePlaneHighlight(bool highlighted) = 0;
    virtual int GetHighlightedSinglePoint() const = 0;
    // Out: reversed. Returns the highlighted curve, -1 for none.
    virtual int GetHighlightedCurve(bool& reversed) const = 0;
    // Out: flipped, rotation. Returns the highlighted patch, -1 for none.
    virtual int GetHighlightedPatch(bool& flipped, int& rotation) const = 0;
    virtual int GetHighlightedFlexiblePatch() const = 0;

    // ---- Pairing in the landmark set's active correspondence (nothing without one) ----
    // Sets the pair (own, other) of kind; flag is the curve's reversal or the patch's flip, rotation the
    // patch's quarter turns.
    virtual void PairPrimitives(int kind, int own, int other, bool flag, int rotation) = 0;
    // Removes the pair (own, other) of kind when it exists.
    virtual void UnpairPrimitives(int kind, int own, int other) = 0;
    // Deletes the primitive with the points only it used; the pane then tells its parent that the
    // landmarks changed (which refreshes the dialogs) and repaints.
    virtual void DeletePrimitive(int kind, int index) = 0;

    // ---- Messages to the pane's parent, the project view; both are handled before the call returns ----
    virtual void NotifyLandmarksChanged() = 0;
    // The order or orientation of primitives changed: the view pairs panes A and B again.
    virtual void NotifyPrimitivesChanged() = 0;
    virtual void RepaintPane() = 0;
};
