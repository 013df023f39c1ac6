#pragma once

#include "landmarks/CLandmarkPaneInterface.h"

#include <wx/event.h>

class CMeshDataRegistrationWindow;

// Sent to a mesh pane's parent when a dialog re-ordered, swapped, flipped or rotated its primitives: the
// project view pairs panes A and B again.
wxDECLARE_EVENT(EVT_PANE_PRIMITIVES_CHANGED, wxCommandEvent);

// The primitive dialogs' view of a mesh pane (pane A or B, or a dialog's preview pane): its specimen's
// landmark set, its highlight record, pairing and deletion through the pane, and the pane's messages to
// its parent. Borrows the pane, which must outlive it.
class CMeshPaneLandmarks : public CLandmarkPaneInterface
{
public:
    explicit CMeshPaneLandmarks(CMeshDataRegistrationWindow& pane) : m_pane(pane) {}

    CLandmarkData* GetPaneLandmarks() override;
    bool HasPaneSource() const override;
    std::string GetPaneModelName() const override;
    float GetPaneScale() const override;

    void ClearHighlight() override;
    void HighlightSinglePoint(int index) override;
    void HighlightCurve(int index, bool reversed) override;
    void HighlightPatch(int index, bool flipped, int rotation) override;
    void HighlightFlexiblePatch(int index) override;
    void SetHighlightedDimensions(const std::vector<int>& dimensions) override;
    void SetHighlightedPointLists(const std::vector<int>& singlePoints, const std::vector<int>& curves,
                                  const std::vector<int>& patches) override;
    void SetBasePlaneHighlight(bool highlighted) override;
    int GetHighlightedSinglePoint() const override;
    int GetHighlightedCurve(bool& reversed) const override;
    int GetHighlightedPatch(bool& flipped, int& rotation) const override;
    int GetHighlightedFlexiblePatch() const override;

    void PairPrimitives(int kind, int own, int other, bool flag, int rotation) override;
    void UnpairPrimitives(int kind, int own, int other) override;
    void DeletePrimitive(int kind, int index) override;

    void NotifyLandmarksChanged() override;
    void NotifyPrimitivesChanged() override;
    void RepaintPane() override;

private:
    CMeshDataRegistrationWindow& m_pane;
};
