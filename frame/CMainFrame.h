#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docmdi.h>
#include <wx/weakref.h>

#include "frame/CMainFrameSettings.h"
#include "views/ComputeHandPose.h"
#include "views/PinchGloveSample.h"

#include <array>
#include <functional>
#include <memory>

class CMdiClientHook;
class CQuorlCommonView;
class PinchGloveClient;
class CTessorelApp;

// The program's main window: menus, toolbar and status bar, the background of the document area, the
// glove and mail settings with the glove calibration box, and the options dialog. Glove samples arrive
// through OnGloveSample.
class CMainFrame : public wxDocMDIParentFrame
{
public:
    // Creates the window with its menus, toolbar and status bar and reads the main-frame settings.
    // In: app - the application (borrowed; outlives the frame); manager - the document manager.
    CMainFrame(CTessorelApp& app, wxDocManager* manager);
    ~CMainFrame() override;

    // The glove client calls this on the UI thread for every sample. While a calibration runs the
    // calibration box grows to hold both hands. The active view, if any, redraws its glove cursor.
    void OnGloveSample(const PinchGloveSample& sample);

    // The pose of glove hand `hand` (0 or 1) in the target box (minimum x, maximum x, minimum y, maximum y,
    // minimum z, maximum z), from the newest sample. False, and `pose` unchanged, for another hand or
    // when no sample has arrived.
    bool GetHandPose(int hand, const std::array<float, 6>& target, CHandPose& pose) const;

    // Reads or writes the main-frame values of the "Settings" section of the configuration.
    void LoadSettings();
    void SaveSettings() const;

    const CMainFrameSettings& GetSettings() const { return m_settings; }
    const CGloveCalibration& GetCalibrationBox() const { return m_settings.box; }
    bool IsCalibrating() const { return m_calibrating; }

    // Completes the "&Project" menus of the menu bar: the plug-in popup and the mesh-colour entry.
    void CompleteDynamicMenus();

    // Follows the active view (called when idle): when it changed, its rendering options are rebuilt into
    // the View menu of the menu bar shown (none when no view is active). Menus are rebuilt only here, never
    // while one of them opens.
    void SyncActiveView();
    // The caption follows the active document: "Tessorel - name", or "Tessorel" without one.
    void UpdateTitle();

private:
    void CreateBars();
    void LayoutClientArea();
    void UpdateBackground();
    void UpdateKeyIndicators();
    bool HasGloveClient() const { return m_gloveClient != nullptr; }
    void StopGloveClient();
    // Calls action for every open view derived from the common view (glove cursor on and off).
    void ForEachCommonView(const std::function<void(CQuorlCommonView&)>& action);

    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    // Tools > "&Blend Meshes...": the blend dialog, modal.
    void OnBlendMeshes(wxCommandEvent& event);
    void OnTreeProcessor(wxCommandEvent& event);
    void OnGloveConnect(wxCommandEvent& event);
    void OnGloveCalibrate(wxCommandEvent& event);
    void OnGloveReset(wxCommandEvent& event);
    void OnToggleToolBar(wxCommandEvent& event);
    void OnToggleStatusBar(wxCommandEvent& event);
    void OnUpdateGloveConnect(wxUpdateUIEvent& event);
    void OnUpdateGloveCalibrate(wxUpdateUIEvent& event);
    void OnUpdateAlwaysEnabled(wxUpdateUIEvent& event);
    void OnUpdateToolBar(wxUpdateUIEvent& event);
    void OnUpdateStatusBar(wxUpdateUIEvent& event);

    CTessorelApp& m_app;
    CMdiClientHook* m_background = nullptr;
    std::unique_ptr<PinchGloveClient> m_gloveClient;
    CMainFrameSettings m_settings;
    PinchGloveSample m_lastSample;
    bool m_hasSample = false;
    bool m_calibrating = false;
    // The view whose options the View menu shows.
    wxWeakRef<wxView> m_menuView;
    bool m_hasMenuView = false;
    // The project view whose line the status bar's first field shows (SyncActiveView); whether it was
    // still open at the last change of view.
    wxWeakRef<wxView> m_statusProject;
    bool m_hadStatusProject = false;

    wxDECLARE_EVENT_TABLE();
};
