/*
 * Passes a dialog's highlighting, pairing and deletion on to the pane, and its change notices to
 * the pane's parent as command events. The highlight record stays in the pane; the getters here
 * only turn its output parameters into return values. Pairing, unpairing and deletion choose the
 * pane's method by the primitive's kind, and they send no notice from here: the Notify methods are
 * separate calls.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "editor/ui/panes/CMeshPaneLandmarks.h"

#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "landmarks/CPrimitiveLabel.h"

wxDEFINE_EVENT(EVT_PANE_PRIMITIVES_CHANGED, wxCommandEvent);

namespace
{
using Label = CPrimitiveLabel;

// The pane's messages are sent: the parent handles them before the call returns.
void SendToParent(wxWindow& pane, wxEventType type)
{
    // A pane without a parent has nobody to tell, and the message is dropped.
    if (wxWindow* parent = pane.GetParent())
    {
        // The event carries the pane's id and the pane itself, so that one handler in the parent
        // can tell several panes apart.
        wxCommandEvent event(type, pane.GetId());
        event.SetEventObject(&pane);
        parent->GetEventHandler()->ProcessEvent(event);
    }
}
} // namespace

void CMeshPaneLandmarks::ClearHighlight()
{
    m_pane.ClearHighlight();
}

void CMeshPaneLandmarks::HighlightSinglePoint(int index)
{
    m_pane.HighlightSinglePoint(index);
}

void CMeshPaneLandmarks::HighlightCurve(int index, bool reversed)
{
    m_pane.HighlightCurve(index, reversed);
}

void CMeshPaneLandmarks::HighlightPatch(int index, bool flipped, int rotation)
{
    m_pane.HighlightPatch(index, flipped, rotation);
}

void CMeshPaneLandmarks::HighlightFlexiblePatch(int index)
{
    m_pane.HighlightFlexiblePatch(index);
}

void CMeshPaneLandmarks::SetHighlightedDimensions(const std::vector<int>& dimensions)
{
    m_pane.SetHighlightedDimensions(dimensions);
}

void CMeshPaneLandmarks::SetHighlightedPointLists(const std::vector<int>& singlePoints,
                                                  const std::vector<int>& curves,
                                                  const std::vector<int>& patches)
{
    m_pane.SetHighlightedPointLists(singlePoints, curves, patches);
}

void CMeshPaneLandmarks::SetBasePlaneHighlight(bool highlighted)
{
    m_pane.SetBasePlaneHighlight(highlighted);
}

int CMeshPaneLandmarks::GetHighlightedSinglePoint() const
{
    // Starts at -1, so an index the pane leaves unwritten comes back as -1; the other highlight
    // getters do the same.
    int index = -1;
    m_pane.GetHighlightedSinglePoint(index);
    return index;
}

int CMeshPaneLandmarks::GetHighlightedCurve(bool& reversed) const
{
    int index = -1;
    // Only the index gets a start value here; reversed goes to the pane as the caller set it.
    m_pane.GetHighlightedCurve(index, reversed);
    return index;
}

int CMeshPaneLandmarks::GetHighlightedPatch(bool& flipped, int& rotation) const
{
    int index = -1;
    m_pane.GetHighlightedPatch(index, flipped, rotation);
    return index;
}

int CMeshPaneLandmarks::GetHighlightedFlexiblePatch() const
{
    int index = -1;
    m_pane.GetHighlightedFlexiblePatch(index);
    return index;
}

// Single points and flexible patches ignore flag and rotation, and curves ignore rotation: a curve
// with own 2, other 5, flag true and rotation 1 becomes PairCurves(2, 5, true). A kind that
// matches none of the four does nothing.
void CMeshPaneLandmarks::PairPrimitives(int kind, int own, int other, bool flag, int rotation)
{
    if (kind == Label::kSinglePoint)
        m_pane.PairSinglePoints(own, other);
    else if (kind == Label::kCurve)
        m_pane.PairCurves(own, other, flag);
    else if (kind == Label::kPatch)
        m_pane.PairPatches(own, other, flag, rotation);
    else if (kind == Label::kFlexiblePatch)
        m_pane.PairFlexiblePatches(own, other);
}

// Needs both indices but neither flag nor rotation; an unknown kind is ignored, as in pairing.
void CMeshPaneLandmarks::UnpairPrimitives(int kind, int own, int other)
{
    if (kind == Label::kSinglePoint)
        m_pane.UnpairSinglePoints(own, other);
    else if (kind == Label::kCurve)
        m_pane.UnpairCurves(own, other);
    else if (kind == Label::kPatch)
        m_pane.UnpairPatches(own, other);
    else if (kind == Label::kFlexiblePatch)
        m_pane.UnpairFlexiblePatches(own, other);
}

// The index counts within the list of its kind, so kind and index must be passed together.
void CMeshPaneLandmarks::DeletePrimitive(int kind, int index)
{
    if (kind == Label::kSinglePoint)
        m_pane.DeleteSinglePoint(index);
    else if (kind == Label::kCurve)
        m_pane.DeleteCurve(index);
    else if (kind == Label::kPatch)
        m_pane.DeletePatch(index);
    else if (kind == Label::kFlexiblePatch)
        m_pane.DeleteFlexiblePatch(index);
}

void CMeshPaneLandmarks::NotifyLandmarksChanged()
{
    SendToParent(m_pane, EVT_PANE_LANDMARKS_CHANGED);
}

void CMeshPaneLandmarks::NotifyPrimitivesChanged()
{
    SendToParent(m_pane, EVT_PANE_PRIMITIVES_CHANGED);
}
