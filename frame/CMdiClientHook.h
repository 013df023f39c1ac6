#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

// The background of the area that holds the document windows: white, the program's picture (bitmap
// 134) above a dark red strip that starts with the program's banner (bitmap 135), and a grey edge at
// the bottom. The banner is a link to the makers' web page (string 135): the pointer becomes a hand over
// it and a click opens the page. The main frame lays this window over the document area while no
// document window is open.
class CMdiClientHook : public wxWindow
{
public:
    // In: parent - the main frame.
    explicit CMdiClientHook(wxWindow* parent);

    // The banner's rectangle in client coordinates, as last painted.
    const wxRect& GetLinkRect() const { return m_linkRect; }

    // Paints the background for a client area of `size` into `dc`, and remembers the banner's rectangle.
    void PaintBackground(wxDC& dc, const wxSize& size);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void LoadBitmaps();

    wxBitmap m_picture;
    wxBitmap m_banner;
    bool m_bitmapsLoaded = false;
    bool m_overLink = false;
    wxRect m_linkRect;
};
