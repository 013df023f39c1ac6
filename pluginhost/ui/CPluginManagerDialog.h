#pragma once

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPluginLibrary;
class wxChoice;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

// "Plugin Manager": the plug-in folder, one line per loaded plug-in ("Loaded plugins:") and, when any, one per
// plug-in that was not loaded ("Plugins not loaded:"), with the selected one's information and load errors, and "Create New Plugin Project" (name, projects folder, type, where it will be created).
// Create runs the given function and leaves the dialog open. Reads the plug-in list, changes nothing.
class CPluginManagerDialog : public wxDialog
{
public:
    static constexpr int kFolderId = 1092;
    static constexpr int kPluginsId = 1093;
    static constexpr int kInformationId = 1094;
    static constexpr int kNameId = 1095;
    static constexpr int kProjectsFolderId = 1096;
    static constexpr int kTypeId = 1097;
    static constexpr int kTargetId = 1098;
    static constexpr int kCreateId = 1099;
    static constexpr int kBrowseId = 1013;
    // The plug-ins that were not loaded, with the reason shown as their information.
    static constexpr int kNotLoadedId = 1100;

    // Creates a project: (projects folder, project name as typed, project type 0 or 2).
    using CreateFunction = std::function<void(const std::string&, const std::string&, int)>;

    // pluginFolder - the folder the plug-ins are loaded from (shown only); projectsFolder - the projects
    // folder offered at first (the program passes the user's documents folder).
    CPluginManagerDialog(wxWindow* parent, const std::vector<std::unique_ptr<CPluginLibrary>>& plugins,
                         const std::string& pluginFolder, const std::string& projectsFolder,
                         CreateFunction create);

private:
    void OnSelchangePlugins(wxCommandEvent& event);
    void OnChangeText(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnCreate(wxCommandEvent& event);
    void UpdateTargetFolder();
    void ShowSelectedInformation();

    const std::vector<std::unique_ptr<CPluginLibrary>>& m_plugins;
    CreateFunction m_create;
    wxListBox* m_list = nullptr;
    wxStaticText* m_notLoadedLabel = nullptr;
    wxListBox* m_notLoaded = nullptr;
    wxTextCtrl* m_information = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_projectsFolder = nullptr;
    wxChoice* m_type = nullptr;
    wxStaticText* m_target = nullptr;
};
