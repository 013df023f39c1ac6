#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>
#include <wx/gauge.h>
#include <wx/weakref.h>

#include "platform/Reporter.h"
#include "views/CProgressStripState.h"
#include "views/CRenderOption.h"
#include "toolbox/CSimpleMesh.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CAviRecorder;
class CCaptureDialog;
class CProgressManager;
class CRGBImage;
class CSGIImage;
struct CMeshColorSetList;
namespace Toolbox
{
class CGenericFile;
}

// The base of every view: a window in a child frame with a progress strip along its bottom edge (bar,
// Cancel button, remaining-time text), the commands to open and save view orientations, capture the
// picture, record a movie and print, the rendering options with the menu that toggles them, the pinch-glove
// operations the main frame calls, and the small glyph meshes (glove hands, fat-vector arrow) the OpenGL
// view draws. Subclasses create the drawing window (CreateViewWindow) and override the virtual operations.
class CQuorlCommonView : public wxView
{
public:
    // Window and command ids. The strip's ids lie outside every command range of CommandIds.h, so no
    // command handler or update handler of a range reaches the strip's controls.
    static constexpr int kProgressBarId = 9000;
    static constexpr int kCancelButtonId = 9001;
    static constexpr int kMovieTimerId = 10001;
    static constexpr int kProgressTimerId = 10002;
    static constexpr int kStripHeight = 15; // the least height of the progress strip

    CQuorlCommonView();
    ~CQuorlCommonView() override;

    // Creates the child frame (an MDI child of the main frame, or a plain document frame when there is
    // none), the drawing window and the progress strip, and shows the frame. False when any of them cannot
    // be made.
    bool OnCreate(wxDocument* document, long flags) override;
    // Stops a recording, destroys the capture dialog, cancels the tasks and closes the frame.
    bool OnClose(bool deleteWindow) override;
    // The base draws nothing: views paint their own windows.
    void OnDraw(wxDC* dc) override;
    // The first update is the initial update; every update repaints the drawing window.
    void OnUpdate(wxView* sender, wxObject* hint) override;
    // A view whose tab comes forward brings its shown capture dialog in front of the other tabs' ones.
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;
    wxPrintout* OnCreatePrintout() override;

    // Registers the rendering options and loads the glyph meshes; runs once, at the first update after
    // creation (or right after creation when no update comes).
    virtual void OnInitialUpdate();

    // Starts handing frames to writer every 1000 / fps milliseconds (at least 10). Ignored while
    // capturing, with a null writer or a frame rate below 1.
    virtual void StartMovieCapture(CAviRecorder* writer, int framesPerSecond,
                                   std::vector<std::uint8_t>* buffer, int width, int height);
    // Stops the frame timer and forgets the writer and the buffer.
    virtual void StopMovieCapture();
    // Fills the outputs that are given with the view's picture; the base does nothing.
    virtual void CaptureImage(wxImage* image, CSGIImage* sgi, CRGBImage* rgb);
    // Cancels the view's running tasks (none are ever marked running; see the tasks-running flag).
    virtual void CancelTasks();
    virtual void OnPinchGloveData();
    // Offers the preset glove orientation (ORIENTATION 151) and applies it on Yes.
    virtual void StartPinchGlove();
    virtual void StopPinchGlove();
    virtual void StopSpin();
    // Orientation operations of the subclass; the base answers false, saying that the window has no view
    // to orient. Out: width, height - the stored window size (0 when the window keeps its size); error -
    // why a file was refused or could not be written.
    virtual bool ReadOrientation(Toolbox::CGenericFile& file, int& width, int& height);
    virtual bool LoadOrientation(const std::string& path, int& width, int& height, std::string& error);
    virtual bool SaveOrientation(const std::string& path, int width, int height, std::string& error);
    virtual void RegisterRenderOptions();
    virtual void RenderOptions();
    // Draws the printed page on the printer's DC (page in device pixels); the base does nothing.
    virtual void PrintPage(wxDC& dc, int pageWidth, int pageHeight, bool preview);
    // The colour sets the "&Mesh colors" menu offers for this view; the base offers none (false).
    virtual bool GetMeshColorSets(CMeshColorSetList& /*list*/) const { return false; }

