/*
 * Shows an image document on a canvas where the user drags the picture about and sets landmarks
 * with Shift and a click, and runs the image tools. Two positions are kept: the one the user chose
 * and the one in use, which is the chosen one held within limits that depend on the canvas size.
 * Mouse and size events update them and ask for a repaint, which goes through OnPaint to OnDraw.
 * The tools read this document, and for two of them another view's, and put a resulting picture
 * into a new document.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/dcbuffer.h>
#include <wx/docmdi.h>

#include "frame/CImageView.h"

#include "frame/CImageDocument.h"
#include "frame/CSelectViewDialog.h"
#include "frame/CTessorelApp.h"
#include "views/CommandIds.h"
#include "views/ComputePrintBitmapSize.h"
#include "frame/CreateMainMenuBar.h"
#include "views/LoadResourceCursor.h"
#include "platform/Reporter.h"
#include "toolbox/IntegrateIntensity.h"
#include "toolbox/MakeDifferenceImage.h"
#include "toolbox/WarpImage.h"

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CImageView, CQuorlCommonView);

namespace
{

constexpr int kMaximumMargin = 40;
constexpr int kPanCursorId = 130;
constexpr int kStartPosition = 10;
constexpr int kOutlineDistance = 2;
constexpr int kLandmarkHalfSize = 2;

void AppendCommand(wxMenu& menu, int id, const char* text)
{
    // The help text is shown in the status bar while the entry is highlighted.
    menu.Append(id, text, wxString::FromUTF8(GetCommandHelp(id)));
}

wxMenu* CreateFileMenu()
{
    wxMenu* menu = new wxMenu;
    AppendCommand(*menu, CommandId::FileNew, "&New\tCtrl+N");
    AppendCommand(*menu, CommandId::FileOpen, "&Open...\tCtrl+O");
    AppendCommand(*menu, CommandId::FileClose, "&Close");
    AppendCommand(*menu, CommandId::FileSave, "&Save\tCtrl+S");
    AppendCommand(*menu, CommandId::FileSaveAs, "Save &As...");
    menu->AppendSeparator();
    AppendCommand(*menu, CommandId::FilePrint, "&Print...\tCtrl+P");
    AppendCommand(*menu, CommandId::FilePrintPreview, "Print Pre&view");
    AppendCommand(*menu, CommandId::FilePrintSetup, "P&rint Setup...");
    menu->AppendSeparator();
    // Starts empty; UseRecentFilesMenu hands it to the document manager's file history, which
    // fills it.
    menu->AppendSubMenu(new wxMenu, "Recent &Files");
    menu->AppendSeparator();
    AppendCommand(*menu, CommandId::AppExit, "E&xit");
    return menu;
}

// The image view's menus: File, Edit, View, Tools and Help. The View menu stays third: the common view
// fills the rendering options at its top (the image view has none).
wxMenuBar* CreateImageMenuBar()
{
    wxMenu* edit = new wxMenu;
    edit->Append(CommandId::EditCopy, "&Copy\tCtrl+C");
    wxMenu* view = new wxMenu;
    view->AppendCheckItem(CommandId::ViewToolBar, "&Toolbar");
    view->AppendCheckItem(CommandId::ViewStatusBar, "&Status Bar");
    wxMenu* tools = new wxMenu;
    tools->Append(CImageView::kCreateDifferenceImageId, "&Create difference image",
                  "Creates a difference image between this image and another open image.");
    tools->Append(CImageView::kIntegrateIntensityId, "&Integrate intensity",
                  "Integrates the intensity value over the image (useful on difference images)");
    tools->Append(CImageView::kWarpId, "&Warp...");
    wxMenu* help = new wxMenu;
    AppendCommand(*help, CommandId::AppAbout, "&About Tessorel...");

    // The bar takes over the menus appended to it, and the frame in turn takes over the bar in
    // OnCreate.
    wxMenuBar* bar = new wxMenuBar;
    bar->Append(CreateFileMenu(), "&File");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(tools, "&Tools");
    bar->Append(help, "&Help");
    return bar;
}

// Lets the document manager's recent-file list fill the bar's "Recent &Files" menu while the frame lives.
void UseRecentFilesMenu(wxFrame& frame, wxMenuBar& bar)
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    wxMenu* recent = FindRecentFilesMenu(bar);
    if (manager == nullptr || recent == nullptr || manager->GetFileHistory() == nullptr)
        return;
    // The history must know the menu before it can add its present files; from then on it also
    // updates the menu as files are opened.
    manager->FileHistoryUseMenu(recent);
    manager->FileHistoryAddFilesToMenu(recent);
    // The menu goes with the frame, which may outlive the view or die before it.
    frame.Bind(wxEVT_DESTROY,
               [&frame, recent](wxWindowDestroyEvent& event)
               {
                   // Asked for again rather than captured, because the manager may be gone by the
                   // time the frame is destroyed.
                   wxDocManager* current = wxDocManager::GetDocumentManager();
                   // Destroy events of child windows travel up to the frame too; only the frame's
                   // own means that the menu is going.
                   if (event.GetEventObject() == &frame && current != nullptr)
                       current->FileHistoryRemoveMenu(recent);
                   event.Skip();
               });
}

void ShowWarning(const std::string& text)
{
    Platform::ShowMessage(text, std::string(), Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
}

} // namespace

// The cursor is loaded once and kept for each drag to come.
CImageView::CImageView() : m_panCursor(LoadResourceCursor(kPanCursorId))
{
}

CImageView::~CImageView()
{
    // The canvas belongs to its parent window and can still send events after the view is gone.
    // The handlers were bound with this view as their object, so each Bind in CreateViewWindow
    // needs its Unbind here.
    if (wxWindow* canvas = GetViewWindow())
    {
        canvas->Unbind(wxEVT_PAINT, &CImageView::OnPaint, this);
        canvas->Unbind(wxEVT_SIZE, &CImageView::OnCanvasSize, this);
        canvas->Unbind(wxEVT_LEFT_DOWN, &CImageView::OnLeftDown, this);
        canvas->Unbind(wxEVT_MOTION, &CImageView::OnMouseMove, this);
        canvas->Unbind(wxEVT_LEFT_UP, &CImageView::OnLeftUp, this);
        canvas->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &CImageView::OnCaptureLost, this);
        // A view can close in the middle of a drag; the capture must not stay with the canvas.
        if (canvas->HasCapture())
            canvas->ReleaseMouse();
    }
}

bool CImageView::OnCreate(wxDocument* document, long flags)
{
    // Refusing any other document type here is what lets the mouse and tool handlers use
    // GetImageDocument without testing for null.
    if (!CQuorlCommonView::OnCreate(document, flags) || wxDynamicCast(document, CImageDocument) == nullptr)
        return false;
    if (wxFrame* frame = wxDynamicCast(GetFrame(), wxFrame))
    {
        wxMenuBar* bar = CreateImageMenuBar();
        frame->SetMenuBar(bar);
        UseRecentFilesMenu(*frame, *bar);
    }
    return true;
}

wxWindow* CImageView::CreateViewWindow(wxWindow* parent)
{
    // The whole canvas is repainted on a resize, since a new size can move the picture.
    wxWindow* canvas =
        new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE);
    // Tells wx that the paint handler draws the background as well, as wxAutoBufferedPaintDC
    // requires; without it the canvas would flicker.
    canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas->Bind(wxEVT_PAINT, &CImageView::OnPaint, this);
    canvas->Bind(wxEVT_SIZE, &CImageView::OnCanvasSize, this);
    canvas->Bind(wxEVT_LEFT_DOWN, &CImageView::OnLeftDown, this);
    canvas->Bind(wxEVT_MOTION, &CImageView::OnMouseMove, this);
    canvas->Bind(wxEVT_LEFT_UP, &CImageView::OnLeftUp, this);
    canvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, &CImageView::OnCaptureLost, this);
    return canvas;
}

void CImageView::OnInitialUpdate()
{
    CQuorlCommonView::OnInitialUpdate();
    m_chosenPosition = wxPoint(kStartPosition, kStartPosition);
    // On a small canvas even the starting position can lie outside the limits.
    m_position = KeptInsideCanvas(m_chosenPosition);
}

CImageDocument* CImageView::GetImageDocument() const
{
    return wxDynamicCast(GetDocument(), CImageDocument);
}

// Draws in canvas pixels: background, picture, outline, then landmarks, so that the marks lie on
// top. The background has to be cleared here because nothing else paints it.
void CImageView::OnDraw(wxDC* dc)
{
    dc->SetBackground(*wxWHITE_BRUSH);
    dc->Clear();
    const CImageDocument* document = GetImageDocument();
    if (document == nullptr)
        return;
    if (document->GetBitmap().IsOk())
        dc->DrawBitmap(document->GetBitmap(), m_position);
    dc->SetPen(*wxBLACK_PEN);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    // The outline stands 2 pixels outside the picture. For a picture 100 wide at x = 10 it starts
    // at 8 and is 104 wide, which leaves a gap of one pixel on either side. The transparent brush
    // keeps the picture visible.
    dc->DrawRectangle(m_position.x - kOutlineDistance, m_position.y - kOutlineDistance,
                      document->GetWidth() + 2 * kOutlineDistance,
                      document->GetHeight() + 2 * kOutlineDistance);
    dc->SetPen(*wxTRANSPARENT_PEN);
    dc->SetBrush(*wxBLACK_BRUSH);
    const CSimplePointSet& landmarks = document->GetLandmarks();
    for (int i = 0; i < landmarks.GetCount(); ++i)
    {
        const Toolbox::CPoint<float>* point = landmarks.GetPoint(i);
        // Landmarks are stored relative to the picture's top-left corner, so adding the position
        // undoes the subtraction in OnLeftDown. Fractions are cut off.
        const int x = static_cast<int>(point->x) + m_position.x;
        const int y = static_cast<int>(point->y) + m_position.y;
        dc->DrawRectangle(x - kLandmarkHalfSize, y - kLandmarkHalfSize, 2 * kLandmarkHalfSize,
                          2 * kLandmarkHalfSize);
    }
}

// Prints the picture alone, without outline or landmarks, scaled to the page with its
// height-to-width ratio and centred. The bitmap test also rules out a zero width, since
// RGBToBitmap gives a null bitmap for an empty picture.
void CImageView::PrintPage(wxDC& dc, int pageWidth, int pageHeight, bool /*preview*/)
{
    const CImageDocument* document = GetImageDocument();
    if (document == nullptr || !document->GetBitmap().IsOk())
        return;
    const wxBitmap& bitmap = document->GetBitmap();
    wxSize printed;
    FitOnPage(float(bitmap.GetHeight()) / float(bitmap.GetWidth()), pageWidth, pageHeight, printed.x,
              printed.y);
    if (printed.x <= 0 || printed.y <= 0)
        return;
    wxMemoryDC source;
    // Selecting as a source accepts the document's const bitmap, which is only read.
    source.SelectObjectAsSource(bitmap);
    dc.StretchBlit((pageWidth - printed.x) / 2, (pageHeight - printed.y) / 2, printed.x, printed.y, &source,
                   0, 0, bitmap.GetWidth(), bitmap.GetHeight());
}

