#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "platform/CAviRecordingSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAviRecorder;
class CQuorlCommonView;

// The modeless "Capture to AVI" dialog of a view, titled with the view's document name: frame rate, file name
// and codec, Start and Stop. While it records, the source view hands it one frame per tick of its movie
// timer. Escape or the close box while recording stops the recording and closes the dialog, as Stop then
// Close do; destroying it stops a recording first.
class CCaptureDialog : public wxDialog
{
public:
    static constexpr int kCloseId = 1;
    static constexpr int kFrameRateId = 1009;
    static constexpr int kFileNameId = 1010;
    static constexpr int kStartId = 1011;
    static constexpr int kStopId = 1012;
    static constexpr int kBrowseId = 1013;
    static constexpr int kCodecId = 1014;

    // In: parent - the view's frame; view - the source view (borrowed; outlives the dialog).
    CCaptureDialog(wxWindow* parent, CQuorlCommonView* view);
    ~CCaptureDialog() override;

    // Sets the source view and the window whose client size sets the frame size (null: the view's own
    // drawing window). Ignored while recording.
    void SetSource(CQuorlCommonView* view, wxWindow* window);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // "&Start": takes the values from the controls and starts recording; a failure shows the reason and
    // "Error creating AVI file.  Check filename and fps." (caption "AVI Error"). A movie another recording
    // writes now is never a target: the user is offered a free numbered name or chooses another. A file of
    // that name (the last take) is replaced only when the user answers Yes to a question, unless it was just
    // chosen with Browse, whose file dialog asked. Answers whether it records.
    bool StartRecording();
    // "S&top": stops the view's frames and finishes the file; the dialog then says what the take holds and
    // whether the view kept the rate asked.
    void StopRecording();
    // Called by the view before each frame: when the source window's size no longer gives frames of the
    // movie's size, stops the recording (the movie keeps the frames taken, all of one size) and says so in a
    // box this dialog owns. Answers whether it stopped.
    bool StopIfSourceResized();

    bool IsRecording() const { return m_recording; }
    // The window whose client size sets the frame size; null: the view's drawing window.
    wxWindow* GetSourceWindow() const { return m_sourceWindow; }
    Platform::CAviRecordingSettings& GetSettings() { return m_settings; }
    const CAviRecorder* GetRecorder() const { return m_recorder.get(); }
    // The words about the last take; empty before one ended.
    std::string GetResultText() const { return m_result->GetLabel().utf8_string(); }

private:
    void CreateControls();
    // "Capture to AVI - <document name>": each tab's dialog says whose it is.
    void ShowViewInTitle(const CQuorlCommonView* view);
    void UpdateControls();
    void OnStart(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    // Whether a take may be recorded into path: yes when no recording (of another window or another program
    // on the machine) writes to it, or when the user takes the free name offered instead, which path then
    // holds (as does the file name box).
    bool MayRecordInto(std::string& path);
    // Whether the movie may be written to path: yes when no file is there or the user agrees to replace it.
    bool MayReplace(const std::string& path);

    Platform::CAviRecordingSettings m_settings;
    bool m_recording = false;
    CQuorlCommonView* m_view = nullptr;
    wxWindow* m_sourceWindow = nullptr;
    std::unique_ptr<CAviRecorder> m_recorder;
    std::vector<std::uint8_t> m_frameBuffer;
    // The file Browse's dialog last agreed to replace; cleared when a take starts.
    std::string m_replaceAgreed;
    wxTextCtrl* m_frameRate = nullptr;
    wxTextCtrl* m_fileName = nullptr;
    wxChoice* m_codec = nullptr;
    // What the last take holds ("take.avi: 72 frames, 3.6 s at 20 frames per second."), and the rate the
    // view could not keep.
    wxStaticText* m_result = nullptr;
};
