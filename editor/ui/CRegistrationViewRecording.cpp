// The project view's capture: pictures, movie frames and orientation files of the pane in the main slot,
// and the recording (record lock, render lock and record thread) that runs while a movie is captured.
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

bool CRegistrationView::LoadOrientation(const std::string& path, int& width, int& height, std::string& error)
{
    CRegistrationWindow* pane = GetPane(m_layout.GetPane(CPaneLayout::kMain));
    if (pane == nullptr)
    {
        error = "The project window shows no pane in its main place to apply the orientation to.";
        return false;
    }
    // The main pane, not the project window, takes the view: the window keeps its size.
    const CRegistrationWindow::CExtent extent = pane->GetBounds();
    pane->LockContext();
    const bool loaded = pane->GetContext().LoadOrientation(path, width, height, nullptr, error, &extent);
    pane->UnlockContext();
    width = 0;
    height = 0;
    if (loaded)
        pane->Refresh(false);
    return loaded;
}

bool CRegistrationView::SaveOrientation(const std::string& path, int /*width*/, int /*height*/,
                                        std::string& error)
{
    CRegistrationWindow* pane = GetPane(m_layout.GetPane(CPaneLayout::kMain));
    if (pane == nullptr)
    {
        error = "The project window shows no pane in its main place whose view could be saved.";
        return false;
    }
    const wxSize size = pane->GetSize();
    pane->LockContext();
    const bool saved =
        pane->GetContext().SaveOrientation(path, size.GetWidth(), size.GetHeight(), nullptr, error);
    pane->UnlockContext();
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
