#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docmdi.h>
#include <wx/filename.h>

#include "views/CQuorlCommonView.h"

#include "views/BuildRenderMenu.h"
#include "views/CAviRecorder.h"
#include "views/CCaptureDialog.h"
#include "views/CChildFrame.h"
#include "views/CommandIds.h"
#include "views/CQuorlViewPrintout.h"
#include "views/CStillButton.h"
#include "platform/Reporter.h"
#include "platform/wx/FileDialogFolder.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/ToWxString.h"
#include "platform/wx/WxPlatform.h"
#include "platform/Resources.h"
#include "platform/Ticks.h"
#include "platform/UiThread.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/CSGIImage.h"
#include "toolbox/DescribeOrientationSize.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/WriteBMPFile.h"
#include "toolbox/WriteSGIImage.h"

#include <algorithm>
#include <chrono>

// The strip's controls must not share an id with a command range: a range's update handler would take over
// their enabling, its command handler their clicks.
static_assert(
    []
    {
        for (const int id : {CQuorlCommonView::kProgressBarId, CQuorlCommonView::kCancelButtonId})
            if ((id >= CommandId::ViewCommandFirst && id <= CommandId::ViewCommandLast) ||
                (id >= CommandId::StockFirst && id <= CommandId::StockLast) ||
                (id >= CommandId::RenderMethodFirst && id <= CommandId::RenderMethodLast) ||
                (id >= CommandId::PluginCommandFirst && id <= CommandId::PluginCommandLast) ||
                (id >= CommandId::MeshColorFirst && id <= CommandId::MeshColorLast))
                return false;
        return true;
    }());

namespace
{

constexpr int kOpenOrientationId = 2000;
constexpr int kSaveOrientationId = 2001;
constexpr int kCaptureImageId = 2011;
constexpr int kCaptureMovieId = 2012;

const char* const kOrientationFilter = "Orientation Files (*.ori)|*.ori|All Files (*.*)|*.*";
const char* const kCaptureFilter =
    "Pbm files (*.pbm)|*.pbm|Bitmap files (*.bmp)|*.bmp|SGI rgb files (*.rgb)|*.rgb|All files (*.*)|*.*";

void ShowText(const std::string& text, const std::string& caption = std::string())
{
    Platform::ShowMessage(text, caption, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
}

} // namespace

wxBEGIN_EVENT_TABLE(CQuorlCommonView, wxView) EVT_MENU(kOpenOrientationId,
                                                       CQuorlCommonView::OnOpenOrientation)
    EVT_MENU(kSaveOrientationId, CQuorlCommonView::OnSaveOrientation)
        EVT_MENU(kCaptureImageId, CQuorlCommonView::OnCaptureImage) EVT_MENU(kCaptureMovieId,
                                                                             CQuorlCommonView::OnCaptureMovie)
            EVT_UPDATE_UI(kCaptureMovieId, CQuorlCommonView::OnUpdateCaptureMovie)
                EVT_MENU_RANGE(RenderCommand::kFirst, RenderCommand::kLast, CQuorlCommonView::OnRenderCommand)
                    EVT_UPDATE_UI_RANGE(RenderCommand::kFirst, RenderCommand::kLast,
                                        CQuorlCommonView::OnUpdateRenderCommand)
                        EVT_MENU(CommandId::FilePrint, CQuorlCommonView::OnPrint)
                            EVT_MENU(CommandId::FilePrintPreview, CQuorlCommonView::OnPrint)
                                EVT_TIMER(CQuorlCommonView::kMovieTimerId, CQuorlCommonView::OnMovieTimer)
                                    EVT_TIMER(CQuorlCommonView::kProgressTimerId,
                                              CQuorlCommonView::OnProgressTimer)
                                    wxEND_EVENT_TABLE()

