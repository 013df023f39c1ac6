/*
 * Draws a slider with a selection band and turns mouse and key input into scroll notifications.
 * The input handlers work out a code and a position and pass both to Scroll, which updates the
 * value, derives the new band from the old one, repaints and sends the event. The setters change
 * the same fields but send nothing. A drag lasts from button down to button up or lost capture, a
 * key step until a key other than Shift is released; both finish with kEndTrack. XOf and
 * PositionAt are inverse mappings and have to change together.
 */
#include "morphometrics/ui/CSelectionSliderCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace
{
// Room left and right of the track for half the thumb.
constexpr int kMargin = 7;
constexpr int kThumbHalfWidth = 5;
} // namespace

CSelectionSliderCtrl::CSelectionSliderCtrl(wxWindow* parent, wxWindowID id, int minimum, int maximum)
    : wxControl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS)
{
    // wxAutoBufferedPaintDC needs this style. It also keeps the background from being erased
    // before OnPaint, which clears the whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // SetRange puts swapped limits in order and moves the initial value 0 into the range: limits
    // 10 and 50 start the thumb at 10.
    SetRange(minimum, maximum);
    Bind(wxEVT_PAINT, &CSelectionSliderCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CSelectionSliderCtrl::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CSelectionSliderCtrl::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CSelectionSliderCtrl::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSelectionSliderCtrl::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &CSelectionSliderCtrl::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CSelectionSliderCtrl::OnKeyUp, this);
    // The thumb's outline colour shows the focus, so gaining and losing it both repaint. Skip lets
    // wxWidgets do its own focus handling too.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) { Refresh(false), event.Skip(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) { Refresh(false), event.Skip(); });
}

void CSelectionSliderCtrl::SetRange(int minimum, int maximum)
{
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
    // The limits must be in order by now, since std::clamp is undefined for reversed bounds. The
    // band keeps its values even outside the new range; OnPaint clamps it for drawing.
    m_value = std::clamp(m_value, m_minimum, m_maximum);
    Refresh(false);
}

void CSelectionSliderCtrl::SetValue(int value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
    Refresh(false);
}

void CSelectionSliderCtrl::SetSelection(int minimum, int maximum)
{
    m_band = {minimum, maximum};
    Refresh(false);
}

CSelectionSliderState::CBand CSelectionSliderCtrl::GetRange() const
{
    return CSelectionSliderState::RangeOf(m_band, m_value);
}

int CSelectionSliderCtrl::GetPageSize() const
{
    // A range of 0 to 5 would give 0 by integer division, and the page keys would not move the
    // thumb.
    return std::max(1, (m_maximum - m_minimum) / 10);
}

void CSelectionSliderCtrl::Scroll(int code, int position, bool shift)
{
    // Key steps may arrive from beyond the ends, such as -1 for Left at a minimum of 0. The state
    // machine and the event get the clamped value.
    m_value = std::clamp(position, m_minimum, m_maximum);
    m_band = m_state.OnScroll(code, m_value, GetLineSize(), GetPageSize(), shift, m_band);
    Refresh(false);
    wxCommandEvent event(wxEVT_SLIDER, GetId());
    event.SetEventObject(this);
    event.SetInt(m_value);
    // Handlers run before this call returns, so the value and the band have to be final by here.
    ProcessWindowEvent(event);
}

wxSize CSelectionSliderCtrl::DoGetBestSize() const
{
    return FromDIP(wxSize(200, 24));
}

int CSelectionSliderCtrl::XOf(int position) const
{
    // Both lower bounds of 1 matter: a window narrower than its margins would give a negative
    // width, and equal limits would divide by zero below.
    const int width = std::max(1, GetClientSize().x - 2 * kMargin);
    const int span = std::max(1, m_maximum - m_minimum);
    // In a client area 214 wide the track has 200 pixels, so position 25 of 0 to 100 lies at 7 +
    // 50 = 57.
    return kMargin + static_cast<int>(std::lround(double(position - m_minimum) * width / span));
}

int CSelectionSliderCtrl::PositionAt(int x) const
{
    const int width = std::max(1, GetClientSize().x - 2 * kMargin);
    // A captured mouse can be far outside the window; clamping the fraction turns that into the
    // nearer limit. With 200 pixels of track, x = 57 gives 0.25, hence 25 of 0 to 100.
    const double fraction = std::clamp(double(x - kMargin) / width, 0.0, 1.0);
    return m_minimum + static_cast<int>(std::lround(fraction * (m_maximum - m_minimum)));
}

