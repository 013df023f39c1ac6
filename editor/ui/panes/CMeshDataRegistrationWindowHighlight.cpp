// The mesh pane's highlight record, pairing, primitive deletion and point commands.
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

#include "landmarks/COneWayCurveCorrespondence.h"
#include "landmarks/CLandmarkData.h"
#include "landmarks/ClearActiveCorrespondences.h"
#include "landmarks/PairLandmarkSets.h"
#include "platform/Reporter.h"
#include "project/CMeshData.h"

// Connects the pane's highlight record and landmark data to the rest of the editor. Changes go to
// the objects that own the state, the highlight record, the landmark data or its active
// correspondence, and the pane then repaints or tells its parent through one of these events. The
// landmark data is reached through the mesh data and may be absent, so each command tests for it
// first. Commands on selected points pass the selection to the landmark data and only then clear
// it, since the selection names the points to work on.
wxDEFINE_EVENT(EVT_PANE_LANDMARKS_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_PANE_SET_EDIT_MODE, wxCommandEvent);
wxDEFINE_EVENT(EVT_PANE_TOGGLE_DISPLAY_FLAG, wxCommandEvent);
wxDEFINE_EVENT(EVT_PANE_SEARCH_PENDING, wxCommandEvent);
wxDEFINE_EVENT(EVT_PANE_READ_ONLY_EDIT, wxCommandEvent);
wxDEFINE_EVENT(EVT_PANE_STATUS_TEXT, wxCommandEvent);

namespace
{
// Sends one integer to the parent window under the given event type, with the pane as event object
// so that the parent can tell which pane sent it. A pane without a parent sends nothing.
void SendToParent(wxWindow& pane, wxEventType type, int value)
{
    wxWindow* parent = pane.GetParent();
    if (parent == nullptr)
        return;
    wxCommandEvent event(type, pane.GetId());
    event.SetEventObject(&pane);
    event.SetInt(value);
    // ProcessEvent runs the parent's handler before it returns, so the pane's state must already
    // be consistent when a notification is sent.
    parent->GetEventHandler()->ProcessEvent(event);
}
} // namespace

// The pointer refers to data inside the mesh data, so callers must not delete it or keep it beyond
// the mesh data's life. It is null when the pane has no mesh data.
CLandmarkData* CMeshDataRegistrationWindow::GetLandmarkData() const
{
    return m_meshData != nullptr ? &m_meshData->GetLandmarks() : nullptr;
}

void CMeshDataRegistrationWindow::NotifyLandmarksChanged()
{
    SendToParent(*this, EVT_PANE_LANDMARKS_CHANGED, 0);
}

void CMeshDataRegistrationWindow::NotifySearchPending()
{
    SendToParent(*this, EVT_PANE_SEARCH_PENDING, 0);
}

void CMeshDataRegistrationWindow::NotifyReadOnlyEdit()
{
    SendToParent(*this, EVT_PANE_READ_ONLY_EDIT, 0);
}

// Reports why a click was refused, or clears that message once a click succeeds. An empty reason
// is passed on only if a refusal is still showing: after "x", the first empty reason clears the
// text and a second one sends nothing, so successful clicks do not keep wiping other status text.
void CMeshDataRegistrationWindow::NotifyClickOutcome(const std::string& why)
{
    if (why.empty() && !m_clickRefusalShown)
        return;
    m_clickRefusalShown = !why.empty();
    NotifyStatusText(why);
}

void CMeshDataRegistrationWindow::NotifyStatusText(const std::string& text)
{
    // The text needs the event's string rather than its integer, so the event is built here
    // instead of in SendToParent. A parent already being destroyed is skipped too, as its handlers
    // may rely on parts that are gone.
    wxWindow* parent = GetParent();
    if (parent == nullptr || parent->IsBeingDeleted())
        return;
    wxCommandEvent event(EVT_PANE_STATUS_TEXT, GetId());
    event.SetEventObject(this);
    event.SetString(wxString::FromUTF8(text));
    parent->GetEventHandler()->ProcessEvent(event);
}

void CMeshDataRegistrationWindow::RequestEditMode(int mode)
{
    SendToParent(*this, EVT_PANE_SET_EDIT_MODE, mode);
}

void CMeshDataRegistrationWindow::RequestToggleDisplayFlag(std::uint32_t bit)
{
    // The flag bit travels in the event's signed integer, and the parent is asked to flip it; the
    // pane does not change its own flags here.
    SendToParent(*this, EVT_PANE_TOGGLE_DISPLAY_FLAG, static_cast<int>(bit));
}

// ---- Highlight record ----

void CMeshDataRegistrationWindow::ClearHighlight()
{
    m_highlight.Clear();
    Refresh(false);
}

int CMeshDataRegistrationWindow::HighlightSinglePoint(int index)
{
    // Refresh only marks the window for a later paint, so calling it before the record changes
    // still shows the new highlight.
    Refresh(false);
    return m_highlight.HighlightSinglePoint(index);
}