                                        CQuorlCommonView::CQuorlCommonView()
    : m_movieTimer(this, kMovieTimerId), m_progressTimer(this, kProgressTimerId), m_alive(std::make_shared<CQuorlCommonView*>(this))
{
}

CQuorlCommonView::~CQuorlCommonView()
{
    m_movieTimer.Stop();
    m_progressTimer.Stop();
    DestroyCaptureDialog();
}

void CQuorlCommonView::DestroyCaptureDialog()
{
    if (!m_captureDialog)
        return;
    // A running recording is finished while the view can still stop its frames.
    m_captureDialog->StopRecording();
    m_captureDialog->Destroy();
    m_captureDialog = nullptr;
}

bool CQuorlCommonView::OnCreate(wxDocument* document, long flags)
{
    if (!wxView::OnCreate(document, flags))
        return false;
    wxFrame* frame = CreateViewFrame(document);
    if (!frame)
        return false;
    SetFrame(frame);
    m_panel = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN);
    m_window = CreateViewWindow(m_panel);
    if (!m_window || !CreateProgressStrip())
        return false;
    m_panel->Bind(wxEVT_SIZE, &CQuorlCommonView::OnPanelSize, this);
    frame->Show(true);
    LayoutViewPanel();
    Activate(true);
    CallAfter(
        [this]()
        {
            if (!m_initialUpdateDone)
                OnInitialUpdate();
        });
    return true;
}

wxFrame* CQuorlCommonView::CreateViewFrame(wxDocument* document)
{
    const wxString title = document ? document->GetUserReadableName() : wxString();
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (auto* parent = dynamic_cast<wxMDIParentFrame*>(top))
        return new CChildFrame(document, this, parent, title);
    return new wxDocChildFrame(document, this, dynamic_cast<wxFrame*>(top), wxID_ANY, title);
}

wxWindow* CQuorlCommonView::CreateViewWindow(wxWindow* parent)
{
    return new wxWindow(parent, wxID_ANY);
}

bool CQuorlCommonView::CreateProgressStrip()
{
    m_progressBar = new wxGauge(m_panel, kProgressBarId, 1000);
    // The text needs no id of its own (wx window ids stop below 32767).
    m_remainingText = new wxStaticText(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                       wxST_NO_AUTORESIZE);
    m_statusText = new wxStaticText(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    // A button without fades: the strip turns it on and off with every task.
    m_cancelButton = new CStillButton(m_panel, kCancelButtonId, "Cancel");
    m_cancelButton->Disable();
    const wxFont font(wxFontInfo(7).Family(wxFONTFAMILY_SWISS).FaceName("Arial"));
    m_remainingText->SetFont(font);
    m_statusText->SetFont(font);
    m_cancelButton->SetFont(font);
    m_cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CancelTasksCommand(); });
    return m_progressBar && m_remainingText && m_statusText && m_cancelButton;
}

void CQuorlCommonView::LayoutViewPanel()
{
    if (!m_panel || !m_window || !m_progressBar || !m_remainingText || !m_statusText || !m_cancelButton)
        return;
    const wxSize size = m_panel->GetClientSize();
    const int cx = size.GetWidth();
    const int cy = size.GetHeight();
    const int height = GetStripHeight();
    const int top = cy - height;
    // The strip takes the bottom rows; the drawing window the rest above it.
    m_window->SetSize(0, 0, cx, std::max(top, 0));
    // Status text, bar, Cancel and remaining time from left to right.
    // The status text takes a third of the room left of Cancel (at most 200 pixels), more when its text
    // needs it, up to two thirds.
    const int room = std::max(cx - 210, 0);
    const int textWidth = m_statusText->GetTextExtent(m_statusText->GetLabel()).GetWidth() + 4;
    const int statusWidth = std::min(std::max(std::min(room / 3, 200), textWidth), room * 2 / 3);
    m_progressBar->SetSize(statusWidth, top, std::max(cx - 210 - statusWidth, 0), height);
    m_cancelButton->SetSize(cx - 210, top, 60, height);
    const int textHeight = m_remainingText->GetBestSize().GetHeight();
    const int textTop = top + std::max(height - textHeight, 0) / 2;
    m_remainingText->SetSize(cx - 150, textTop, 150, textHeight);
    m_statusText->SetSize(0, textTop, statusWidth, textHeight);
}

