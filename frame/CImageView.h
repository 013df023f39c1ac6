#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>
#include <wx/weakref.h>

class CImageDocument;
class CRGBImage;

// The view of an image document: the picture on white in a child frame, panned by dragging with the left
// button, with the landmarks drawn as small black squares; a Shift-click places a landmark. Its Tools menu
// makes a difference image with another open picture, reports the integrated intensity and warps the
// picture onto another by their landmarks; results open as new image documents.
//
// The picture's top-left corner sits at the picture position in the canvas, (10, 10) at first, and is
// kept inside limits that leave at least a margin of the picture visible (ComputeLimits).
class CImageView : public wxView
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

    // Creates the child frame (in the application's main frame) with the view's menus and the canvas.
    // False when the document is not an image document or there is no main frame.
    bool OnCreate(wxDocument* document, long flags) override;

    // Draws the canvas: white, the picture at the picture position with a black outline 2 pixels outside
    // it, and every landmark as a black 4 x 4 square centred on it.
    void OnDraw(wxDC* dc) override;

    // Invalidates the canvas.
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;

    // Prints the picture as large as the page allows with its aspect kept (FitOnPage), centred.
    void OnPrint(wxDC* dc, wxObject* info) override;

    // The document as an image document.
    CImageDocument* GetImageDocument() const;

    // The window that shows the picture and takes the mouse; null before OnCreate.
    wxWindow* GetCanvas() const { return m_canvas.get(); }

    // The canvas position of the picture's top-left corner.
    wxPoint GetPicturePosition() const { return m_position; }

    // The limits for a client area of client.x by client.y and a picture of picture.x by picture.y: with
    // the margin c = min(client.x / 4, client.y / 4, 40), minimum = c - picture size and maximum = client
    // size - c on each axis, so at least c pixels of the picture stay visible.
    static CLimits ComputeLimits(const wxSize& client, const wxSize& picture);

    // The position moved inside the limits: below the minimum it becomes the minimum, else above the
    // maximum the maximum.
    static wxPoint KeepInside(const wxPoint& position, const CLimits& limits);

    // The largest rectangle of the given aspect (height / width) on a page: the full page width when the
    // page is taller than page width x aspect, else the full page height; the other side truncated.
    // 0 x 0 for an aspect or page that is not positive.
    static wxSize FitOnPage(float aspect, const wxSize& page);

private:
    void CreateCanvas(wxFrame& frame);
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
    wxWeakRef<wxWindow> m_canvas;

    wxDECLARE_DYNAMIC_CLASS(CImageView);
    wxDECLARE_EVENT_TABLE();
};