    // "Toggles the selected rendering method" for the ids 10000..19999, nothing for others.
    static std::optional<std::string> GetRenderMessageString(int id);

    // Makes a worker's progress show in this view's strip.
    void InitProgressManager(CProgressManager& manager);
    // Progress callbacks (any thread); userData is the view. Both always answer true (go on).
    static bool OnProgressStep(int step, int total, void* userData);
    static bool OnProgressMessage(const char* text, void* userData);
    // Applies one progress report to the strip under the progress lock; answers true.
    bool UpdateProgress(int step, int total);
    // Shows text in the strip's status field and tip in its tooltip (no tip: text itself, whole where the
    // field cuts it) (UI thread only; "" empties both). Worker texts reported through OnProgressMessage are
    // not shown: a caller that wants its texts seen sends them here.
    void ShowStatusText(const std::string& text, const std::string& tip = {});
    std::string GetStatusText() const;
    std::string GetStatusToolTip() const;

    // Rebuilds the rendering-option entries of the View menu (see BuildRenderMenu).
    void BuildRenderMenu(wxMenuBar* menuBar);
    std::vector<CRenderOption>& GetRenderOptions() { return m_renderOptions; }

    // The orientation commands after their file dialogs: remember the path and load (resizing the frame to
    // the stored size where it can take it; a tab or a maximised window keeps its own, and the strip says
    // so when the sizes differ) or save (with the frame's outer size); a failure shows "Could not open: %s"
    // or "Could not save to: %s". Answer whether it worked.
    bool OpenOrientationFile(const std::string& path);
    bool SaveOrientationFile(const std::string& path);
    const std::string& GetOrientationFileName() const { return m_orientationFileName; }

    // Writes a captured picture by the path's last three characters (ignoring case): "pbm" binary PPM,
    // "rgb" SGI, "bmp" BMP. False for another ending (error names the types accepted) or a failed write
    // (error says why).
    static bool WriteCaptureFile(const std::string& path, const CRGBImage& rgb, const CSGIImage& sgi,
                                 std::string& error);
    // The path a capture is written to: a file name without an extension gets the one of the chosen
    // filter of the Capture dialog (0 ".pbm", 1 ".bmp", 2 ".rgb"); any other path is kept.
    static std::string WithCaptureEnding(const std::string& path, int filterIndex);

    // The Cancel button: resets the cancel event, disables the button and counts the press.
    void CancelTasksCommand();
    // Disables the Cancel button while held, for as long as a worker's question to the user is open (UI
    // thread): an answer given there is the way to stop, and a press behind it would take back what the
    // answer asked for. Released, the button is as the run left it.
    void HoldCancel(bool held);
    // Shows message (UI thread) with Cancel held while it is open, and answers what it was answered: a box
    // shown while a task's strip runs is answered there, and the time it stands open is not counted as work.
    Platform::MessageAnswer ShowHoldingCancel(const Platform::CMessage& message);
    // How often Cancel was pressed (any thread): a worker that sees the count change since its start stops
    // (see CViewTaskProgress).
    unsigned GetCancelCount() const { return m_cancelCount.load(); }
    // True once Cancel was pressed during the running report sequence (any thread; a worker's progress
    // callback asks this to stop).
    bool IsCancelRequested();