int CQuorlCommonView::GetStripHeight() const
{
    // At least kStripHeight; taller where the toolkit needs more room to draw the gauge and the button.
    int height = kStripHeight;
    if (m_cancelButton)
        height = std::max(height, m_cancelButton->GetBestSize().GetHeight());
    if (m_progressBar)
        height = std::max(height, m_progressBar->GetBestSize().GetHeight());
    return height;
}

void CQuorlCommonView::OnPanelSize(wxSizeEvent& event)
{
    event.Skip();
    LayoutViewPanel();
}

bool CQuorlCommonView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    DestroyCaptureDialog();
    StopMovieCapture();
    CancelTasks();
    Activate(false);
    if (deleteWindow && GetFrame())
    {
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    return true;
}

void CQuorlCommonView::OnDraw(wxDC* /*dc*/)
{
}

void CQuorlCommonView::OnActivateView(bool activate, wxView* activeView, wxView* deactiveView)
{
    wxView::OnActivateView(activate, activeView, deactiveView);
    // Each tab may record at once and their dialogs may lie one over another: the tab shown owns the one in
    // front. A view activated again while already current leaves the stacking as the user made it.
    if (activate && deactiveView != this && m_captureDialog && m_captureDialog->IsShown())
        m_captureDialog->Raise();
}

void CQuorlCommonView::OnUpdate(wxView* sender, wxObject* hint)
{
    wxView::OnUpdate(sender, hint);
    if (!m_initialUpdateDone)
        OnInitialUpdate();
    if (RedrawsOnUpdate(hint))
        RefreshViewWindow();
}

void CQuorlCommonView::OnInitialUpdate()
{
    m_initialUpdateDone = true;
    RegisterRenderOptions();
    LoadSimpleMeshes();
}

void CQuorlCommonView::RefreshViewWindow()
{
    if (m_window)
        m_window->Refresh(false);
}

wxPrintout* CQuorlCommonView::OnCreatePrintout()
{
    return new CQuorlViewPrintout(this);
}

void CQuorlCommonView::StartMovieCapture(CAviRecorder* writer, int framesPerSecond,
                                         std::vector<std::uint8_t>* buffer, int width, int height)
{
    if (m_movieWriter || !writer || framesPerSecond < 1)
        return;
    m_movieWriter = writer;
    m_movieBuffer = buffer;
    m_movieWidth = width;
    m_movieHeight = height;
    m_movieInterval = std::max(1000 / framesPerSecond, 10);
    m_movieTimer.StartOnce(m_movieInterval);
}

void CQuorlCommonView::StopMovieCapture()
{
    if (!m_movieWriter)
        return;
    m_movieTimer.Stop();
    m_movieWriter = nullptr;
    m_movieBuffer = nullptr;
}

void CQuorlCommonView::OnMovieTimer(wxTimerEvent& /*event*/)
{
    // A frame of another size than the movie's would show the view in a corner of stale pixels.
    if (m_movieWriter && m_captureDialog && m_captureDialog->StopIfSourceResized())
        return;
    const auto tick = std::chrono::steady_clock::now();
    if (m_movieWriter)
    {
        // A frame that cannot be written says so in front of the capture dialog, not behind it.
        const Platform::CScopedMessageOwner owner(m_captureDialog.get());
        OnMovieFrame();
    }
    // The next frame is due one interval after this one began; a frame that took longer is followed by a
    // short pause, in which the clicks and keys that came meanwhile (Stop) are handled.
    if (m_movieWriter)
    {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tick)
                .count();
        m_movieTimer.StartOnce(
            static_cast<int>(std::max<long long>(m_movieInterval - spent, kMovieMinimumPause)));
    }
    // A frame that could not be written stops the recording once (its message was shown).
    if (m_movieWriter && m_movieWriter->HasFailed())
    {
        if (m_captureDialog && m_captureDialog->IsRecording())
            m_captureDialog->StopRecording();
        else
            StopMovieCapture();
    }
}

