#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/weakref.h>

#include "views/CApplicationServices.h"
#include "views/CApplicationSettings.h"
#include "frame/CMainFrame.h"
#include "frame/CTessorelCommandLine.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CConfigSettingsStore;
class CHaptics;
class CPluginLibrary;
class CTessorelDocManager;
struct CMeshColorSetList;
class wxDocument;
class wxFileConfig;

// The application object: start-up and shut-down, the settings, the plug-in list, the document
// templates, the haptic device polled when idle, and the application's own commands.
//
// Start-up runs in StartUp, shut-down in ShutDown; OnInit and OnExit call them with the program's
// command line. A test may construct the object on its own wx event loop and call the two itself.
class CTessorelApp : public wxApp, public CApplicationServices
{
public:
    // The trackball's four cursor resources, handed to the trackball hook first at start-up.
    static constexpr std::array<int, 4> kTrackballCursorIds = {132, 130, 131, 133};

    CTessorelApp();
    ~CTessorelApp() override;

    bool OnInit() override;
    int OnExit() override;

    // Start-up, in this order: trackball cursors, configuration "Osvo"/"Tessorel" (at
    // $XDG_CONFIG_HOME/Osvo/Tessorel.conf, the folder created), the 16 recent files, the settings, the
    // plug-ins of the Plugins folder, the four document templates, the main frame, the command line
    // (a debug plug-in is loaded in addition; a bundle folder ends start-up). Then the main frame accepts
    // dropped files and is shown. In: arguments - the command line without the program name.
    // Returns false when the program is to end; shut-down has then run already.
    bool StartUp(const std::vector<std::string>& arguments);

    // Writes every setting and the recent files, unloads the plug-ins, closes what start-up opened.
    // The main frame is destroyed first if it still exists. Safe to call twice.
    void ShutDown();

    // Settings.
    CApplicationSettings& GetSettings() override { return m_settings; }
    const CApplicationSettings& GetSettings() const override { return m_settings; }
    void LoadSettings() { m_settings.Load(); }
    void SaveSettings() { m_settings.Save(); }
    std::string GetMissingValue() const override { return m_settings.GetMissingValue(); }

    // The configuration file's path: $XDG_CONFIG_HOME (or ~/.config) + "/Osvo/Tessorel.conf".
    static std::string GetConfigPath();

    // Plug-ins.
    // The folder "Plugins/" beside the program file, ending in '/'.
    std::string GetPluginFolder() const;

    // Loads every "*.so" of the plug-in folder under its file name, in the order the folder lists them.
    void ScanPlugins();

    // Loads one library into a new record that joins the list whatever the outcome; answers the load's
    // result.
    bool AddPlugin(const std::string& path, const std::string& displayName, bool debug);

    // Frees every library and empties the list.
    void UnloadPlugins();

    const std::vector<std::unique_ptr<CPluginLibrary>>& GetPlugins() const override { return m_plugins; }

    // The template bundle "pluginproject.bundle" beside the program.
    std::string GetPluginBundlePath() const;
    // Writes a new plug-in project from the bundle into projectsFolder/<safe name>/ under the wait cursor;
    // a failure (no bundle, a damaged one, an unsafe name, a write error) is reported. Returns success.
    bool UnpackPluginProject(const std::string& projectsFolder, const std::string& projectName, int projectType);

    // See CApplicationServices (CTessorelAppPlugins.cpp).
    bool LeaveWithRunningWorkers() override;
    // What ends the process at the end of LeaveWithRunningWorkers; unset: std::_Exit(0). A test replaces it.
    void SetProcessEnd(std::function<void()> end) { m_processEnd = std::move(end); }

    // Menu builders of the main frame and the project tree (see BuildPluginMenu, BuildMeshColorsMenu).
    void BuildPluginMenu(wxMenu& menu) const override;
    void BuildMeshColorsMenu(wxMenu& menu, const CMeshColorSetList* colorSets) const;

    // The haptic device, made on the first call.
    CHaptics& GetHaptics() override;

    // Opens a new empty document of the first template whose document name equals `name` (ignoring case);
    // null when there is none or the document could not be made.
    wxDocument* OpenDocumentOfType(const std::string& name) override;

    // The main frame's glove pose (CMainFrame::GetHandPose); false without a main frame.
    bool GetHandPose(int hand, const std::array<float, 6>& target, CHandPose& pose) const override;

    CMainFrame* GetMainFrame() const { return m_mainFrame.get(); }
    CTessorelDocManager* GetDocManager() const { return m_docManager.get(); }
    const CTessorelCommandLine& GetCommandLine() const { return m_commandLine; }

private:
    bool OpenConfiguration();
    void CloseConfiguration();
    void HandOverTrackballCursors();
    void LoadDebugPlugin();
    // Packs the plug-in project in folder into "pluginproject.bundle" beside the program; a failure is
    // reported and keeps an existing bundle.
    void PackPluginProject(const std::string& folder);

    void OnFileNew(wxCommandEvent& event);
    // File New of a project: the new-project dialog, an empty project file, then the file opened.
    void NewProject();
    void OnAbout(wxCommandEvent& event);
    void OnToggleAutoApplyRefine(wxCommandEvent& event);
    void OnToggleRedRotatingDiscs(wxCommandEvent& event);
    // "Plugin Manager...": the plug-in manager dialog (CTessorelAppPlugins.cpp).
    void OnPluginManager(wxCommandEvent& event);
    void OnUpdateAlwaysEnabled(wxUpdateUIEvent& event);
    void OnUpdateAutoApplyRefine(wxUpdateUIEvent& event);
    void OnUpdateRedRotatingDiscs(wxUpdateUIEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnIdle(wxIdleEvent& event);

    std::unique_ptr<CHaptics> m_haptics;
    CApplicationSettings m_settings;
    std::vector<std::unique_ptr<CPluginLibrary>> m_plugins;
    std::unique_ptr<wxFileConfig> m_config;
    // Words for the user when the configuration file could not be read, shown once the main frame is up.
    std::string m_configNotice;
    std::function<void()> m_processEnd;
    std::unique_ptr<CConfigSettingsStore> m_store;
    std::unique_ptr<CTessorelDocManager> m_docManager;
    wxWeakRef<CMainFrame> m_mainFrame;
    CTessorelCommandLine m_commandLine;
    bool m_platformInstalled = false;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CTessorelApp);