// Gives the range for the picture's top-left corner that keeps a strip of it in sight on every
// side. With a canvas of 800 x 600 and a picture of 300 x 200 the margin is min(200, 150, 40) =
// 40, so x runs from -260 to 760 and y from -160 to 560. On a canvas of 100 x 80 the margin
// shrinks to 20. As it is at most a quarter of either side, a minimum cannot exceed its maximum.
CImageView::CLimits CImageView::ComputeLimits(const wxSize& client, const wxSize& picture)
{
    const int margin = std::min({client.x / 4, client.y / 4, kMaximumMargin});
    return {margin - picture.x, margin - picture.y, client.x - margin, client.y - margin};
}

wxPoint CImageView::KeepInside(const wxPoint& position, const CLimits& limits)
{
    const auto keep = [](int p, int minimum, int maximum)
    { return p < minimum ? minimum : (p > maximum ? maximum : p); };
    return {keep(position.x, limits.minX, limits.maxX), keep(position.y, limits.minY, limits.maxY)};
}

wxPoint CImageView::KeptInsideCanvas(const wxPoint& position) const
{
    const CImageDocument* document = GetImageDocument();
    const wxWindow* canvas = GetViewWindow();
    // Without a document or a canvas of some size there are no limits to apply, so the position
    // passes through unchanged.
    if (document == nullptr || canvas == nullptr || canvas->GetClientSize().x <= 0 ||
        canvas->GetClientSize().y <= 0)
        return position;
    const wxSize picture(document->GetWidth(), document->GetHeight());
    return KeepInside(position, ComputeLimits(canvas->GetClientSize(), picture));
}

