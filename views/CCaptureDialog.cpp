#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/filename.h>

#include "views/CCaptureDialog.h"

#include "views/CAviRecorder.h"
#include "views/CQuorlCommonView.h"
#include "platform/Reporter.h"
#include "platform/wx/FileDialogFolder.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/WxPlatform.h"

namespace
{

const Platform::CAviWriter::Codec kCodecs[] = {Platform::CAviWriter::Codec::Uncompressed,
                                               Platform::CAviWriter::Codec::MotionJpeg};

} // namespace

CCaptureDialog::CCaptureDialog(wxWindow* parent, CQuorlCommonView* view)
    : wxDialog(parent, wxID_ANY, "Capture to AVI"), m_view(view)
{
    CreateControls();
    SetEscapeId(kCloseId);
    Bind(wxEVT_BUTTON, &CCaptureDialog::OnStart, this, kStartId);
    Bind(wxEVT_BUTTON, &CCaptureDialog::OnStop, this, kStopId);
    Bind(wxEVT_BUTTON, &CCaptureDialog::OnBrowse, this, kBrowseId);
    Bind(wxEVT_BUTTON, &CCaptureDialog::OnCloseButton, this, kCloseId);
    Bind(wxEVT_CLOSE_WINDOW, &CCaptureDialog::OnCloseWindow, this);
    // Escape stops a recording and closes, as Stop then Close do (the disabled Close button would not
    // take it).
    Bind(wxEVT_CHAR_HOOK,
         [this](wxKeyEvent& event)
         {
             if (event.GetKeyCode() != WXK_ESCAPE || !m_recording)
             {
                 event.Skip();
                 return;
             }
             StopRecording();
             Hide();
         });
    TransferDataToWindow();
    UpdateControls();
}

CCaptureDialog::~CCaptureDialog()
{
    if (m_recording)
        StopRecording();
}

void CCaptureDialog::CreateControls()
{
    auto* grid = new wxFlexGridSizer(3, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "&Frames per second:"), 0, wxALIGN_CENTER_VERTICAL);
    m_frameRate = new wxTextCtrl(this, kFrameRateId);
    grid->Add(m_frameRate, 1, wxEXPAND);
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_ANY, "File &name:"), 0, wxALIGN_CENTER_VERTICAL);
    m_fileName = new wxTextCtrl(this, kFileNameId, wxEmptyString, wxDefaultPosition, wxSize(240, -1));
    grid->Add(m_fileName, 1, wxEXPAND);
    grid->Add(new wxButton(this, kBrowseId, "&Browse"));
    grid->Add(new wxStaticText(this, wxID_ANY, "C&ompression:"), 0, wxALIGN_CENTER_VERTICAL);
    m_codec = new wxChoice(this, kCodecId);
    for (Platform::CAviWriter::Codec codec : kCodecs)
        m_codec->Append(Platform::CAviRecordingSettings::GetCodecName(codec));
    grid->Add(m_codec, 1, wxEXPAND);
    grid->AddSpacer(0);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kStartId, "&Start"), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, kStopId, "S&top"), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, kCloseId, "&Close"));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, 10);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
}

void CCaptureDialog::SetSource(CQuorlCommonView* view, wxWindow* window)
{
    if (m_recording)
        return;
    m_view = view;
    m_sourceWindow = window;
    UpdateControls();
}

bool CCaptureDialog::TransferDataToWindow()
{
    m_frameRate->ChangeValue(wxString::FromUTF8(m_settings.frameRateText));
    m_fileName->ChangeValue(Platform::PathToWx(m_settings.fileName));
    m_codec->SetSelection(m_settings.codec == Platform::CAviWriter::Codec::MotionJpeg ? 1 : 0);
    return true;
}

bool CCaptureDialog::TransferDataFromWindow()
{
    m_settings.frameRateText = m_frameRate->GetValue().utf8_string();
    m_settings.fileName = Platform::PathFromWx(m_fileName->GetValue());
    m_settings.codec = kCodecs[m_codec->GetSelection() == 1 ? 1 : 0];
    return true;
}

void CCaptureDialog::UpdateControls()
{
    FindWindow(kStartId)->Enable(!m_recording && m_view != nullptr);
    FindWindow(kStopId)->Enable(m_recording);
    for (int id : {kFrameRateId, kFileNameId, kBrowseId, kCodecId, kCloseId})
        FindWindow(id)->Enable(!m_recording);
}

