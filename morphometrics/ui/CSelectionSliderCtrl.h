#pragma once

#include "morphometrics/CSelectionSliderState.h"

#include <wx/control.h>

// A horizontal slider with a selection band: the thumb picks a value, a drag with Shift held spans the band
// (CSelectionSliderState decides). The mouse and the arrow, page, Home and End keys move the thumb; every
// step and its end reach the state machine as scroll notifications, and each one sends a wxEVT_SLIDER
// command event to the parent.
class CSelectionSliderCtrl : public wxControl
{
public:
    CSelectionSliderCtrl(wxWindow* parent, wxWindowID id, int minimum, int maximum);

    void SetRange(int minimum, int maximum);
    int GetMin() const { return m_minimum; }
    int GetMax() const { return m_maximum; }
    // The thumb position, clamped into the range.
    void SetValue(int value);
    int GetValue() const { return m_value; }
    // The band; (-1, -1) clears it.
    void SetSelection(int minimum, int maximum);
    CSelectionSliderState::CBand GetSelection() const { return m_band; }
    // The (minimum, maximum) the slider stands for: its band, else the thumb position twice.
    CSelectionSliderState::CBand GetRange() const;
    int GetLineSize() const { return 1; }
    // A tenth of the range, at least 1.
    int GetPageSize() const;

    // Moves the thumb to position and applies the scroll notification code with Shift held or not, as the
    // user's input does. Sends wxEVT_SLIDER.
    void Scroll(int code, int position, bool shift);

    const CSelectionSliderState& GetState() const { return m_state; }

protected:
    wxSize DoGetBestSize() const override;

private:
    // The thumb position under the window x coordinate.
    int PositionAt(int x) const;
    // The window x coordinate of a position.
    int XOf(int position) const;
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    CSelectionSliderState m_state;
    CSelectionSliderState::CBand m_band;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
    bool m_dragging = false;
    bool m_keyStep = false;
};
