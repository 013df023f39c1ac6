#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "frame/CTessorelApp.h"

#include "frame/CRecentFiles.h"

#include "views/BuildMeshColorsMenu.h"
#include "frame/BuildPluginMenu.h"
#include "frame/CAboutDlg.h"
#include "frame/CConfigSettingsStore.h"
#include "frame/OpenConfigurationFile.h"
#include "views/UnfinishedMovies.h"
#include "views/CHaptics.h"
#include "frame/CMainFrame.h"
#include "frame/CNewTypeDlg.h"
#include "frame/CTessorelDocManager.h"
#include "views/CTrackballHook.h"
#include "views/CommandIds.h"
#include "views/CreateHapticsDevice.h"
#include "frame/GateCommand.h"
#include "frame/RegisterDocTemplates.h"
#include "fields/CExtremalBlob.h"
#include "platform/KeepFreedMemory.h"
#include "platform/PrivateFolders.h"
#include "platform/ProgramArguments.h"
#include "platform/Reporter.h"
#include "platform/wx/WxPlatform.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/PluginBundle.h"
#include "pluginhost/PluginManagerTexts.h"
#include "pluginhost/ScanPluginFolder.h"
#include "project/CModelDatabase.h"
#include "project/ui/CNewProjectDialog.h"
#include "editor/ui/CRegistrationDocument.h"
#include "toolbox/CSimpleMesh.h"
#include "toolbox/gl/DrawSimpleMesh.h"
#include "toolbox/gl/InstallMeshRenderer.h"

#include <gsl/gsl_errno.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