bool CCaptureDialog::StartRecording()
{
    if (m_recording || !m_view)
        return false;
    // The boxes of a failed start stand in front of this dialog, which stays usable behind them.
    const Platform::CScopedMessageOwner owner(this);
    TransferDataFromWindow();
    std::string error;
    bool opened = false;
    auto recorder = std::make_unique<CAviRecorder>();
    if (m_settings.Validate(error))
    {
        recorder->SetFileName(m_settings.fileName);
        recorder->EnsureAviExtension();
        recorder->SetFramesPerSecond(
            Platform::CAviRecordingSettings::ParseFrameRate(m_settings.frameRateText));
        recorder->SetCodec(m_settings.codec);
        const wxWindow* source = m_sourceWindow ? m_sourceWindow : m_view->GetViewWindow();
        if (source)
            recorder->SetFrameSizeFromWindow(*source);
        opened = recorder->Open();
    }
    else
    {
        Platform::ShowMessage(error, std::string(), Platform::MessageButtons::Ok,
                              Platform::MessageIcon::Error);
    }
    if (!opened)
    {
        Platform::ShowMessage("Error creating AVI file.  Check filename and fps.", "AVI Error",
                              Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
        return false;
    }
    m_recorder = std::move(recorder);
    m_frameBuffer.assign(static_cast<std::size_t>(m_recorder->GetImageSize()), 0);
    m_recording = true;
    UpdateControls();
    m_view->StartMovieCapture(m_recorder.get(), m_recorder->GetFramesPerSecond(), &m_frameBuffer,
                              m_recorder->GetWidth(), m_recorder->GetHeight());
    return true;
}

void CCaptureDialog::StopRecording()
{
    if (!m_recording)
        return;
    if (m_view)
        m_view->StopMovieCapture();
    m_recorder->Close();
    m_recorder.reset();
    m_frameBuffer.clear();
    m_frameBuffer.shrink_to_fit();
    m_recording = false;
    UpdateControls();
}

bool CCaptureDialog::StopIfSourceResized()
{
    if (!m_recording || !m_view)
        return false;
    const wxWindow* source = m_sourceWindow ? m_sourceWindow : m_view->GetViewWindow();
    if (source == nullptr)
        return false;
    const wxSize size = CAviRecorder::GetFrameSizeOf(*source);
    if (size.GetWidth() == m_recorder->GetWidth() && size.GetHeight() == m_recorder->GetHeight())
        return false;
    const int frames = m_recorder->GetFrameCounter();
    const std::string file = m_recorder->GetFileName();
    const std::string was = std::to_string(m_recorder->GetWidth()) + " x " + std::to_string(m_recorder->GetHeight());
    StopRecording();
    const Platform::CScopedMessageOwner owner(this);
    Platform::ShowMessage("The view changed its size while it was being recorded, so the recording was stopped. "
                          "The movie \"" + file + "\" holds the " + std::to_string(frames) + " frame" +
                              (frames == 1 ? "" : "s") + " taken before, all of " + was +
                              " pixels. Keep the view's size while recording.",
                          "AVI Error", Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    return true;
}

void CCaptureDialog::OnStart(wxCommandEvent& /*event*/)
{
    StartRecording();
}

void CCaptureDialog::OnStop(wxCommandEvent& /*event*/)
{
    StopRecording();
}

void CCaptureDialog::OnBrowse(wxCommandEvent& /*event*/)
{
    // The file's name stays; the dialog opens where the file dialogs open, else in the file's own folder.
    const wxFileName current(m_fileName->GetValue());
    wxFileDialog dialog(
        this, wxFileSelectorPromptStr,
        Platform::PathToWx(Platform::GetFileDialogFolder(Platform::PathFromWx(current.GetPath()))),
        current.GetFullName(), "Avi files (*.avi)|*.avi|All files (*.*)|*.*",
        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    Platform::RememberFileDialogFolder(Platform::GetChosenPath(dialog));
    m_fileName->ChangeValue(Platform::PathToWx(Platform::GetChosenPath(dialog)));
}

void CCaptureDialog::OnCloseButton(wxCommandEvent& /*event*/)
{
    if (!m_recording)
        Hide();
}

void CCaptureDialog::OnCloseWindow(wxCloseEvent& /*event*/)
{
    // The close box stops a recording first, as Stop then Close do.
    StopRecording();
    Hide();
}