int CMeshDataRegistrationWindow::HighlightCurve(int index, bool reversed)
{
    Refresh(false);
    return m_highlight.HighlightCurve(index, reversed);
}

int CMeshDataRegistrationWindow::HighlightFlexiblePatch(int index)
{
    Refresh(false);
    return m_highlight.HighlightFlexiblePatch(index);
}

int CMeshDataRegistrationWindow::HighlightPatch(int index, bool flipped, int rotation)
{
    Refresh(false);
    return m_highlight.HighlightPatch(index, flipped, rotation);
}

void CMeshDataRegistrationWindow::SetHighlightedDimensions(const std::vector<int>& dimensions)
{
    m_highlight.SetHighlightedDimensions(dimensions);
    Refresh(false);
}

void CMeshDataRegistrationWindow::SetHighlightedPointLists(const std::vector<int>& singlePoints,
                                                           const std::vector<int>& curves,
                                                           const std::vector<int>& patches)
{
    m_highlight.SetHighlightedPointLists(singlePoints, curves, patches);
    Refresh(false);
}

void CMeshDataRegistrationWindow::GetHighlightedSinglePoint(int& index) const
{
    index = m_highlight.highlightedSinglePoint;
}

void CMeshDataRegistrationWindow::GetHighlightedCurve(int& index, bool& reversed) const
{
    index = m_highlight.highlightedCurve;
    reversed = m_highlight.highlightedCurveReversed;
}

void CMeshDataRegistrationWindow::GetHighlightedFlexiblePatch(int& index) const
{
    index = m_highlight.highlightedFlexiblePatch;
}

void CMeshDataRegistrationWindow::GetHighlightedPatch(int& index, bool& flipped, int& rotation) const
{
    index = m_highlight.highlightedPatch;
    flipped = m_highlight.highlightedPatchFlipped;
    rotation = m_highlight.highlightedPatchRotation;
}

// ---- Pairing ----

namespace
{
// Gives null both when there is no landmark data and when no correspondence is active, so the
// pairing methods need a single test.
COneWayCurveCorrespondence* ActiveOf(CLandmarkData* landmarks)
{
    return landmarks != nullptr ? landmarks->GetActiveCorrespondence() : nullptr;
}
} // namespace

// Without an active correspondence the pair is silently dropped. The other Pair methods follow the
// same rule.
void CMeshDataRegistrationWindow::PairSinglePoints(int a, int b)
{
    if (COneWayCurveCorrespondence* active = ActiveOf(GetLandmarkData()))
        active->SetSinglePointPair(a, b);
}

void CMeshDataRegistrationWindow::PairCurves(int a, int b, bool reversed)
{
    if (COneWayCurveCorrespondence* active = ActiveOf(GetLandmarkData()))
        active->SetCurvePair(a, b, reversed);
}

void CMeshDataRegistrationWindow::PairPatches(int a, int b, bool flip, int rotation)
{
    if (COneWayCurveCorrespondence* active = ActiveOf(GetLandmarkData()))
        active->SetPatchPair(a, b, flip, rotation);
}

void CMeshDataRegistrationWindow::PairFlexiblePatches(int a, int b)
{
    if (COneWayCurveCorrespondence* active = ActiveOf(GetLandmarkData()))
        active->SetFlexiblePatchPair(a, b);
}

void CMeshDataRegistrationWindow::UnpairSinglePoints(int a, int b)
{
    COneWayCurveCorrespondence* active = ActiveOf(GetLandmarkData());
    // Removal works by the pair's position, so the two primitive indices are first looked up. A
    // missing correspondence is given the same -1 as a pair that is not found, and either way
    // nothing is removed.
    const int pair = active != nullptr ? active->FindSinglePointPair(a, b) : -1;
    if (pair >= 0)
        active->RemoveSinglePointPair(pair);
}

void CMeshDataRegistrationWindow::UnpairCurves(int a, int b)
{
    COneWayCurveCorrespondence* active = ActiveOf(GetLandmarkData());
    const int pair = active != nullptr ? active->FindCurvePair(a, b) : -1;
    if (pair >= 0)
        active->RemoveCurvePair(pair);
}

void CMeshDataRegistrationWindow::UnpairPatches(int a, int b)
{
    COneWayCurveCorrespondence* active = ActiveOf(GetLandmarkData());
    const int pair = active != nullptr ? active->FindPatchPair(a, b) : -1;
    if (pair >= 0)
        active->RemovePatchPair(pair);
}

void CMeshDataRegistrationWindow::UnpairFlexiblePatches(int a, int b)
{
    COneWayCurveCorrespondence* active = ActiveOf(GetLandmarkData());
    const int pair = active != nullptr ? active->FindFlexiblePatchPair(a, b) : -1;
    if (pair >= 0)
        active->RemoveFlexiblePatchPair(pair);
}

