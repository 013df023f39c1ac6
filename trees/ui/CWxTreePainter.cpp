/*
 * Draws shapes and text of a tree on a borrowed device context. The shape methods set the pen and
 * brush they need before drawing, so they do not depend on what an earlier call left behind. Text
 * is different: measuring and drawing use the font currently selected in the context, so SetFont
 * has to come before both.
 */
#include "trees/ui/CWxTreePainter.h"

#include "platform/wx/ToWxString.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/renderer.h>

#include <algorithm>

namespace
{

wxColour Colour(CTreeRgb c)
{
    return wxColour(c.r, c.g, c.b);
}

// An inverted rectangle becomes an empty one: left 10 and right 4 give width 0, not -6.
wxRect Rect(const CTreeRect& r)
{
    return wxRect(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
}

} // namespace

// The context is held by reference and must outlive the painter.
CWxTreePainter::CWxTreePainter(wxDC& dc) : m_dc(dc)
{
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

// Sizes come in tenths of a point, so 95 gives 9.5 points; anything below 10 is raised to 1 point.
wxFont CWxTreePainter::MakeFont(int tenthsOfPoint)
{
    return wxFont(wxFontInfo(std::max(1.0, tenthsOfPoint / 10.0)).FaceName("DejaVu Sans"));
}

void CWxTreePainter::FillRect(const CTreeRect& rect, CTreeRgb colour)
{
    // Without the transparent pen the fill would get an outline in the pen of an earlier call.
    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(wxBrush(Colour(colour)));
    m_dc.DrawRectangle(Rect(rect));
}

void CWxTreePainter::Draw3dRect(const CTreeRect& rect, CTreeRgb colour)
{
    DrawRectangle(rect, colour, 1);
}

void CWxTreePainter::DrawLine(int x0, int y0, int x1, int y1, CTreeRgb colour, int width)
{
    m_dc.SetPen(wxPen(Colour(colour), std::max(1, width)));
    m_dc.DrawLine(x0, y0, x1, y1);
}

void CWxTreePainter::DrawRectangle(const CTreeRect& rect, CTreeRgb pen, int width)
{
    m_dc.SetPen(wxPen(Colour(pen), std::max(1, width)));
    m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    m_dc.DrawRectangle(Rect(rect));
}

void CWxTreePainter::DrawEllipse(const CTreeRect& rect, CTreeRgb pen, int penWidth, CTreeRgb fill)
{
    m_dc.SetPen(wxPen(Colour(pen), std::max(1, penWidth)));
    m_dc.SetBrush(wxBrush(Colour(fill)));
    m_dc.DrawEllipse(Rect(rect));
}

void CWxTreePainter::SetFont(int tenthsOfPoint)
{
    m_dc.SetFont(MakeFont(tenthsOfPoint));
}

std::pair<int, int> CWxTreePainter::MeasureText(const std::string& text)
{
    const wxSize size = m_dc.GetTextExtent(Platform::ToWxString(text));
    return {size.GetWidth(), size.GetHeight()};
}

// When centred, x is the middle of the text: a label 41 wide at x = 100 starts at 80, as the half
// is rounded down. y is the top edge in both cases.
void CWxTreePainter::DrawText(int x, int y, const std::string& text, CTreeRgb colour, bool centred)
{
    const wxString label = Platform::ToWxString(text);
    if (centred)
        x -= m_dc.GetTextExtent(label).GetWidth() / 2;
    m_dc.SetTextForeground(Colour(colour));
    m_dc.DrawText(label, x, y);
}

void CWxTreePainter::DrawFocusRect(const CTreeRect& rect)
{
    m_dc.SetPen(wxPen(wxColour(0, 0, 0), 1, wxPENSTYLE_DOT));
    m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    m_dc.DrawRectangle(Rect(rect));
}