void CQuorlCommonView::OnMovieFrame()
{
}

void CQuorlCommonView::CaptureImage(wxImage* /*image*/, CSGIImage* /*sgi*/, CRGBImage* /*rgb*/)
{
}

void CQuorlCommonView::CancelTasks()
{
    if (!m_tasksRunning)
        return;
    CancelTasksCommand();
    // Lets the UI thread handle its events until the tasks have ended, or the program does.
    while (m_tasksRunning && wxTheApp && wxApp::IsMainLoopRunning())
        wxTheApp->Yield(true);
}

void CQuorlCommonView::CancelTasksCommand()
{
    wxBusyCursor wait;
    std::lock_guard<std::mutex> lock(m_progressLock);
    ++m_cancelCount;
    m_progress.Cancel();
    ApplyProgressDisplay();
}

void CQuorlCommonView::HoldCancel(bool held)
{
    std::lock_guard<std::mutex> lock(m_progressLock);
    m_progress.HoldCancel(held);
    ApplyProgressDisplay();
}

Platform::MessageAnswer CQuorlCommonView::ShowHoldingCancel(const Platform::CMessage& message)
{
    HoldCancel(true);
    const Platform::MessageAnswer answer = Platform::ShowMessage(message);
    HoldCancel(false);
    return answer;
}

bool CQuorlCommonView::IsCancelRequested()
{
    std::lock_guard<std::mutex> lock(m_progressLock);
    return !m_progress.IsCancelEventSet();
}

bool CQuorlCommonView::IsCancelEventSet() const
{
    std::lock_guard<std::mutex> lock(m_progressLock);
    return m_progress.IsCancelEventSet();
}

CProgressStripState::CDisplay CQuorlCommonView::GetProgressDisplay() const
{
    std::lock_guard<std::mutex> lock(m_progressLock);
    return m_progress.GetDisplay();
}

void CQuorlCommonView::OnPinchGloveData()
{
}

void CQuorlCommonView::StartPinchGlove()
{
    StopSpin();
    if (Platform::ShowMessage("Load preset pinch glove orientation?", std::string(),
                              Platform::MessageButtons::YesNo,
                              Platform::MessageIcon::Question) != Platform::MessageAnswer::Yes)
        return;
    const Platform::CResource resource = Platform::FindResource("ORIENTATION", 151);
    Toolbox::CMemoryFile file;
    if (!resource.IsValid() || !file.Assign(resource.data, resource.size))
        return;
    int width = 0;
    int height = 0;
    if (ReadOrientation(file, width, height))
        ResizeFrame(width, height);
}

void CQuorlCommonView::StopPinchGlove()
{
}

void CQuorlCommonView::StopSpin()
{
}

bool CQuorlCommonView::ReadOrientation(Toolbox::CGenericFile& /*file*/, int& /*width*/, int& /*height*/)
{
    return false;
}

bool CQuorlCommonView::LoadOrientation(const std::string& /*path*/, int& /*width*/, int& /*height*/,
                                       std::string& error)
{
    error = "This window has no 3-D view that an orientation could be applied to.";
    return false;
}

bool CQuorlCommonView::SaveOrientation(const std::string& /*path*/, int /*width*/, int /*height*/,
                                       std::string& error)
{
    error = "This window has no 3-D view whose orientation could be saved.";
    return false;
}

void CQuorlCommonView::RegisterRenderOptions()
{
}

void CQuorlCommonView::RenderOptions()
{
}

void CQuorlCommonView::PrintPage(wxDC& /*dc*/, int /*pageWidth*/, int /*pageHeight*/, bool /*preview*/)
{
}

std::optional<std::string> CQuorlCommonView::GetRenderMessageString(int id)
{
    if (id >= RenderCommand::kFirst && id <= RenderCommand::kLast)
        return std::string("Toggles the selected rendering method");
    return std::nullopt;
}