    // The progress strip's height in pixels: kStripHeight, or more where the gauge or the button needs it.
    int GetStripHeight() const;
    wxWindow* GetViewWindow() const { return m_window.get(); }
    wxWindow* GetViewPanel() const { return m_panel.get(); }
    // What the strip shows now (any thread; a copy taken under the progress lock).
    CProgressStripState::CDisplay GetProgressDisplay() const;
    bool IsCancelEventSet() const;
    bool IsCapturingMovie() const { return m_movieWriter != nullptr; }
    CCaptureDialog* GetCaptureDialog() const { return m_captureDialog.get(); }
    const Toolbox::CSimpleMesh& GetHandMesh(int hand) const { return m_handMeshes[hand == 1 ? 1 : 0]; }
    const Toolbox::CSimpleMesh& GetArrowMesh() const { return m_arrowMesh; }

protected:
    // Creates the drawing window in parent; the base makes a plain window.
    virtual wxWindow* CreateViewWindow(wxWindow* parent);
    // The frame of the view: a child of the MDI main frame when there is one, else a top-level frame.
    virtual wxFrame* CreateViewFrame(wxDocument* document);
    // Called on every tick of the movie timer while recording; the base does nothing.
    virtual void OnMovieFrame();
    // The window whose client size sets the movie's frame size, handed to the capture dialog each time
    // "Capture movie" shows it; null (the base): the view's drawing window.
    virtual wxWindow* GetMovieSourceWindow() const { return nullptr; }
    // Whether an update with hint redraws the whole drawing window (the base: always). A view whose
    // parts redraw themselves when they change answers false for the hints that change none of them.
    virtual bool RedrawsOnUpdate(wxObject* /*hint*/) const { return true; }
    // Reads SIMPLEMESH 148, 149 and 153 into the hand and arrow meshes; stops at the first missing one.
    void LoadSimpleMeshes();
    // Resizes the frame to width x height, keeping its top-left corner.
    void ResizeFrame(int width, int height);
    void RefreshViewWindow();

    CAviRecorder* GetMovieWriter() const { return m_movieWriter; }
    std::vector<std::uint8_t>* GetMovieBuffer() const { return m_movieBuffer; }
    int GetMovieWidth() const { return m_movieWidth; }
    int GetMovieHeight() const { return m_movieHeight; }

    std::vector<CRenderOption> m_renderOptions;
    // Render-option indices of the OpenGL view's own options.
    int m_boundingBoxOption = -1;
    int m_axesOption = -1;
    int m_gloveOption = -1;

private:
    bool CreateProgressStrip();
    void DestroyCaptureDialog();
    void LayoutViewPanel();
    void ApplyProgressDisplay();

    void OnPanelSize(wxSizeEvent& event);
    void OnOpenOrientation(wxCommandEvent& event);
    void OnSaveOrientation(wxCommandEvent& event);
    void OnCaptureImage(wxCommandEvent& event);
    void OnCaptureMovie(wxCommandEvent& event);
    void OnUpdateCaptureMovie(wxUpdateUIEvent& event);
    void OnRenderCommand(wxCommandEvent& event);
    void OnUpdateRenderCommand(wxUpdateUIEvent& event);
    // Print and Print Preview (the menus' ids): stop the spin, then the document manager prints.
    void OnPrint(wxCommandEvent& event);
    void OnMovieTimer(wxTimerEvent& event);
    // While a run goes on, the strip's time left is taken anew a few times a second (it counts down
    // between reports).
    void OnProgressTimer(wxTimerEvent& event);

    mutable std::mutex m_progressLock;
    std::mutex m_statusLock;
    CProgressStripState m_progress; // guarded by m_progressLock
    // The windows are the frame's; the references clear themselves when the frame goes first.
    wxWeakRef<CCaptureDialog> m_captureDialog;
    CAviRecorder* m_movieWriter = nullptr;
    std::vector<std::uint8_t>* m_movieBuffer = nullptr;
    wxTimer m_movieTimer;
    // Milliseconds from one movie frame to the next, and the least pause after a frame.
    int m_movieInterval = 50;
    static constexpr int kMovieMinimumPause = 10;
    wxTimer m_progressTimer; // runs while the strip shows a run
    int m_movieWidth = 0;
    int m_movieHeight = 0;
    wxWeakRef<wxWindow> m_panel;
    wxWeakRef<wxWindow> m_window;
    wxWeakRef<wxGauge> m_progressBar;
    wxWeakRef<wxStaticText> m_remainingText;
    wxWeakRef<wxStaticText> m_statusText;
    wxWeakRef<wxButton> m_cancelButton;
    std::string m_orientationFileName = "Default.ori";
    std::atomic<unsigned> m_cancelCount{0};
    bool m_tasksRunning = false; // no operation marks a view busy
    bool m_initialUpdateDone = false;
    // Lets calls posted from workers find out that the view is gone.
    std::shared_ptr<CQuorlCommonView*> m_alive;
    std::array<Toolbox::CSimpleMesh, 2> m_handMeshes;
    Toolbox::CSimpleMesh m_arrowMesh;

    wxDECLARE_EVENT_TABLE();
};
