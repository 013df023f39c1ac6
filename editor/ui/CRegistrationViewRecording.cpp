// The project view's capture: pictures and movie frames of the pane in the main slot, orientation files of
// the pane clicked last, and the recording (record lock, render lock and record thread) that runs while a
// movie is captured.
#include "editor/ui/CRegistrationView.h"

#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "views/CAviRecorder.h"
#include "views/CCaptureDialog.h"

namespace
{
constexpr std::chrono::milliseconds kRecordPeriod(500);
} // namespace

wxWindow* CRegistrationView::GetMovieSourceWindow() const
{
    return GetPane(m_layout.GetPane(CPaneLayout::kMain));
}

void CRegistrationView::CaptureImage(wxImage* image, CSGIImage* sgi, CRGBImage* rgb)
{
    if (CRegistrationWindow* pane = GetPane(m_layout.GetPane(CPaneLayout::kMain)))
        pane->CaptureImage(image, sgi, rgb);
}

int CRegistrationView::GetOrientationPane() const
{
    if (m_chosenPane >= 0 && m_chosenPane < 3 && m_layout.IsShown(m_layout.GetSlotOf(m_chosenPane)) &&
        GetPane(m_chosenPane) != nullptr)
        return m_chosenPane;
    return m_layout.GetPane(CPaneLayout::kMain);
}

namespace
{
// "pane A", for the words of the orientation commands.
std::string NamePane(int pane)
{
    return std::string("pane ") + "ABC"[pane];
}

// What the words add for a pane that is not the main one.
const char* SmallPaneWords(bool inMainSlot)
{
    return inMainSlot ? "" : ", the small pane clicked last";
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

bool CRegistrationView::LoadOrientation(const std::string& path, int& width, int& height, std::string& error)
{
    const int chosen = GetOrientationPane();
    CRegistrationWindow* pane = GetPane(chosen);
    if (pane == nullptr)
    {
        error = "The project window shows no pane to apply the orientation to.";
        return false;
    }
    // The main pane, not the project window, takes the view: the window keeps its size.
    const CRegistrationWindow::CExtent extent = pane->GetBounds();
    pane->LockContext();
    const bool loaded = pane->GetContext().LoadOrientation(path, width, height, nullptr, error, &extent);
    pane->UnlockContext();
    width = 0;
    height = 0;
    const bool main = chosen == m_layout.GetPane(CPaneLayout::kMain);
    if (loaded)
    {
        pane->Refresh(false);
        ShowStatusText("The orientation " + FileNameOf(path) + " was applied to " + NamePane(chosen) +
                       SmallPaneWords(main) + ".");
    }
    else
    {
        error += (error.empty() ? "" : " ") + std::string("Open orientation acts on ") + NamePane(chosen) +
                 SmallPaneWords(main) + ".";
    }
    return loaded;
}

bool CRegistrationView::SaveOrientation(const std::string& path, int /*width*/, int /*height*/,
                                        std::string& error)
{
    const int chosen = GetOrientationPane();
    CRegistrationWindow* pane = GetPane(chosen);
    if (pane == nullptr)
    {
        error = "The project window shows no pane whose view could be saved.";
        return false;
    }
    const wxSize size = pane->GetSize();
    pane->LockContext();
    const bool saved =
        pane->GetContext().SaveOrientation(path, size.GetWidth(), size.GetHeight(), nullptr, error);
    pane->UnlockContext();
    const bool main = chosen == m_layout.GetPane(CPaneLayout::kMain);
    if (saved)
        ShowStatusText("The orientation of " + NamePane(chosen) + SmallPaneWords(main) + (main ? "" : ",") +
                       " was saved to " + FileNameOf(path) + ".");
    return saved;
}

void CRegistrationView::StartMovieCapture(CAviRecorder* writer, int framesPerSecond,
                                          std::vector<std::uint8_t>* buffer, int width, int height)
{
    if (IsCapturingMovie() || writer == nullptr || framesPerSecond < 1)
        return;
    StartRecording();
    const CCaptureDialog* dialog = GetCaptureDialog();
    m_moviePane = dialog != nullptr && dialog->GetSourceWindow() != nullptr ? dialog->GetSourceWindow()
                                                                            : GetMovieSourceWindow();
    CQuorlCommonView::StartMovieCapture(writer, framesPerSecond, buffer, width, height);
}

void CRegistrationView::StopMovieCapture()
{
    // No frame timer event runs in between: both run on the UI thread.
    StopRecording();
    std::lock_guard<std::mutex> render(m_renderMutex);
    CQuorlCommonView::StopMovieCapture();
    m_moviePane = nullptr;
}

void CRegistrationView::OnMovieFrame()
{
    CAviRecorder* writer = GetMovieWriter();
    std::vector<std::uint8_t>* buffer = GetMovieBuffer();
    auto* pane = dynamic_cast<OpenGL::COpenGLWindow*>(m_moviePane.get());
    if (writer == nullptr || buffer == nullptr || pane == nullptr || buffer->size() < writer->GetImageSize())
        return;
    if (pane->CaptureMovieFrame(buffer->data(), GetMovieWidth(), GetMovieHeight()))
        writer->AddFrame(buffer->data());
}

void CRegistrationView::StartRecording()
{
    if (m_recording || !m_paneCAlive)
        return;
    m_recordMutex.lock();
    m_recording = true;
    m_recordThread = std::thread(&CRegistrationView::RecordThread, this, m_paneC, kRecordPeriod);
}

void CRegistrationView::StopRecording()
{
    if (!m_recording)
        return;
    m_recordMutex.unlock();
    m_recording = false;
    // The thread gets the lock within one period and ends; it must be gone before pane C or this view.
    if (m_recordThread.joinable())
        m_recordThread.join();
}

void CRegistrationView::RecordThread(CRegistrationView* view, OpenGL::COpenGLWindow* paneC,
                                     std::chrono::milliseconds period)
{
    while (!view->m_recordMutex.try_lock_for(period))
    {
        if (!paneC->LockContext())
            continue;
        view->m_renderMutex.lock();
        view->m_renderMutex.unlock();
        paneC->UnlockContext();
    }
    view->m_recordMutex.unlock();
}

bool CRegistrationView::LockRender()
{
    m_renderMutex.lock();
    return true;
}

void CRegistrationView::UnlockRender()
{
    m_renderMutex.unlock();
}

bool CRegistrationView::WaitRecordStop(int milliseconds)
{
    if (!m_recordMutex.try_lock_for(std::chrono::milliseconds(milliseconds)))
        return true;
    m_recordMutex.unlock();
    return false;
}

void CRegistrationView::OnUpdateRecord(wxUpdateUIEvent& event)
{
    // "Record" itself is never offered; its mark shows a running recording.
    event.Enable(false);
    event.Check(m_recording);
}