void CSelectionSliderCtrl::OnPaint(wxPaintEvent& /*event*/)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    const int middle = size.y / 2;
    // The track, the band over it, then the thumb.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(kMargin, middle - 2, size.x - 2 * kMargin, 5);
    if (!m_band.IsEmpty())
    {
        const int left = XOf(std::clamp(m_band.minimum, m_minimum, m_maximum));
        const int right = XOf(std::clamp(m_band.maximum, m_minimum, m_maximum));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        // Both end pixels belong to the band: from 57 to 107 it is 51 wide.
        dc.DrawRectangle(left, middle - 2, std::max(1, right - left + 1), 5);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
        // DrawLine leaves out its end point, so the marks reach from middle - 6 to middle + 6,
        // evenly about the track.
        dc.DrawLine(left, middle - 6, left, middle + 7);
        dc.DrawLine(right, middle - 6, right, middle + 7);
    }
    const int x = XOf(m_value);
    dc.SetPen(
        wxPen(wxSystemSettings::GetColour(HasFocus() ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(x - kThumbHalfWidth, middle - 9, 2 * kThumbHalfWidth + 1, 19);
}

void CSelectionSliderCtrl::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    m_dragging = true;
    // Capture keeps the drag going outside the window. It is asked for first because a window must
    // not capture the mouse twice.
    if (!HasCapture())
        CaptureMouse();
    Scroll(CSelectionSliderState::kThumbTrack, PositionAt(event.GetX()), event.ShiftDown());
}

void CSelectionSliderCtrl::OnMotion(wxMouseEvent& event)
{
    if (!m_dragging || !event.LeftIsDown())
        return;
    const int position = PositionAt(event.GetX());
    // Neighbouring pixels can map to one position; only a real change is notified.
    if (position != m_value)
        Scroll(CSelectionSliderState::kThumbTrack, position, event.ShiftDown());
}

void CSelectionSliderCtrl::OnLeftUp(wxMouseEvent& event)
{
    if (!m_dragging)
        return;
    // Cleared before any handler runs, so that a capture lost meanwhile finds the drag over and
    // sends no second kEndTrack.
    m_dragging = false;
    if (HasCapture())
        ReleaseMouse();
    Scroll(CSelectionSliderState::kThumbPosition, PositionAt(event.GetX()), event.ShiftDown());
    // Passes m_value, not the pointer's position, so a value set by a handler of the previous
    // notification is kept.
    Scroll(CSelectionSliderState::kEndTrack, m_value, event.ShiftDown());
}

void CSelectionSliderCtrl::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // The capture event carries no key state, so Shift is read from the keyboard. The thumb stays
    // where the last step left it.
    Scroll(CSelectionSliderState::kEndTrack, m_value, wxGetKeyState(WXK_SHIFT));
}

void CSelectionSliderCtrl::OnKeyDown(wxKeyEvent& event)
{
    // Left and Up lower the value, Right and Down raise it, as a horizontal trackbar does.
    int code = -1;
    int position = m_value;
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
    case WXK_UP:
        code = CSelectionSliderState::kLineUp;
        position -= GetLineSize();
        break;
    case WXK_RIGHT:
    case WXK_DOWN:
        code = CSelectionSliderState::kLineDown;
        position += GetLineSize();
        break;
    case WXK_PAGEUP:
        code = CSelectionSliderState::kPageUp;
        position -= GetPageSize();
        break;
    case WXK_PAGEDOWN:
        code = CSelectionSliderState::kPageDown;
        position += GetPageSize();
        break;
    case WXK_HOME:
        code = CSelectionSliderState::kTop;
        position = m_minimum;
        break;
    case WXK_END:
        code = CSelectionSliderState::kBottom;
        position = m_maximum;
        break;
    default:
        event.Skip();
        return;
    }
    // A held key repeats, so several steps can precede the single end that OnKeyUp sends.
    m_keyStep = true;
    Scroll(code, position, event.ShiftDown());
}

void CSelectionSliderCtrl::OnKeyUp(wxKeyEvent& event)
{
    // Letting go of Shift does not end the step, so Shift can be released before the arrow key.
    if (!m_keyStep || event.GetKeyCode() == WXK_SHIFT)
    {
        event.Skip();
        return;
    }
    m_keyStep = false;
    Scroll(CSelectionSliderState::kEndTrack, m_value, event.ShiftDown());
}
