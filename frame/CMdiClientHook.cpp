/*
 * Draws the backdrop of the empty document area and makes its banner a link. Painting drives the
 * rest: it loads the bitmaps on first use and stores the banner's rectangle, which the mouse
 * handlers then test. Until the first paint that rectangle is empty, so neither the hand pointer
 * nor a click can reach the link.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/dcbuffer.h>

#include "frame/CMdiClientHook.h"

#include "views/LoadResourceBitmap.h"
#include "platform/Resources.h"

namespace
{

constexpr int kPictureBitmapId = 134;
constexpr int kBannerBitmapId = 135;
constexpr int kMakersPageStringId = 135;
constexpr int kBottomEdge = 6;

} // namespace

CMdiClientHook::CMdiClientHook(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE)
{
    // wxAutoBufferedPaintDC in OnPaint needs this style, which also keeps the system from erasing
    // the background first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CMdiClientHook::OnPaint, this);
    Bind(wxEVT_SIZE, &CMdiClientHook::OnSize, this);
    Bind(wxEVT_MOTION, &CMdiClientHook::OnMouseMove, this);
    Bind(wxEVT_LEFT_DOWN, &CMdiClientHook::OnLeftDown, this);
}

void CMdiClientHook::LoadBitmaps()
{
    if (m_bitmapsLoaded)
        return;
    // Set before loading, so a bitmap that fails to load is not tried again at every paint.
    m_bitmapsLoaded = true;
    m_picture = LoadResourceBitmap(kPictureBitmapId, GetBitmapMaskColour());
    m_banner = LoadResourceBitmap(kBannerBitmapId, GetBitmapMaskColour());
}

void CMdiClientHook::PaintBackground(wxDC& dc, const wxSize& size)
{
    LoadBitmaps();
    const int w = size.GetWidth();
    const int h = size.GetHeight();
    // A missing bitmap counts as size 0, which also leaves the link rectangle empty. For an 800 x
    // 600 area, a 200 x 40 banner and a picture 100 high, the picture goes to (20, 454), the
    // banner to (0, 554), the red strip from x = 200 to 800 and the grey edge from y = 594.
    const int bannerHeight = m_banner.IsOk() ? m_banner.GetHeight() : 0;
    const int bannerWidth = m_banner.IsOk() ? m_banner.GetWidth() : 0;
    const int pictureHeight = m_picture.IsOk() ? m_picture.GetHeight() : 0;

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, w, h);
    if (m_picture.IsOk())
        dc.DrawBitmap(m_picture, bannerHeight / 2, h - bannerHeight - pictureHeight - kBottomEdge, true);
    dc.SetBrush(wxBrush(wxColour(192, 192, 192)));
    dc.DrawRectangle(0, h - kBottomEdge, w, kBottomEdge);
    dc.SetBrush(wxBrush(wxColour(122, 0, 0)));
    dc.DrawRectangle(bannerWidth, h - bannerHeight - kBottomEdge, w - bannerWidth, bannerHeight);
    if (m_banner.IsOk())
        dc.DrawBitmap(m_banner, 0, h - bannerHeight - kBottomEdge, true);
    m_linkRect = wxRect(0, h - bannerHeight - kBottomEdge, bannerWidth, bannerHeight);
}

void CMdiClientHook::OnPaint(wxPaintEvent& /*event*/)
{
    wxAutoBufferedPaintDC dc(this);
    PaintBackground(dc, GetClientSize());
}

void CMdiClientHook::OnSize(wxSizeEvent& event)
{
    Refresh(false);
    event.Skip();
}

void CMdiClientHook::OnMouseMove(wxMouseEvent& event)
{
    const bool overLink = m_linkRect.Contains(event.GetPosition());
    // The cursor is set only when the pointer crosses the banner's border, not at every move.
    if (overLink != m_overLink)
    {
        m_overLink = overLink;
        SetCursor(overLink ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
    }
    event.Skip();
}

void CMdiClientHook::OnLeftDown(wxMouseEvent& event)
{
    if (m_linkRect.Contains(event.GetPosition()))
    {
        const Platform::CResource page = Platform::FindResource("STRING", kMakersPageStringId);
        if (page.IsValid())
        {
            std::string address(reinterpret_cast<const char*>(page.data), page.size);
            // Trailing blanks and line ends are cut. If the text is all blanks, npos + 1 wraps to
            // 0 and everything is erased.
            address.erase(address.find_last_not_of(" \r\n\t") + 1);
            wxLaunchDefaultBrowser(wxString::FromUTF8(address));
        }
    }
    event.Skip();
}