void CImageView::OnPaint(wxPaintEvent& /*event*/)
{
    // A paint event must be answered with a paint DC even if little is drawn; this one draws off
    // screen first, which avoids flicker.
    wxAutoBufferedPaintDC dc(GetViewWindow());
    OnDraw(&dc);
}

void CImageView::OnCanvasSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    // A canvas without area, as while the window is minimised, keeps the last position.
    if (size.x > 0 && size.y > 0)
    {
        // Starts from the chosen position, not the current one, so a picture pushed in by a
        // smaller canvas returns when it grows. Chosen at x = 700 on a canvas 800 x 600, it moves
        // to 360 at a width of 400 and back to 700 at 800.
        m_position = KeptInsideCanvas(m_chosenPosition);
        GetViewWindow()->Refresh(false);
    }
    event.Skip();
}

void CImageView::OnLeftDown(wxMouseEvent& event)
{
    wxWindow* canvas = GetViewWindow();
    // With the mouse captured, the drag goes on and its button release arrives even outside the
    // canvas.
    if (!canvas->HasCapture())
        canvas->CaptureMouse();
    canvas->SetCursor(m_panCursor);
    m_dragging = true;
    m_dragMouseStart = event.GetPosition();
    m_dragPictureStart = m_position;
    if (event.ShiftDown())
    {
        // Turns canvas pixels into picture pixels: with the picture at (10, 10), a click at (35,
        // 50) sets the landmark (25, 40). The drag has begun as well, so moving on with Shift held
        // also moves the picture.
        const wxPoint onPicture = event.GetPosition() - m_position;
        GetImageDocument()->AddLandmark(Toolbox::CPoint<float>(float(onPicture.x), float(onPicture.y), 0.0f));
    }
    // Lets the default handling of the click run too, which gives the canvas the focus.
    event.Skip();
}