void CQuorlCommonView::InitProgressManager(CProgressManager& manager)
{
    manager.SetProgressCallback(&CQuorlCommonView::OnProgressStep, this);
    manager.SetMessageCallback(&CQuorlCommonView::OnProgressMessage, this);
}

bool CQuorlCommonView::OnProgressStep(int step, int total, void* userData)
{
    auto* view = static_cast<CQuorlCommonView*>(userData);
    return view ? view->UpdateProgress(step, total) : true;
}

bool CQuorlCommonView::OnProgressMessage(const char* /*text*/, void* userData)
{
    // The text is not shown; the status lock only orders the messages of several workers.
    if (auto* view = static_cast<CQuorlCommonView*>(userData))
    {
        std::lock_guard<std::mutex> lock(view->m_statusLock);
    }
    return true;
}

bool CQuorlCommonView::UpdateProgress(int step, int total)
{
    std::lock_guard<std::mutex> lock(m_progressLock);
    const CProgressStripState::CDisplay before = m_progress.GetDisplay();
    m_progress.Update(step, total, Platform::GetTickCountMs());
    if (m_progress.GetDisplay() == before)
        return true;
    if (Platform::IsUiThread())
    {
        ApplyProgressDisplay();
        return true;
    }
    // The controls belong to the UI thread: the update is queued, and skipped when the view is gone.
    std::weak_ptr<CQuorlCommonView*> alive = m_alive;
    Platform::PostToUiThread(
        [alive]()
        {
            if (const std::shared_ptr<CQuorlCommonView*> view = alive.lock())
            {
                std::lock_guard<std::mutex> viewLock((*view)->m_progressLock);
                (*view)->ApplyProgressDisplay();
            }
        });
    return true;
}

void CQuorlCommonView::OnProgressTimer(wxTimerEvent& /*event*/)
{
    std::lock_guard<std::mutex> lock(m_progressLock);
    m_progress.Tick(Platform::GetTickCountMs());
    ApplyProgressDisplay();
}

void CQuorlCommonView::ApplyProgressDisplay()
{
    // Called on the UI thread with the lock held: the timer follows the run.
    if (m_progress.IsRunning() && !m_progressTimer.IsRunning())
        m_progressTimer.Start(250);
    else if (!m_progress.IsRunning() && m_progressTimer.IsRunning())
        m_progressTimer.Stop();
    if (!m_progressBar || !m_remainingText || !m_cancelButton)
        return;
    const CProgressStripState::CDisplay& display = m_progress.GetDisplay();
    if (m_progressBar->GetValue() != display.position)
        m_progressBar->SetValue(display.position);
    // A label set anew lays out the whole window again, which redraws every pane in it.
    const wxString text = Platform::ToWxString(display.text);
    if (m_remainingText->GetLabel() != text)
        m_remainingText->SetLabel(text);
    m_cancelButton->Enable(display.cancelEnabled);
}

void CQuorlCommonView::ShowStatusText(const std::string& text, const std::string& tip)
{
    if (!m_statusText)
        return;
    const wxString label = Platform::ToWxString(text);
    m_statusText->SetLabel(label);
    // The strip cuts a long sentence at its end; the whole of it shows when the pointer rests on it.
    if (label.empty())
        m_statusText->UnsetToolTip();
    else
        m_statusText->SetToolTip(tip.empty() ? label : Platform::ToWxString(tip));
    LayoutViewPanel();
}

std::string CQuorlCommonView::GetStatusText() const
{
    return m_statusText ? m_statusText->GetLabel().utf8_string() : std::string();
}

std::string CQuorlCommonView::GetStatusToolTip() const
{
    return m_statusText ? m_statusText->GetToolTipText().utf8_string() : std::string();
}

void CQuorlCommonView::BuildRenderMenu(wxMenuBar* menuBar)
{
    ::BuildRenderMenu(m_renderOptions, menuBar);
}

