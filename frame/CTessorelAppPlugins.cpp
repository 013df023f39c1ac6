// The application's plug-in manager command, the creation of a new plug-in project from the bundle
// beside the program, and leaving the program around a plug-in operation that does not end.
#include "frame/CTessorelApp.h"

#include "frame/CMainFrame.h"
#include "frame/CTessorelDocManager.h"
#include "editor/ui/CRegistrationDocument.h"
#include "platform/Reporter.h"
#include "pluginhost/PluginBundle.h"
#include "pluginhost/PluginManagerTexts.h"
#include "pluginhost/ui/CPluginManagerDialog.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>

std::string CTessorelApp::GetPluginBundlePath() const
{
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    return (program.GetPathWithSep() + "pluginproject.bundle").utf8_string();
}

bool CTessorelApp::UnpackPluginProject(const std::string& projectsFolder, const std::string& projectName,
                                       int projectType)
{
    std::string error;
    bool created = false;
    {
        wxBusyCursor wait;
        created = UnpackPluginBundle(GetPluginBundlePath(), projectsFolder, projectName, projectType, error);
    }
    if (!created)
    {
        Platform::ShowMessage(error);
        return false;
    }
    // Where it went, in the status bar and in a box the user confirms.
    const std::string folder = PluginManagerTexts::TargetFolder(projectsFolder, projectName);
    if (m_mainFrame)
        m_mainFrame->SetStatusText(wxString::FromUTF8("Plugin project created in " + folder), 0);
    std::string text = "The plugin project \"" + projectName + "\" was created in " + folder;
    if (projectType == kPluginProjectAllFiles)
        text += "\r\n\r\nIts CMakeLists.txt builds it: see the lines at its top.";
    Platform::ShowMessage(text);
    return true;
}

void CTessorelApp::OnPluginManager(wxCommandEvent&)
{
    // New projects go among the user's documents, not into the program's own plug-in folder.
    CPluginManagerDialog dialog(m_mainFrame.get(), m_plugins, GetPluginFolder(),
                                wxStandardPaths::Get().GetDocumentsDir().utf8_string(),
                                [this](const std::string& folder, const std::string& name, int type)
                                { UnpackPluginProject(folder, name, type); });
    dialog.ShowModal();
}

bool CTessorelApp::LeaveWithRunningWorkers()
{
    // What closing writes, without closing: a document destroyed or a plug-in unloaded under the worker
    // is not safe, and the worker cannot be stopped.
    for (wxDocument* document : m_docManager->GetDocumentsVector())
    {
        auto* project = dynamic_cast<CRegistrationDocument*>(document);
        if (project != nullptr ? !project->StoreForLeaving() : !document->OnSaveModified())
            return false;
    }
    SaveSettings();
    m_config->SetPath("/Recent File List");
    m_docManager->FileHistorySave(*m_config);
    m_config->SetPath("/");
    m_config->Flush();
    if (m_processEnd)
    {
        m_processEnd();
        return false;
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