void CImageView::OnMouseMove(wxMouseEvent& event)
{
    if (!m_dragging || !event.LeftIsDown())
        return;
    // Works from the start of the drag rather than the last event, so movement beyond a limit does
    // not add up: with the mouse back at its start, the picture is back there too.
    m_position = KeptInsideCanvas(m_dragPictureStart + (event.GetPosition() - m_dragMouseStart));
    // The limited position becomes the chosen one, so a later resize starts from what the user
    // saw.
    m_chosenPosition = m_position;
    GetViewWindow()->Refresh(false);
}

void CImageView::OnLeftUp(wxMouseEvent& event)
{
    wxWindow* canvas = GetViewWindow();
    // The capture may have been lost during the drag, and releasing one that is not held is an
    // error in wx.
    if (canvas->HasCapture())
        canvas->ReleaseMouse();
    canvas->SetCursor(wxNullCursor);
    m_dragging = false;
    event.Skip();
}

// wx demands a handler for this event in a window that captures the mouse. The capture is already
// gone, so only the cursor and the drag state are reset.
void CImageView::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    GetViewWindow()->SetCursor(wxNullCursor);
    m_dragging = false;
}

// Gives null when the user cancels, and the tools then stop without a message.
CImageView* CImageView::ChooseOtherView(const wxString& caption)
{
    CSelectViewDialog dialog(wxCLASSINFO(CImageView), this, caption, "&Select image:");
    if (dialog.ShowModal() != wxID_OK)
        return nullptr;
    return wxDynamicCast(dialog.GetChosenView(), CImageView);
}

