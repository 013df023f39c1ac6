/*
 * Runs the recording of a view into an AVI file from a modeless window. Start moves the control
 * values into m_settings, settles which file may be written, opens a recorder on it and hands the
 * view pointers to that recorder and to a frame buffer kept here. Stop goes the other way: the
 * view lets go first, then the file is finished, its figures are shown and the recorder is
 * dropped. m_recording is the state they share: it decides which buttons are enabled, refuses a
 * second start or a change of source, and makes a stop without a recording do nothing.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/filename.h>

#include <cstdio>
#include <filesystem>

#include "views/CCaptureDialog.h"

#include "views/CAviRecorder.h"
#include "views/CQuorlCommonView.h"
#include "platform/Reporter.h"
#include "toolbox/WriteNewFile.h"
#include "platform/wx/FileDialogFolder.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/WxPlatform.h"

namespace
{

// The order matches the entries of the compression box: index 0 is uncompressed, index 1 is Motion
// JPEG. Both transfer methods rely on these two positions, so a new codec needs a change there
// too.
const Platform::CAviWriter::Codec kCodecs[] = {Platform::CAviWriter::Codec::Uncompressed,
                                               Platform::CAviWriter::Codec::MotionJpeg};

// What a finished take holds (frames: those its file holds), and whether the view kept the rate asked.
std::string DescribeTake(const std::string& file, int rate, int frames,
                         const Platform::CMovieFramePacer& pacer)
{
    char seconds[32];
    // The cast keeps the fraction: 72 frames at 20 per second give 3.6, where integer division
    // would give 3.
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(frames) / rate);
    // Only the name is shown, without its folder. The path is read as UTF-8 and the name written
    // back as UTF-8, so accented letters survive.
    std::string text = wxFileName(wxString::FromUTF8(file)).GetFullName().utf8_string() + ": " +
                       std::to_string(frames) + " frames, " + seconds + " s at " + std::to_string(rate) +
                       " frames per second.";
    if (pacer.RateNotKept())
    {
        char drawn[32];
        std::snprintf(drawn, sizeof drawn, "%.1f", pacer.GetPicturesPerSecond());
        text += std::string(" The view was drawn only ") + drawn +
                " times a second, so its pictures were "
                "repeated to keep the movie as long as the recording: a lower rate or a smaller view moves "
                "more smoothly.";
    }
    return text;
}

// What a take stopped by a failed write (a full disk) holds.
std::string DescribeKeptFrames(const std::string& file, int rate, int frames)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(frames) / rate);
    return "The recording stopped early: " +
           wxFileName(wxString::FromUTF8(file)).GetFullName().utf8_string() + " keeps the " +
           std::to_string(frames) + " frame" + (frames == 1 ? "" : "s") + " (" + seconds +
           " s) written before.";
}

} // namespace

// The controls are created first because filling and enabling them uses the member pointers and
// FindWindow, which need the controls to exist.
CCaptureDialog::CCaptureDialog(wxWindow* parent, CQuorlCommonView* view)
    : wxDialog(parent, wxID_ANY, "Capture to AVI"), m_view(view)
{
    CreateControls();
    // While nothing records, Escape acts as a click on Close and so ends in OnCloseButton, which
    // hides the dialog.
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
                 // Skipping passes the key on to the normal handling. Without it no key press
                 // would reach the text boxes.
                 event.Skip();
                 return;
             }
             StopRecording();
             Hide();
         });
    ShowViewInTitle(view);
    TransferDataToWindow();
    UpdateControls();
}

void CCaptureDialog::ShowViewInTitle(const CQuorlCommonView* view)
{
    wxString title = "Capture to AVI";
    if (view != nullptr && view->GetDocument() != nullptr)
        title += " - " + view->GetDocument()->GetUserReadableName();
    SetTitle(title);
}

// The view holds plain pointers to the recorder and the frame buffer, both of which die with this
// object, so a running capture has to end first.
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
    // Fills the third cell of a row that has no button, so that the next label starts a new row.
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
    m_result = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(360, -1));
    top->Add(m_result, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
}

// The source stays fixed during a take, because StopRecording must stop the same view that
// StartRecording started.
void CCaptureDialog::SetSource(CQuorlCommonView* view, wxWindow* window)
{
    if (m_recording)
        return;
    ShowViewInTitle(view);
    m_view = view;
    m_sourceWindow = window;
    UpdateControls();
}

bool CCaptureDialog::TransferDataToWindow()
{
    // ChangeValue, unlike SetValue, sends no text event, so filling the boxes does not look like
    // typing.
    m_frameRate->ChangeValue(wxString::FromUTF8(m_settings.frameRateText));
    m_fileName->ChangeValue(Platform::PathToWx(m_settings.fileName));
    m_codec->SetSelection(m_settings.codec == Platform::CAviWriter::Codec::MotionJpeg ? 1 : 0);
    return true;
}

bool CCaptureDialog::TransferDataFromWindow()
{
    m_settings.frameRateText = m_frameRate->GetValue().utf8_string();
    m_settings.fileName = Platform::PathFromWx(m_fileName->GetValue());
    // Whatever is not 1 counts as 0, so an empty selection (wxNOT_FOUND, -1) gives the
    // uncompressed codec and not an index outside the table.
    m_settings.codec = kCodecs[m_codec->GetSelection() == 1 ? 1 : 0];
    return true;
}

void CCaptureDialog::UpdateControls()
{
    // Start needs a view as well as an idle dialog. Every other control except Stop depends on the
    // recording state alone.
    FindWindow(kStartId)->Enable(!m_recording && m_view != nullptr);
    FindWindow(kStopId)->Enable(m_recording);
    for (int id : {kFrameRateId, kFileNameId, kBrowseId, kCodecId, kCloseId})
        FindWindow(id)->Enable(!m_recording);
}

// The new recorder stays local until it has opened its file. A refused or failed start therefore
// leaves m_recorder empty and the text about the last take in place, though m_settings already
// holds the values typed.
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
        // The extension is added before either question is asked, so both look at the name that
        // will be written.
        recorder->EnsureAviExtension();
        std::string target = recorder->GetFileName();
        if (!MayRecordInto(target))
            return false;
        // MayRecordInto may have put a numbered name into target, so the recorder takes it again
        // before the replace question.
        recorder->SetFileName(target);
        if (!MayReplace(recorder->GetFileName()))
            return false;
        recorder->SetFramesPerSecond(
            Platform::CAviRecordingSettings::ParseFrameRate(m_settings.frameRateText));
        recorder->SetCodec(m_settings.codec);
        // StopIfSourceResized picks its window by the same rule; the two must agree, or sizes of
        // different windows would be compared.
        const wxWindow* source = m_sourceWindow ? m_sourceWindow : m_view->GetViewWindow();
        if (source)
            recorder->SetFrameSizeFromWindow(*source);
        // Opening comes last because it needs the name, rate, codec and frame size set above.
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
    // An agreement from Browse covers one take. Starting again with the same name asks before
    // replacing the movie just made.
    m_replaceAgreed.clear();
    m_result->SetLabel(wxEmptyString);
    m_recorder = std::move(recorder);
    // The buffer gets its full size before the view receives its address, so there is room for a
    // whole image from the first frame on.
    m_frameBuffer.assign(static_cast<std::size_t>(m_recorder->GetImageSize()), 0);
    // Set before the view starts, so that a call back into this dialog from the capture already
    // finds it recording.
    m_recording = true;
    UpdateControls();
    m_view->StartMovieCapture(m_recorder.get(), m_recorder->GetFramesPerSecond(), &m_frameBuffer,
                              m_recorder->GetWidth(), m_recorder->GetHeight());
    return true;
}

// The path goes in as the wanted name and comes out changed only when the user accepts the name
// offered. On a refusal it is left as it was and the start is given up.
bool CCaptureDialog::MayRecordInto(std::string& path)
{
    const Platform::CLockHolder holder = Platform::CAviWriter::FindRecordingOf(path);
    if (!holder.held)
        return true;
    // The first numbered name that holds no file and no recording is offered.
    std::string offered;
    std::error_code error;
    // Tries the numbers 2 to 999 and stops at the first free one. If 2 exists as a file and 3 is
    // being recorded, 4 is offered; if none is free, the user is asked to type another name.
    for (int k = 2; k < 1000 && offered.empty(); ++k)
    {
        const std::string name = NumberedFileName(path, k);
        // The overload with an error code is used because it reports a failed lookup through that
        // argument instead of throwing.
        if (!std::filesystem::exists(std::filesystem::path(name), error) &&
            !Platform::CAviWriter::FindRecordingOf(name).held)
            offered = name;
    }
    const std::string said = Platform::CAviWriter::DescribeTargetInUse(path, holder);
    if (offered.empty())
    {
        Platform::ShowMessage(said + "\n\nChoose another file name for this take.", "Capture to AVI",
                              Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
        return false;
    }
    if (Platform::ShowMessage(said + "\n\nRecord this take as \"" + offered +
                                  "\" instead? Answer No to choose another file name yourself.",
                              "Capture to AVI", Platform::MessageButtons::YesNo,
                              Platform::MessageIcon::Question) != Platform::MessageAnswer::Yes)
        return false;
    path = offered;
    // The settings and the text box follow the accepted name, so the next Start begins from it and
    // not from the busy one.
    m_settings.fileName = offered;
    m_fileName->ChangeValue(Platform::PathToWx(offered));
    return true;
}

bool CCaptureDialog::MayReplace(const std::string& path)
{
    std::error_code error;
    // The comparison is of exact text: a name edited after Browse no longer matches, and the
    // question is asked if that file exists.
    if (path == m_replaceAgreed || !std::filesystem::exists(std::filesystem::path(path), error))
        return true;
    return Platform::ShowMessage("The movie \"" + path +
                                     "\" already exists (an earlier take?).\n\n"
                                     "Replace it with this recording? Answer No to keep it, then choose "
                                     "another file name.",
                                 "Capture to AVI", Platform::MessageButtons::YesNo,
                                 Platform::MessageIcon::Question) == Platform::MessageAnswer::Yes;
}

// The order matters: the view stops first so that it delivers no more frames, the last picture is
// then held from the buffer, and only after that is the file closed. The recorder and buffer are
// released at the end, once nothing uses them.
void CCaptureDialog::StopRecording()
{
    if (!m_recording)
        return;
    if (m_view)
        m_view->StopMovieCapture();
    // The movie lasts until Stop: the view's last picture is still in the buffer.
    m_recorder->HoldLastPictureUntilNow(m_frameBuffer.data());
    const bool failed = m_recorder->HasFailed();
    const bool closed = m_recorder->Close();
    // The take's figures are those of the file it finished.
    const std::string said =
        failed ? DescribeKeptFrames(m_recorder->GetFileName(), m_recorder->GetFramesPerSecond(),
                                    m_recorder->GetFramesKept())
               : DescribeTake(m_recorder->GetFileName(), m_recorder->GetFramesPerSecond(),
                              m_recorder->GetFramesKept(), m_recorder->GetPacer());
    if (closed || failed)
    {
        m_result->SetLabel(wxString::FromUTF8(failed && m_recorder->GetFramesKept() == 0
                                                  ? "The recording stopped, and no frame of it could be kept."
                                                  : said));
        // Breaks the text at 360 pixels, the width the label was created with. The dialog is then
        // laid out and fitted again, since a longer text takes more lines.
        m_result->Wrap(360);
        Layout();
        Fit();
    }
    m_recorder.reset();
    m_frameBuffer.clear();
    // clear alone keeps the memory reserved, and a frame of a large view can take megabytes.
    m_frameBuffer.shrink_to_fit();
    m_recording = false;
    UpdateControls();
}

// Answers false when nothing records or no window can be measured, and the recording goes on. The
// test is on the frame size that the window would give, not on the raw window size, so a resize
// that leaves the frame size equal does not stop the take.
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
    // These are copied now because StopRecording destroys the recorder they are read from.
    const int frames = m_recorder->GetFrameCounter();
    const std::string file = m_recorder->GetFileName();
    const std::string was =
        std::to_string(m_recorder->GetWidth()) + " x " + std::to_string(m_recorder->GetHeight());
    StopRecording();
    const Platform::CScopedMessageOwner owner(this);
    Platform::ShowMessage(
        "The view changed its size while it was being recorded, so the recording was stopped. "
        "The movie \"" +
            file + "\" holds the " + std::to_string(frames) + " frame" + (frames == 1 ? "" : "s") +
            " taken before, all of " + was + " pixels. Keep the view's size while recording.",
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
    // Cancelling leaves both the file name and an earlier agreement to replace as they were.
    if (dialog.ShowModal() != wxID_OK)
        return;
    Platform::RememberFileDialogFolder(Platform::GetChosenPath(dialog));
    m_fileName->ChangeValue(Platform::PathToWx(Platform::GetChosenPath(dialog)));
    // Kept with the extension added, because StartRecording adds it too before MayReplace compares
    // the two names.
    m_replaceAgreed = Platform::CAviRecordingSettings::EnsureAviExtension(Platform::GetChosenPath(dialog));
}

void CCaptureDialog::OnCloseButton(wxCommandEvent& /*event*/)
{
    if (!m_recording)
        Hide();
}

// The event is neither skipped nor answered with Destroy, so the dialog is only hidden and keeps
// its settings and last result for the next time it is shown.
void CCaptureDialog::OnCloseWindow(wxCloseEvent& /*event*/)
{
    // The close box stops a recording first, as Stop then Close do.
    StopRecording();
    Hide();
}