// clang-format off
wxBEGIN_EVENT_TABLE(CTessorelApp, wxApp)
    EVT_MENU(CommandId::AppAbout, CTessorelApp::OnAbout)
    EVT_MENU(CommandId::AutoApplyRefine, CTessorelApp::OnToggleAutoApplyRefine)
    EVT_MENU(CommandId::RedRotatingDiscs, CTessorelApp::OnToggleRedRotatingDiscs)
    EVT_MENU(CommandId::PluginManager, CTessorelApp::OnPluginManager)
    EVT_UPDATE_UI(CommandId::FileNew, CTessorelApp::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(CommandId::FilePrintSetup, CTessorelApp::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(CommandId::AppAbout, CTessorelApp::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(CommandId::AutoApplyRefine, CTessorelApp::OnUpdateAutoApplyRefine)
    EVT_UPDATE_UI(CommandId::RedRotatingDiscs, CTessorelApp::OnUpdateRedRotatingDiscs)
    EVT_UPDATE_UI_RANGE(CommandId::FileMruFirst, CommandId::FileMruFirst + CommandId::FileMruCount - 1,
                        CTessorelApp::OnUpdateAlwaysEnabled)
    // Last: menu items and buttons that no update handler took follow the routing rule (GateCommand.h).
    EVT_UPDATE_UI(wxID_ANY, CTessorelApp::OnUpdateCommand)
    EVT_IDLE(CTessorelApp::OnIdle)
wxEND_EVENT_TABLE()
    // clang-format on

    CTessorelApp::CTessorelApp() = default;

CTessorelApp::~CTessorelApp()
{
    ShutDown();
}

bool CTessorelApp::OnInit()
{
    // wx's own command-line parsing is not used: the program knows only its two keywords.
    Platform::KeepFreedMemory();
    gsl_set_error_handler_off();
    SetAppName("Tessorel");
    SetVendorName("Osvo");
    Platform::SetApplicationTitle("Tessorel");
    Platform::InstallWxPlatform();
    m_platformInstalled = true;
    // The words as the system gave them, when main kept them: a file name that is not UTF-8 stays whole.
    std::vector<std::string> arguments;
    const std::vector<std::string>& given = Platform::GetProgramArguments();
    if (!given.empty() && given.size() == static_cast<std::size_t>(argc))
        arguments.assign(given.begin() + 1, given.end());
    else
        for (int i = 1; i < argc; ++i)
            arguments.push_back(argv[i].utf8_string());
    if (StartUp(arguments))
        return true;
    Platform::UninstallWxPlatform();
    m_platformInstalled = false;
    return false;
}

int CTessorelApp::OnExit()
{
    ShutDown();
    if (m_platformInstalled)
        Platform::UninstallWxPlatform();
    m_platformInstalled = false;
    return wxApp::OnExit();
}

bool CTessorelApp::StartUp(const std::vector<std::string>& arguments)
{
    // The mesh model draws through functions that the GL library provides.
    InstallMeshRenderer();
    Toolbox::CSimpleMesh::SetRenderFunction(Toolbox::DrawSimpleMesh);
    HandOverTrackballCursors();
    // Blob files of blended fields open through the blob registry.
    RegisterExtremalBlobTypes();
    if (!OpenConfiguration())
        return false;
    m_docManager = std::make_unique<CTessorelDocManager>();
    m_config->SetPath("/Recent File List");
    m_docManager->FileHistoryLoad(*m_config);
    m_config->SetPath("/");
    // The list reaches the file whenever it changes, not only at exit.
    if (auto* recent = dynamic_cast<CRecentFiles*>(m_docManager->GetFileHistory()))
        recent->KeepWrittenIn(m_config.get(), "/Recent File List");
    LoadSettings();
    // Every setting this copy holds goes to the file now (only keys the file lacks are new to it), so that
    // later writes carry only what the user changes and never another copy's change undone by a default.
    SaveSettings();
    // Private folders of programs of this user that were killed (plug-in copies, working files) go before
    // this program makes its own.
    Platform::RemoveAbandonedPrivateFolders();
    ScanPlugins();
    RegisterDocTemplates(*m_docManager);
    m_docManager->Bind(wxEVT_MENU, &CTessorelApp::OnFileNew, this, CommandId::FileNew);

    m_mainFrame = new CMainFrame(*this, m_docManager.get());
    m_mainFrame->SaveSettings();
    SetTopWindow(m_mainFrame.get());

    m_commandLine = CTessorelCommandLine();
    m_commandLine.Parse(arguments);
    LoadDebugPlugin();
    if (!m_commandLine.GetBundleFolder().empty())
    {
        PackPluginProject(m_commandLine.GetBundleFolder());
        ShutDown();
        return false;
    }
    // The plug-in list is complete now; the menus are completed again whenever they open.
    m_mainFrame->CompleteDynamicMenus();
    // No document is opened at start: file names on the command line have no effect.
    m_mainFrame->DragAcceptFiles(true);
    m_mainFrame->Show();
    // Plug-ins that did not load are said once, over the window, with their reasons.
    if (const std::string notLoaded = PluginManagerTexts::NotLoadedAtStart(m_plugins); !notLoaded.empty())
        Platform::ShowMessage(notLoaded, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    // Movies a killed copy of the program left unfinished are named (and removed, if the user agrees).
    CallAfter(
        [this]()
        {
            if (m_config)
                ReportUnfinishedMovies(*m_config);
        });
    if (!m_configNotice.empty())
    {
        // Said once the main window is up and drawn, so that the box stands in front of it and belongs to it.
        CallAfter([notice = std::exchange(m_configNotice, std::string())]()
                  { Platform::ShowMessage(notice, std::string(), Platform::MessageButtons::Ok,
                                          Platform::MessageIcon::Warning); });
    }
    return true;
}

void CTessorelApp::ShutDown()
{
    if (m_mainFrame)
        delete m_mainFrame.get();
    if (m_config == nullptr)
        return;
    SaveSettings();
    UnloadPlugins();
    if (m_docManager)
    {
        m_config->SetPath("/Recent File List");
        m_docManager->FileHistorySave(*m_config);
        m_config->SetPath("/");
        if (auto* recent = dynamic_cast<CRecentFiles*>(m_docManager->GetFileHistory()))
            recent->KeepWrittenIn(nullptr, {});
        m_docManager->Unbind(wxEVT_MENU, &CTessorelApp::OnFileNew, this, CommandId::FileNew);
        m_docManager.reset();
    }
    CloseConfiguration();
}

std::string CTessorelApp::GetConfigPath()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    wxString folder = configHome != nullptr && *configHome != '\0' ? wxString::FromUTF8(configHome)
                                                                   : wxFileName::GetHomeDir() + "/.config";
    return (folder + "/Osvo/Tessorel.conf").utf8_string();
}

bool CTessorelApp::OpenConfiguration()
{
    const wxFileName path(wxString::FromUTF8(GetConfigPath()));
    if (!wxFileName::DirExists(path.GetPath()))
        wxFileName::Mkdir(path.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    COpenedConfiguration opened = OpenConfigurationFile(path.GetFullPath().utf8_string());
    m_config = std::move(opened.config);
    m_configNotice = std::move(opened.notice);
    wxConfigBase::Set(m_config.get());
    m_store = std::make_unique<CConfigSettingsStore>(*m_config, "Settings");
    m_settings.AttachStore(m_store.get());
    return true;
}

void CTessorelApp::CloseConfiguration()
{
    m_settings.AttachStore(nullptr);
    m_store.reset();
    m_config->Flush();
    if (wxConfigBase::Get(false) == m_config.get())
        wxConfigBase::Set(nullptr);
    m_config.reset();
}

void CTessorelApp::HandOverTrackballCursors()
{
    Toolbox::SetTrackballCursors(kTrackballCursorIds[0], kTrackballCursorIds[1], kTrackballCursorIds[2],
                                 kTrackballCursorIds[3]);
}

std::string CTessorelApp::GetPluginFolder() const
{
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    return (program.GetPathWithSep() + "Plugins/").utf8_string();
}

void CTessorelApp::ScanPlugins()
{
    // Every entry named like a plug-in gets a record: one refused by the scan is listed with its reason.
    for (const SPluginFolderEntry& entry : ScanPluginFolder(GetPluginFolder()))
    {
        if (entry.refusal.empty())
        {
            AddPlugin(entry.path, entry.name, false);
            continue;
        }
        auto plugin = std::make_unique<CPluginLibrary>();
        plugin->Refuse(entry.path, entry.name, entry.refusal);
        m_plugins.push_back(std::move(plugin));
    }
}

bool CTessorelApp::AddPlugin(const std::string& path, const std::string& displayName, bool debug)
{
    auto plugin = std::make_unique<CPluginLibrary>();
    const bool loaded = plugin->Load(path, displayName, debug);
    m_plugins.push_back(std::move(plugin));
    return loaded;
}

void CTessorelApp::UnloadPlugins()
{
    for (const std::unique_ptr<CPluginLibrary>& plugin : m_plugins)
        plugin->Unload();
    m_plugins.clear();
}

void CTessorelApp::LoadDebugPlugin()
{
    const std::string& path = m_commandLine.GetDebugPluginPath();
    if (path.empty())
        return;
    // A failure is said with the other plug-ins' at the end of the start.
    AddPlugin(path, path + " (Debugging)", true);
}

void CTessorelApp::PackPluginProject(const std::string& folder)
{
    std::string error;
    if (!PackPluginBundle(folder, GetPluginBundlePath(), error))
        Platform::ShowMessage(error);
}

void CTessorelApp::BuildPluginMenu(wxMenu& menu) const
{
    ::BuildPluginMenu(menu, m_plugins);
}

void CTessorelApp::BuildMeshColorsMenu(wxMenu& menu, const CMeshColorSetList* colorSets) const
{
    ::BuildMeshColorsMenu(menu, colorSets);
}

CHaptics& CTessorelApp::GetHaptics()
{
    if (!m_haptics)
        m_haptics = CreateHapticsDevice(0);
    return *m_haptics;
}

bool CTessorelApp::GetHandPose(int hand, const std::array<float, 6>& target, CHandPose& pose) const
{
    return m_mainFrame && m_mainFrame->GetHandPose(hand, target, pose);
}

wxDocument* CTessorelApp::OpenDocumentOfType(const std::string& name)
{
    if (!m_docManager)
        return nullptr;
    for (wxDocTemplate* candidate : m_docManager->GetTemplatesVector())
    {
        if (!candidate->GetDocumentName().IsSameAs(wxString::FromUTF8(name), false))
            continue;
        wxDocument* document = candidate->CreateDocument(wxEmptyString, wxDOC_NEW);
        if (document == nullptr)
            return nullptr;
        document->SetDocumentName(candidate->GetDocumentName());
        if (!document->OnNewDocument())
        {
            document->DeleteAllViews();
            return nullptr;
        }
        return document;
    }
    return nullptr;
}

void CTessorelApp::OnFileNew(wxCommandEvent& /*event*/)
{
    std::vector<wxDocTemplate*> candidates;
    for (wxDocTemplate* candidate : m_docManager->GetTemplatesVector())
    {
        const wxString& name = candidate->GetDocumentName();
        if (!name.IsSameAs("Tree", false) && !name.IsSameAs("Image", false) && !name.IsSameAs("Ply", false))
            candidates.push_back(candidate);
    }
    if (candidates.empty())
    {
        Platform::ShowMessage("Failed to create empty document.");
        return;
    }
    wxDocTemplate* chosen = CNewTypeDlg::Choose(m_mainFrame.get(), candidates);
    if (chosen == nullptr)
        return;
    if (chosen->GetDocumentName().IsSameAs("Tessorel", false))
    {
        NewProject();
        return;
    }
    OpenDocumentOfType(chosen->GetDocumentName().utf8_string());
}

void CTessorelApp::NewProject()
{
    CNewProjectDialog dialog(m_mainFrame.get());
    // The project goes beside the open project (the active one first), else into the documents folder;
    // not where a file dialog last looked, which may be a folder of landmark files.
    std::string folder = wxStandardPaths::Get().GetDocumentsDir().utf8_string();
    std::vector<wxDocument*> documents{m_docManager->GetCurrentDocument()};
    for (wxDocument* document : m_docManager->GetDocumentsVector())
        documents.push_back(document);
    for (wxDocument* document : documents)
        if (auto* project = dynamic_cast<CRegistrationDocument*>(document);
            project != nullptr && !project->GetFilename().empty())
        {
            folder = std::filesystem::path(project->GetFilename().utf8_string()).parent_path().string();
            break;
        }
    dialog.settings.Initialize(folder);
    if (dialog.ShowModal() != wxID_OK)
        return;
    std::string error;
    const std::string path = dialog.settings.GetPath();
    if (!CModelDatabase::CreateNewFile(dialog.settings.GetDatabaseName(), path, error))
    {
        Platform::ShowMessage(error, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
        return;
    }
    m_docManager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
}

void CTessorelApp::OnAbout(wxCommandEvent& /*event*/)
{
    CAboutDlg dialog(m_mainFrame.get());
    dialog.ShowModal();
}

void CTessorelApp::OnToggleAutoApplyRefine(wxCommandEvent& /*event*/)
{
    m_settings.ToggleAutoApplyRefine();
}

void CTessorelApp::OnToggleRedRotatingDiscs(wxCommandEvent& /*event*/)
{
    m_settings.ToggleRedRotatingDiscs();
}

void CTessorelApp::OnUpdateAlwaysEnabled(wxUpdateUIEvent& event)
{
    event.Enable(true);
}

void CTessorelApp::OnUpdateAutoApplyRefine(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(m_settings.Get().autoApplyRefine);
}

void CTessorelApp::OnUpdateRedRotatingDiscs(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(m_settings.Get().redRotatingDiscs);
}

void CTessorelApp::OnUpdateCommand(wxUpdateUIEvent& event)
{
    GateCommand(event);
}

void CTessorelApp::OnIdle(wxIdleEvent& event)
{
    if (m_haptics)
        m_haptics->Update();
    event.Skip();
}