// The document is created through the application, then filled; SetComputedPicture makes it
// savable and redraws its views. If no image document comes back, the picture is dropped.
void CImageView::OpenResult(CRGBImage picture)
{
    CTessorelApp* app = dynamic_cast<CTessorelApp*>(wxTheApp);
    wxDocument* opened = app != nullptr ? app->OpenDocumentOfType("Image") : nullptr;
    if (CImageDocument* result = wxDynamicCast(opened, CImageDocument))
        result->SetComputedPicture(std::move(picture));
}

void CImageView::OnCreateDifferenceImage(wxCommandEvent& /*event*/)
{
    CImageView* other = ChooseOtherView("Difference image");
    if (other == nullptr)
        return;
    CRGBImage difference;
    std::string error;
    bool made = false;
    {
        // The block ends the wait cursor before a result window or a warning opens.
        wxBusyCursor wait;
        made = MakeDifferenceImage(GetImageDocument()->GetPicture(), other->GetImageDocument()->GetPicture(),
                                   difference, error);
    }
    if (made)
        OpenResult(std::move(difference));
    else
        ShowWarning(error);
}

void CImageView::OnIntegrateIntensity(wxCommandEvent& /*event*/)
{
    std::string text;
    {
        wxBusyCursor wait;
        // Yields a text to show, not a picture, so no new document is opened.
        text = IntegrateIntensity(GetImageDocument()->GetPicture());
    }
    Platform::ShowMessage(text, std::string(), Platform::MessageButtons::Ok,
                          Platform::MessageIcon::Information);
}

void CImageView::OnWarp(wxCommandEvent& /*event*/)
{
    CImageView* other = ChooseOtherView("Warp to image");
    if (other == nullptr)
        return;
    const CImageDocument& source = *GetImageDocument();
    const CImageDocument& target = *other->GetImageDocument();
    CRGBImage warped;
    std::string error;
    bool made = false;
    {
        wxBusyCursor wait;
        // This view's picture is the one warped, and the landmarks of both documents go in with
        // their pictures. WarpImage reports unsuitable input through error, which is shown as a
        // warning.
        made = WarpImage(source.GetPicture(), source.GetLandmarks(), target.GetPicture(),
                         target.GetLandmarks(), warped, error);
    }
    if (made)
        OpenResult(std::move(warped));
    else
        ShowWarning(error);
}

// The three tool commands stay enabled even with no second image open; the two that need one find
// out in ChooseOtherView.
void CImageView::OnUpdateAlwaysEnabled(wxUpdateUIEvent& event)
{
    event.Enable(true);
}

// Kept last and unformatted: clang-format misreads the event-table macros.
// clang-format off
wxBEGIN_EVENT_TABLE(CImageView, CQuorlCommonView)
    EVT_MENU(CImageView::kCreateDifferenceImageId, CImageView::OnCreateDifferenceImage)
    EVT_MENU(CImageView::kIntegrateIntensityId, CImageView::OnIntegrateIntensity)
    EVT_MENU(CImageView::kWarpId, CImageView::OnWarp)
    EVT_UPDATE_UI(CImageView::kCreateDifferenceImageId, CImageView::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(CImageView::kIntegrateIntensityId, CImageView::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(CImageView::kWarpId, CImageView::OnUpdateAlwaysEnabled)
wxEND_EVENT_TABLE()