void CQuorlCommonView::OnRenderCommand(wxCommandEvent& event)
{
    int index = 0;
    int item = 0;
    if (!DecodeRenderCommand(event.GetId(), m_renderOptions.size(), index, item))
        return;
    CRenderOption& option = m_renderOptions[index];
    if (item == 0)
    {
        option.shown = !option.shown;
    }
    else if (static_cast<std::size_t>(item - 1) < option.itemValues.size())
    {
        const int value = option.itemValues[item - 1];
        if (!option.selectedValues.erase(value))
            option.selectedValues.insert(value);
        option.listValid = false;
    }
    RefreshViewWindow();
}

void CQuorlCommonView::OnUpdateRenderCommand(wxUpdateUIEvent& event)
{
    int index = 0;
    int item = 0;
    if (!DecodeRenderCommand(event.GetId(), m_renderOptions.size(), index, item))
        return;
    const CRenderOption& option = m_renderOptions[index];
    if (item == 0)
    {
        event.Check(option.shown);
        return;
    }
    const bool known = static_cast<std::size_t>(item - 1) < option.itemValues.size();
    event.Check(known && option.selectedValues.count(option.itemValues[item - 1]) > 0);
    event.Enable(option.shown);
}

void CQuorlCommonView::LoadSimpleMeshes()
{
    Toolbox::CSimpleMesh* meshes[] = {&m_handMeshes[0], &m_handMeshes[1], &m_arrowMesh};
    const int ids[] = {148, 149, 153};
    for (int i = 0; i < 3; ++i)
    {
        const Platform::CResource resource = Platform::FindResource("SIMPLEMESH", ids[i]);
        if (!resource.IsValid())
            return;
        std::vector<unsigned char> bytes(resource.data, resource.data + resource.size);
        meshes[i]->Serialize(bytes, false);
    }
}

namespace
{

// Whether a size set on frame is the size it gets: a tab of the main window keeps its page's size, and a
// maximised or full-screen window the screen's. Such a frame would answer the size set on it until the
// toolkit lays it out again, not the size it shows.
bool FrameTakesSize(wxWindow& frame)
{
    if (wxDynamicCast(&frame, wxMDIChildFrame) != nullptr && wxMDIParentFrame::IsTDI())
        return false;
    const auto* window = wxDynamicCast(&frame, wxTopLevelWindow);
    return window == nullptr || (!window->IsMaximized() && !window->IsFullScreen());
}

} // namespace

void CQuorlCommonView::ResizeFrame(int width, int height)
{
    if (GetFrame() && width > 0 && height > 0 && FrameTakesSize(*GetFrame()))
        GetFrame()->SetSize(width, height);
}

bool CQuorlCommonView::OpenOrientationFile(const std::string& path)
{
    m_orientationFileName = path;
    int width = 0;
    int height = 0;
    std::string error;
    if (!LoadOrientation(path, width, height, error))
    {
        ShowText("Could not open: " + path + (error.empty() ? std::string() : "\n" + error));
        return false;
    }
    ResizeFrame(width, height);
    // A window that cannot take the saved size (a tab, a maximised window) shows the view at its own: said.
    if (GetFrame() != nullptr)
    {
        const wxSize size = GetFrame()->GetSize();
        const std::size_t slash = path.find_last_of('/');
        const COrientationSizeWords said =
            DescribeOrientationSize(slash == std::string::npos ? path : path.substr(slash + 1), width, height,
                                    size.GetWidth(), size.GetHeight());
        if (!said.brief.empty())
            ShowStatusText(said.brief, said.full);
    }
    return true;
}

bool CQuorlCommonView::SaveOrientationFile(const std::string& path)
{
    m_orientationFileName = path;
    const wxSize size = GetFrame() ? GetFrame()->GetSize() : wxSize(0, 0);
    std::string error;
    if (!SaveOrientation(path, size.GetWidth(), size.GetHeight(), error))
    {
        ShowText("Could not save to: " + path + (error.empty() ? std::string() : "\n" + error));
        return false;
    }
    return true;
}

