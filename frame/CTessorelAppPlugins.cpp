// The application's plug-in manager command and the creation of a new plug-in project from the bundle
// beside the program.
#include "frame/CTessorelApp.h"

#include "frame/CMainFrame.h"
#include "platform/Reporter.h"
#include "pluginhost/PluginBundle.h"
#include "pluginhost/ui/CPluginManagerDialog.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

std::string CTessorelApp::GetPluginBundlePath() const
{
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    return (program.GetPathWithSep() + "pluginproject.bundle").utf8_string();
}

bool CTessorelApp::UnpackPluginProject(const std::string& projectsFolder, const std::string& projectName,
                                       int projectType)
{
    wxBusyCursor wait;
    std::string error;
    if (UnpackPluginBundle(GetPluginBundlePath(), projectsFolder, projectName, projectType, error))
        return true;
    Platform::ShowMessage(error);
    return false;
}

void CTessorelApp::OnPluginManager(wxCommandEvent&)
{
    CPluginManagerDialog dialog(m_mainFrame.get(), m_plugins, GetPluginFolder(),
                                [this](const std::string& folder, const std::string& name, int type)
                                { UnpackPluginProject(folder, name, type); });
    dialog.ShowModal();
}
