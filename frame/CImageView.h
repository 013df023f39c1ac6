#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>

#include "views/CQuorlCommonView.h"

class CImageDocument;
class CRGBImage;

// The view of an image document: the picture on white in the drawing window of the common view, panned by
// dragging with the left button, with the landmarks drawn as small black squares; a Shift-click places a
// landmark. Its Tools menu
// makes a difference image with another open picture, reports the integrated intensity and warps the
// picture onto another by their landmarks; results open as new image documents.
//
// The picture's top-left corner sits at the picture position in the drawing window, (10, 10) at first, and is
// kept inside limits that leave at least a margin of the picture visible (ComputeLimits). A new window size
// keeps the position last chosen (by the start or a drag) inside the new limits.
class CImageView : public CQuorlCommonView
{
public:
    // Commands of the view's Tools menu.
    static constexpr int kCreateDifferenceImageId = 2013;
    static constexpr int kIntegrateIntensityId = 2014;
    static constexpr int kWarpId = 2110;

    // Where the picture's top-left corner may go: minimum x and y, maximum x and y.
    struct CLimits
    {
        int minX;
        int minY;
        int maxX;
        int maxY;
    };

    CImageView();
    ~CImageView() override;

    // The common view's frame, drawing window and progress strip, then the view's menus. False when the
    // base fails or the document is not an image document.
    bool OnCreate(wxDocument* document, long flags) override;

    // The base's initial update, then the picture position (10, 10) kept inside the limits.
    void OnInitialUpdate() override;

    // Draws the drawing window: white, the picture at the picture position with a black outline 2 pixels
    // outside it, and every landmark as a black 4 x 4 square centred on it.
    void OnDraw(wxDC* dc) override;

    // Prints the picture as large as the page allows with its aspect kept (FitOnPage), centred.
    // In: pageWidth, pageHeight - the page in the DC's units.
    void PrintPage(wxDC& dc, int pageWidth, int pageHeight, bool preview) override;

    // The document as an image document.
    CImageDocument* GetImageDocument() const;

    // The drawing-window position of the picture's top-left corner.
    wxPoint GetPicturePosition() const { return m_position; }

    // The limits for a client area of client.x by client.y and a picture of picture.x by picture.y: with
    // the margin c = min(client.x / 4, client.y / 4, 40), minimum = c - picture size and maximum = client
    // size - c on each axis, so at least c pixels of the picture stay visible.
    static CLimits ComputeLimits(const wxSize& client, const wxSize& picture);

    // The position moved inside the limits: below the minimum it becomes the minimum, else above the
    // maximum the maximum.
    static wxPoint KeepInside(const wxPoint& position, const CLimits& limits);

protected:
    // The drawing window: it paints the picture and takes the mouse.
    wxWindow* CreateViewWindow(wxWindow* parent) override;

private:
    wxPoint KeptInsideCanvas(const wxPoint& position) const;

    // The other image view chosen in the select-view dialog, or null when cancelled or none was chosen.
    CImageView* ChooseOtherView(const wxString& caption);
    // Opens a new image document that holds `picture`.
    void OpenResult(CRGBImage picture);

    void OnPaint(wxPaintEvent& event);
    void OnCanvasSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnCreateDifferenceImage(wxCommandEvent& event);
    void OnIntegrateIntensity(wxCommandEvent& event);
    void OnWarp(wxCommandEvent& event);
    void OnUpdateAlwaysEnabled(wxUpdateUIEvent& event);

    wxPoint m_dragMouseStart;
    wxPoint m_dragPictureStart;
    bool m_dragging = false;
    wxCursor m_panCursor;
    wxPoint m_position{10, 10};
    // Where the user last put the picture (or the start): every new size keeps this inside the limits, so
    // the small sizes a window passes through while it is laid out do not move the picture for good.
    wxPoint m_chosenPosition{10, 10};

    wxDECLARE_DYNAMIC_CLASS(CImageView);
    wxDECLARE_EVENT_TABLE();
};