void CQuorlCommonView::OnOpenOrientation(wxCommandEvent& /*event*/)
{
    StopSpin();
    const wxFileName current(Platform::PathToWx(m_orientationFileName));
    wxFileDialog dialog(
        GetFrame(), wxFileSelectorPromptStr,
        Platform::PathToWx(Platform::GetFileDialogFolder(Platform::PathFromWx(current.GetPath()))),
        current.GetFullName(), kOrientationFilter, wxFD_OPEN);
    Platform::LetFiltersMatchStoredNames(dialog, kOrientationFilter);
    if (dialog.ShowModal() != wxID_OK)
        return;
    Platform::RememberFileDialogFolder(Platform::GetChosenPath(dialog));
    OpenOrientationFile(Platform::GetChosenPath(dialog));
}

void CQuorlCommonView::OnSaveOrientation(wxCommandEvent& /*event*/)
{
    StopSpin();
    const wxFileName current(Platform::PathToWx(m_orientationFileName));
    wxFileDialog dialog(
        GetFrame(), wxFileSelectorPromptStr,
        Platform::PathToWx(Platform::GetFileDialogFolder(Platform::PathFromWx(current.GetPath()))),
        current.GetFullName(), kOrientationFilter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    Platform::RememberFileDialogFolder(Platform::GetChosenPath(dialog));
    SaveOrientationFile(Platform::GetChosenPath(dialog));
}

bool CQuorlCommonView::WriteCaptureFile(const std::string& path, const CRGBImage& rgb, const CSGIImage& sgi,
                                        std::string& error)
{
    const std::string ending = path.size() >= 3 ? path.substr(path.size() - 3) : std::string();
    if (EqualNoCase(ending, "pbm"))
        return rgb.WritePPM(path, error);
    if (EqualNoCase(ending, "rgb"))
        return WriteSGIImage(sgi, path, error);
    if (EqualNoCase(ending, "bmp"))
        return WriteBMPFile(path, rgb, error);
    error = path + ": pictures are captured as PBM (.pbm), BMP (.bmp) or SGI (.rgb) files; give the name one "
                   "of these endings.";
    return false;
}

std::string CQuorlCommonView::WithCaptureEnding(const std::string& path, int filterIndex)
{
    static const char* const kEndings[] = {".pbm", ".bmp", ".rgb"};
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.find('.') != std::string::npos || filterIndex < 0 || filterIndex > 2)
        return path;
    return path + kEndings[filterIndex];
}

void CQuorlCommonView::OnCaptureImage(wxCommandEvent& /*event*/)
{
    wxImage image;
    CSGIImage sgi;
    CRGBImage rgb;
    CaptureImage(&image, &sgi, &rgb);
    wxFileDialog dialog(GetFrame(), wxFileSelectorPromptStr,
                        Platform::PathToWx(Platform::GetFileDialogFolder()), wxEmptyString, kCaptureFilter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    Platform::RememberFileDialogFolder(Platform::GetChosenPath(dialog));
    const std::string path = WithCaptureEnding(Platform::GetChosenPath(dialog), dialog.GetFilterIndex());
    std::string error;
    if (!WriteCaptureFile(path, rgb, sgi, error))
        ShowText("Unknown file type or error writing image.\n" + error, "Capture image");
}

void CQuorlCommonView::OnCaptureMovie(wxCommandEvent& /*event*/)
{
    if (!m_captureDialog)
        m_captureDialog = new CCaptureDialog(GetFrame(), this);
    m_captureDialog->SetSource(this, GetMovieSourceWindow());
    m_captureDialog->Show();
    m_captureDialog->Raise();
}

void CQuorlCommonView::OnUpdateCaptureMovie(wxUpdateUIEvent& event)
{
    // Also while the dialog is shown: the command brings it in front of another tab's dialog.
    event.Enable(true);
}

void CQuorlCommonView::OnPrint(wxCommandEvent& event)
{
    // The document manager prints with the page setup the user chose; the picture must hold still first.
    StopSpin();
    event.Skip();
}