void CMeshDataRegistrationWindow::GetUnpairedPrimitives(std::set<int>& singlePoints, std::set<int>& curves,
                                                        std::set<int>& patches,
                                                        std::set<int>& flexiblePatches) const
{
    if (const CLandmarkData* landmarks = GetLandmarkData())
    {
        landmarks->GetUnpairedPrimitives(singlePoints, curves, patches, flexiblePatches);
        return;
    }
    // Without landmark data the four sets are emptied, so that a caller reusing its sets does not
    // take old entries for unpaired primitives.
    singlePoints.clear();
    curves.clear();
    patches.clear();
    flexiblePatches.clear();
}

// Pairs the landmarks of two panes, and does nothing unless both have landmark data. The selection
// is passed on as it is.
void CMeshDataRegistrationWindow::PairPaneLandmarks(CMeshDataRegistrationWindow& paneA,
                                                    CMeshDataRegistrationWindow& paneB,
                                                    const CPrimitiveSelection* selection)
{
    CLandmarkData* a = paneA.GetLandmarkData();
    CLandmarkData* b = paneB.GetLandmarkData();
    if (a != nullptr && b != nullptr)
        PairLandmarkSets(*a, *b, selection, nullptr);
}

void CMeshDataRegistrationWindow::ClearPanePairing(CMeshDataRegistrationWindow& paneA,
                                                   CMeshDataRegistrationWindow& paneB)
{
    CLandmarkData* a = paneA.GetLandmarkData();
    CLandmarkData* b = paneB.GetLandmarkData();
    if (a != nullptr && b != nullptr)
        ClearActiveCorrespondences(*a, *b);
}

// ---- Primitive deletion ----

void CMeshDataRegistrationWindow::DeleteSinglePoint(int index)
{
    if (CLandmarkData* landmarks = GetLandmarkData())
        landmarks->DeleteSinglePoint(index);
    // The parent is told after the deletion, so its handlers see the landmark data without the
    // point. The other primitive deletions keep this order.
    NotifyLandmarksChanged();
    Refresh(false);
}

void CMeshDataRegistrationWindow::DeleteCurve(int index)
{
    if (CLandmarkData* landmarks = GetLandmarkData())
        landmarks->DeleteCurve(index);
    NotifyLandmarksChanged();
    Refresh(false);
}

void CMeshDataRegistrationWindow::DeletePatch(int index)
{
    if (CLandmarkData* landmarks = GetLandmarkData())
        landmarks->DeletePatch(index);
    NotifyLandmarksChanged();
    Refresh(false);
}

void CMeshDataRegistrationWindow::DeleteFlexiblePatch(int index)
{
    if (CLandmarkData* landmarks = GetLandmarkData())
        landmarks->DeleteFlexiblePatch(index);
    NotifyLandmarksChanged();
    Refresh(false);
}

// ---- Point commands ----

void CMeshDataRegistrationWindow::JoinSelectedPoints()
{
    CLandmarkData* landmarks = GetLandmarkData();
    if (landmarks == nullptr)
        return;
    // The merge reads the selected points, so it comes before the clearing. The grabbed point is
    // reset as well, because its index may no longer name the same point after a merge.
    landmarks->MergePoints(m_highlight.selectedPoints);
    m_highlight.selectedPoints.clear();
    m_highlight.grabbedPoint = -1;
    Refresh(false);
}

void CMeshDataRegistrationWindow::SplitSelectedPoints()
{
    CLandmarkData* landmarks = GetLandmarkData();
    if (landmarks == nullptr || IsReadOnly())
        return;
    // Collects the reasons for points that could not be split. They are shown one by one, after
    // the selection and the grabbed point have been reset.
    std::vector<std::string> refusals;
    landmarks->SplitPoints(m_highlight.selectedPoints, refusals);
    m_highlight.selectedPoints.clear();
    m_highlight.grabbedPoint = -1;
    for (const std::string& refusal : refusals)
        Platform::ShowMessage(refusal);
    Refresh(false);
}

void CMeshDataRegistrationWindow::DeleteSelectedPoints()
{
    CLandmarkData* landmarks = GetLandmarkData();
    if (landmarks == nullptr || IsReadOnly())
        return;
    landmarks->DeletePoints(m_highlight.selectedPoints);
    // Clears the whole highlight record rather than just the point selection as Join and Split do,
    // so no highlight set before the deletion outlives it. This comes before the notification, so
    // the parent's handlers do not meet the old highlight.
    m_highlight.Clear();
    NotifyLandmarksChanged();
    Refresh(false);
}

bool CMeshDataRegistrationWindow::CanJoinSelectedPoints() const
{
    // Joining needs at least two points, while splitting and deleting need one. These queries look
    // only at the selection; whether landmark data exists is tested by the commands themselves.
    return m_highlight.selectedPoints.size() >= 2;
}

bool CMeshDataRegistrationWindow::CanSplitSelectedPoints() const
{
    return !m_highlight.selectedPoints.empty();
}

bool CMeshDataRegistrationWindow::CanDeleteSelectedPoints() const
{
    return !m_highlight.selectedPoints.empty();
}
