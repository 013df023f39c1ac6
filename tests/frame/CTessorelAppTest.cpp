// Start-up, commands and shut-down of the application object, run on the test program's wx event loop
// with the configuration in a temporary folder.
#include "AppTestFixture.h"
#include "common/AnswerModal.h"
#include "platform/wx/WxPlatform.h"
#include "PinchGloveTestServer.h"

#include "views/BuildMeshColorsMenu.h"
#include "frame/CAboutDlg.h"
#include "views/CHaptics.h"
#include "frame/CMainFrame.h"
#include "frame/COptionsDialog.h"
#include "frame/CTessorelApp.h"
#include "frame/CTessorelDocManager.h"
#include "views/CommandIds.h"
#include "frame/CreateMainToolBar.h"
#include "platform/PrivateFolders.h"
#include "platform/Reporter.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/PluginBundle.h"
#include "pluginhost/PluginManagerTexts.h"
#include "pluginhost/ui/CPluginManagerDialog.h"
#include "project/ui/CNewProjectDialog.h"
#include "toolbox/gl/CMeshDetailLevels.h"
#include "trees/ui/Screenshot.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <dlfcn.h>
#include <gsl/gsl_errno.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace
{

// Runs the application through start-up, menu commands and exit, and checks what shows in its
// menus, its messages, its settings and the configuration file. The class adds nothing to
// CAppTestFixture and only gives these tests a suite name of their own. Each test calls Start with
// the command-line arguments it needs. Configuration text, environment variables and test servers
// have to be in place before that call, because start-up reads them. Messages normally end up in
// m_reporter, where a test counts them and reads their text.
class CTessorelAppTest : public CAppTestFixture
{
};

// Finds a real shared library on this machine by asking the loader which file holds a GSL
// function. Such a file loads like a plug-in but has none of the plug-in exports, which is what
// the plug-in tests need. The result is empty when the loader can't name the file.
std::string LoadablePluginPath()
{
    Dl_info info{};
    // dladdr reports failure with 0, and a success can still leave the name null. Both are caught
    // here because building a std::string from a null pointer is undefined.
    if (dladdr(reinterpret_cast<void*>(&gsl_set_error_handler_off), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}

} // namespace

TEST_F(CTessorelAppTest, StartsWithTemplatesInOrderAndTheirFilters)
{
    // An ASSERT and not an EXPECT, because everything below goes through m_app and the main frame,
    // which a failed start doesn't provide.
    ASSERT_TRUE(Start());
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "Osvo")) << "the configuration folder is created";
    ASSERT_NE(nullptr, m_app->GetMainFrame());
    EXPECT_TRUE(m_app->GetMainFrame()->IsShown());
    EXPECT_TRUE(m_app->GetPlugins().empty()) << "no Plugins folder beside the test program";

    const wxDocTemplateVector templates = m_app->GetDocManager()->GetTemplatesVector();
    // The loop below indexes two arrays of four entries by template position, so a different count
    // has to end the test here. The position itself is checked too: a template moved in the list
    // fails even if its name and filter are right.
    ASSERT_EQ(4u, templates.size());
    const char* names[] = {"Tessorel", "Ply", "Tree", "Image"};
    const char* filters[] = {"*.tess", "*.ply;*.stl;*.obj", "*.tree", "*.bmp;*.pbm;*.ppm;*.rgb"};
    for (size_t i = 0; i < templates.size(); ++i)
    {
        EXPECT_EQ(names[i], templates[i]->GetDocumentName());
        EXPECT_EQ(filters[i], templates[i]->GetFileFilter());
    }

    struct PathCase
    {
        const char* path;
        const char* name; // null: no template
    };
    // The upper-case extensions show that matching ignores case, and stl and obj show that each
    // part of a filter with several patterns counts. The files need not exist, since only the path
    // is matched. A name without an extension matches no template.
    const PathCase paths[] = {{"/data/Skull.STL", "Ply"}, {"mesh.obj", "Ply"},     {"mesh.ply", "Ply"},
                              {"scan.PBM", "Image"},      {"x.bmp", "Image"},      {"study.tess", "Tessorel"},
                              {"family.tree", "Tree"},    {"noextension", nullptr}};
    for (const PathCase& c : paths)
    {
        SCOPED_TRACE(c.path);
        wxDocTemplate* found = m_app->GetDocManager()->FindTemplateForPath(c.path);
        if (c.name == nullptr)
        {
            EXPECT_EQ(nullptr, found);
            continue;
        }
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(c.name, found->GetDocumentName());
    }
}

TEST_F(CTessorelAppTest, MainFrameHasMenusToolbarAndStatusBar)
{
    ASSERT_TRUE(Start());
    CMainFrame* frame = m_app->GetMainFrame();
    wxMenuBar* bar = frame->GetMenuBar();
    // FindItem on the menu bar also searches submenus, so a command may move to another menu
    // without failing this test. It fails only when the command is gone altogether.
    for (int id : {CommandId::FileNew, CommandId::FileOpen, CommandId::FileClose, CommandId::FileSave,
                   CommandId::FilePrintSetup, CommandId::AppAbout, CommandId::AppExit, 2004, 2005, 2006, 2010,
                   2149, 2167, 2173})
        EXPECT_NE(nullptr, bar->FindItem(id)) << "menu command " << id;
    EXPECT_EQ(nullptr, bar->FindItem(CommandId::CustomPlugins)) << "the plug-in placeholder is replaced";
    int pluginPopups = 0;
    // Each comparison adds 0 or 1, so the sum counts the popups with this label. A sum of 1 rules
    // out both a popup that was never put in and one that was added twice.
    for (wxMenuItem* item : ProjectMenu().GetMenuItems())
        pluginPopups += item->IsSubMenu() && item->GetItemLabel() == "Custom &Plugins";
    EXPECT_EQ(1, pluginPopups);

    wxToolBar* toolBar = frame->GetToolBar();
    ASSERT_NE(nullptr, toolBar);
    const std::vector<int>& buttons = GetMainToolBarButtons();
    // Separators count as tools in wxToolBar, so the two sizes can be compared directly. The sizes
    // must agree before the loop asks for tools by position.
    ASSERT_EQ(buttons.size(), static_cast<size_t>(toolBar->GetToolsCount()));
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const wxToolBarToolBase* tool = toolBar->GetToolByPos(static_cast<int>(i));
        // A 0 in the button list stands for a separator, and any other value is the command id
        // expected at that position.
        if (buttons[i] == 0)
            EXPECT_TRUE(tool->IsSeparator()) << "position " << i;
        else
            EXPECT_EQ(buttons[i], tool->GetId()) << "position " << i;
    }
    EXPECT_TRUE(toolBar->FindById(2051)->GetNormalBitmap().IsOk());
    ASSERT_NE(nullptr, frame->GetStatusBar());
    EXPECT_EQ(4, frame->GetStatusBar()->GetFieldsCount());
}

TEST_F(CTessorelAppTest, CommandsWithoutHandlerAreGreyed)
{
    ASSERT_TRUE(Start());
    // These five commands must work with nothing open: no document, no view and no glove
    // connection. The ones checked after them each need something that is absent here.
    EXPECT_TRUE(UpdatedItem(CommandId::FileNew)->IsEnabled());
    EXPECT_TRUE(UpdatedItem(CommandId::FileOpen)->IsEnabled());
    EXPECT_TRUE(UpdatedItem(CommandId::AppAbout)->IsEnabled());
    EXPECT_TRUE(UpdatedItem(CommandId::Options)->IsEnabled());
    EXPECT_TRUE(UpdatedItem(CommandId::GloveReset)->IsEnabled());
    EXPECT_FALSE(UpdatedItem(CommandId::FileSave)->IsEnabled()) << "no document is open";
    EXPECT_FALSE(UpdatedItem(CommandId::GloveCalibrate)->IsEnabled()) << "no glove client";
    EXPECT_FALSE(UpdatedItem(2051)->IsEnabled()) << "a view command with no view";
    EXPECT_FALSE(UpdatedItem(2106)->IsEnabled()) << "a project-tree command with no tree";

    EXPECT_FALSE(UpdatedItem(CommandId::RedRotatingDiscs)->IsChecked());
    // The item is read before and after the command, so the test shows a real change from off to
    // on. The settings are compared as well, because a tick in the menu alone would not prove that
    // the value was stored.
    SendCommand(CommandId::RedRotatingDiscs);
    EXPECT_TRUE(UpdatedItem(CommandId::RedRotatingDiscs)->IsChecked());
    EXPECT_TRUE(m_app->GetSettings().Get().redRotatingDiscs);
}

TEST_F(CTessorelAppTest, FileNewMakesAProjectAndDroppedFilesReportWhyNothingOpened)
{
    ASSERT_TRUE(Start());
    // File New goes straight to the only project template: the new-project dialog, then the new file opens.
    CModalDialogActor actor(
        [&](wxDialog& dialog)
        {
            static_cast<wxTextCtrl*>(dialog.FindWindow(CNewProjectDialog::kNameId))->SetValue("fresh");
            static_cast<wxTextCtrl*>(dialog.FindWindow(CNewProjectDialog::kFolderId))
                ->SetValue(m_folder.string());
            // OK is sent as a button event and not through EndModal, so that the dialog's own OK
            // handling runs, with its checks and the creation of the project. EndModal would close
            // the dialog and skip all that.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog.FindWindow(wxID_OK));
            dialog.ProcessWindowEvent(ok);
        });
    // The actor has to exist before this command is sent: the dialog is modal and holds the call
    // until something closes it.
    SendCommand(CommandId::FileNew);
    EXPECT_TRUE(actor.HasActed());
    EXPECT_TRUE(m_reporter.Texts().empty());
    ASSERT_EQ(1u, m_app->GetDocManager()->GetDocumentsVector().size());
    EXPECT_TRUE(std::filesystem::exists(m_folder / "fresh.tess"));
    // The argument forces the documents closed even if one would refuse. The events drained
    // afterwards finish the delayed deletion of windows, so the drop below starts with no document
    // open.
    m_app->GetDocManager()->CloseDocuments(true);
    DrainEvents();

    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{"/data/skull.PLY"}); // the event owns the list
    // The upper-case extension still picks the mesh template. The file doesn't exist, so reading
    // it fails and exactly one message is expected.
    m_app->GetMainFrame()->ProcessWindowEvent(drop);
    ASSERT_EQ(1u, m_reporter.Texts().size()) << "the mesh document names the file it could not read";
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("skull.PLY")) << m_reporter.Texts()[0];

    EXPECT_EQ(nullptr, m_app->OpenDocumentOfType("Spreadsheet"));
    // Covers both attempts above: neither the mesh that could not be read nor the unknown type
    // name may leave a document in the manager.
    EXPECT_TRUE(m_app->GetDocManager()->GetDocumentsVector().empty());
}

TEST_F(CTessorelAppTest, DebugPluginThatFailsToLoadIsReportedAndKept)
{
    // Start must still succeed, since a broken plug-in doesn't keep the program from running. The
    // plug-in tests spell the option as -DebugPlugin, debugplugin and /debugplugin, so the leading
    // sign and the letter case must not matter. The last argument is a plain file name, which is
    // checked at the end.
    ASSERT_TRUE(Start({"-DebugPlugin", "/nonexistent/broken.so", "skull.ply"}));
    ASSERT_EQ(1u, m_reporter.Texts().size());
    // The whole text is compared, including the \r\n line ends and the reason in the system
    // loader's own words. A change to the wording or the layout of the start message has to be
    // made here too.
    EXPECT_EQ(
        "A plug-in was not loaded, so its operations are not offered under Custom Plugins:\r\n\r\n"
        "/nonexistent/broken.so (Debugging):\r\nThe plug-in file /nonexistent/broken.so was not loaded:\r\n"
        "/nonexistent/broken.so: cannot open shared object file: No such file or directory\r\n\r\n"
        "Tools > Plugin Manager... keeps these details.",
        m_reporter.Texts()[0]);
    // The failed plug-in keeps its place in the list, because its label and error text are read
    // from there later.
    ASSERT_EQ(1u, m_app->GetPlugins().size());
    const CPluginLibrary& plugin = *m_app->GetPlugins()[0];
    EXPECT_FALSE(plugin.IsLoaded());
    EXPECT_EQ("/nonexistent/broken.so (Debugging)", plugin.GetFileLabel());
    EXPECT_EQ("The plug-in file /nonexistent/broken.so was not loaded:\r\n"
              "/nonexistent/broken.so: cannot open shared object file: No such file or directory\r\n",
              plugin.GetErrorText())
        << "the system loader's reason follows";
    EXPECT_EQ(nullptr, ProjectMenu().FindItem(CommandId::PluginCommandFirst)) << "a plug-in not loaded gets no menu";
    EXPECT_TRUE(m_app->GetDocManager()->GetDocumentsVector().empty()) << "file names open nothing";
}

// A plug-in file every user may write, named by debugplugin: it is not run, and the start says so once, over
// the window, with the rule's reason; the Plugin Manager keeps the details.
TEST_F(CTessorelAppTest, APluginTheRuleRefusesIsSaidAtStartWithItsReason)
{
    const std::string open = ScratchFile("open.so");
    // The copy is of a library that does load, so the refusal can only come from its permissions
    // and not from a damaged file.
    std::filesystem::copy_file(LoadablePluginPath(), open);
    // Sets the mode to exactly 0666, read and write for owner, group and others. An explicit
    // change of permissions isn't reduced by the umask, so the file is writable by every user on
    // any test machine.
    std::filesystem::permissions(
        open, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::group_write |
                  std::filesystem::perms::others_read | std::filesystem::perms::others_write);
    ASSERT_TRUE(Start({"debugplugin", open}));
    ASSERT_EQ(1u, m_reporter.Texts().size());
    const std::string said = m_reporter.Texts()[0];
    // The text stops at the opening bracket because the words after it are not compared. The same
    // string is looked for in the start message and again in the Plugin Manager, so both must give
    // the same reason.
    const std::string reason = open + " can be written by every user (";
    EXPECT_EQ(0u,
              said.find("A plug-in was not loaded, so its operations are not offered under Custom "
                        "Plugins:\r\n\r\n" +
                        open + " (Debugging):\r\nThe plug-in file " + open + " was not loaded:\r\n" + reason))
        << said;
    EXPECT_NE(std::string::npos, said.find("(chmod o-w " + open + ")")) << said;
    EXPECT_NE(std::string::npos, said.find("\r\n\r\nTools > Plugin Manager... keeps these details.")) << said;
    ASSERT_EQ(1u, m_app->GetPlugins().size());
    EXPECT_FALSE(m_app->GetPlugins()[0]->IsLoaded());
    // The Plugin Manager agrees with the start box: not among the loaded plug-ins, listed as not loaded
    // with the rule's reason; and Custom Plugins offers nothing of it.
    wxArrayString loaded;
    wxArrayString notLoaded;
    std::string information;
    bool notLoadedShown = false;
    CModalDialogActor act(
        [&](wxDialog& dialog)
        {
            // The lambda copies what the dialog shows into variables outside it, and the checks
            // run after the command returns. The controls belong to the dialog and must not be
            // used once it has closed.
            loaded = static_cast<wxListBox*>(dialog.FindWindow(CPluginManagerDialog::kPluginsId))->GetStrings();
            auto* list = static_cast<wxListBox*>(dialog.FindWindow(CPluginManagerDialog::kNotLoadedId));
            notLoaded = list->GetStrings();
            notLoadedShown = list->IsShown();
            information =
                static_cast<wxTextCtrl*>(dialog.FindWindow(CPluginManagerDialog::kInformationId))->GetValue().utf8_string();
            Screenshot(dialog, "plugin-manager-not-loaded");
            dialog.EndModal(wxID_OK);
        });
    SendCommand(CommandId::PluginManager);
    ASSERT_TRUE(act.HasActed());
    EXPECT_TRUE(loaded.empty());
    ASSERT_EQ(1u, notLoaded.size());
    // The entry carries two notes: (Debugging) comes from the command-line option, and (not
    // loaded) from the outcome.
    EXPECT_EQ(open + " (Debugging) (not loaded)", notLoaded[0].utf8_string());
    EXPECT_TRUE(notLoadedShown);
    EXPECT_EQ(0u, information.find("Plugin file: " + open + " (Debugging)\r\nNot loaded")) << information;
    EXPECT_NE(std::string::npos, information.find(reason)) << information;
    // The library was never loaded, so there is no version to show and the line must be left out
    // altogether.
    EXPECT_EQ(std::string::npos, information.find("Plugin Version")) << information;
    EXPECT_EQ(nullptr, ProjectMenu().FindItem(CommandId::PluginCommandFirst)) << "no menu for it";
}

TEST_F(CTessorelAppTest, DebugPluginJoinsThePluginMenu)
{
    const std::string path = LoadablePluginPath();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(Start({"/debugplugin", path}));
    // A library without the plug-in's exports loads with errors, and the start says so.
    ASSERT_EQ(1u, m_reporter.Texts().size());
    // Only the beginning of the message is compared. The first missing export is named there, and
    // further lines may follow it.
    EXPECT_EQ(0u,
              m_reporter.Texts()[0].find("A plug-in was loaded with errors; what it offers is under Custom "
                                         "Plugins:\r\n\r\n" +
                                         path + " (Debugging):\r\nMissing GetPluginVersion() method\r\n"))
        << m_reporter.Texts()[0];
    ASSERT_EQ(1u, m_app->GetPlugins().size());
    // Missing exports are errors but don't count as a failed load. This is the difference from the
    // tests above, where the file was never loaded and no menu was made.
    EXPECT_TRUE(m_app->GetPlugins()[0]->IsLoaded());

    wxMenu& project = ProjectMenu();
    wxMenuItem* information = project.FindItem(CommandId::PluginCommandFirst);
    ASSERT_NE(nullptr, information);
    EXPECT_EQ("&Information...", information->GetItemLabel());
    bool named = false;
    for (wxMenuItem* item : project.GetMenuItems())
    {
        if (item->IsSubMenu() && item->GetItemLabel() == "Custom &Plugins")
        {
            ASSERT_EQ(1u, item->GetSubMenu()->GetMenuItemCount());
            wxMenuItem* entry = item->GetSubMenu()->FindItemByPosition(0);
            // The submenu under the plug-in's entry must be the very menu that holds the
            // Information command. This ties the command id to this plug-in and not to some other
            // part of the project menu.
            EXPECT_EQ(information->GetMenu(), entry->GetSubMenu());
            // The library has no plug-in exports, so the loader names it as broken.
            named = entry->GetItemLabelText() == "(Error with this plugin) (debug)";
        }
    }
    // The flag stays false if the loop never meets the popup, so the checks inside the loop can't
    // be skipped unnoticed.
    EXPECT_TRUE(named);
}

// A program killed while its debug plug-in was loaded left the plug-in's private copy behind (its process id
// now runs another program, started at another time): the next start removes it and keeps its own copy.
TEST_F(CTessorelAppTest, StartRemovesThePluginCopiesOfKilledPrograms)
{
    const std::string path = LoadablePluginPath();
    ASSERT_FALSE(path.empty());
    // Has to come before Start, so that the plug-in copies go to a cache folder of this test and
    // the user's own cache is left alone.
    SetEnvironment("XDG_CACHE_HOME", ScratchFile("cache"));
    const std::filesystem::path cache = ScratchFile("cache/Tessorel");
    const std::string prefix =
        "Tessorel-Plugin-" + Platform::GetPrivateFolderMachine() + "-" + std::to_string(::getpid()) + "-";
    // The name carries this machine and the id of the running test process, but another last part.
    // With process id 4321 it ends in -4321-1-abcdef. A start that looked only at whether process
    // 4321 is alive would wrongly keep the folder.
    const std::filesystem::path left = cache / (prefix + "1-abcdef");
    std::filesystem::create_directories(left);
    std::filesystem::permissions(left, std::filesystem::perms::owner_all);
    // The temporary stream closes the file at the end of the statement. With a file inside, the
    // folder can't be removed as an empty one, so its contents have to go too.
    std::ofstream(left / "broken.so") << "left behind";
    ASSERT_TRUE(Start({"/debugplugin", path}));
    EXPECT_FALSE(std::filesystem::exists(left));
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        kept.push_back(entry.path().filename().string());
    ASSERT_EQ(1u, kept.size());
    // The folder that stays begins with the same prefix as the one removed, so machine and process
    // id alone can't have decided which one went. Comparing with 0 tests that the name starts with
    // the prefix.
    EXPECT_EQ(0u, kept[0].rfind(prefix, 0)) << kept[0];
    EXPECT_FALSE(std::filesystem::is_empty(cache / kept[0]))
        << "the debug plug-in's copy stays for a debugger";
}

TEST_F(CTessorelAppTest, MeshColorsEntryBecomesTheColourSetsAndComesBack)
{
    ASSERT_TRUE(Start());
    wxMenu& project = ProjectMenu();
    CMeshColorSetList sets;
    sets.names = {"Curvature", "Scan texture"};
    sets.current = 1;
    m_app->BuildMeshColorsMenu(project, &sets);
    // FindChildItem looks only at the menu's own items, while FindItem also searches its submenus.
    // The placeholder must be gone from this level, and the colour sets may sit at any depth.
    EXPECT_EQ(nullptr, project.FindChildItem(CommandId::MeshColors));
    // The id of a colour set is MeshColorFirst plus its index in names. Index 1 is "Scan texture",
    // which is also the current set and so the one with the tick.
    wxMenuItem* second = project.FindItem(CommandId::MeshColorFirst + 1);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("Scan texture", second->GetItemLabel());
    EXPECT_TRUE(second->IsChecked());
    EXPECT_FALSE(project.FindItem(CommandId::MeshColorFirst)->IsChecked());

    // A null list means that there are no colour sets. The entries made above must go and the
    // single placeholder must return under its old label.
    m_app->BuildMeshColorsMenu(project, nullptr);
    wxMenuItem* placeholder = project.FindChildItem(CommandId::MeshColors);
    ASSERT_NE(nullptr, placeholder);
    EXPECT_EQ("&Mesh colors", placeholder->GetItemLabel());
    EXPECT_EQ(nullptr, project.FindItem(CommandId::MeshColorFirst));
}

TEST_F(CTessorelAppTest, BundlePluginEndsStartUpThroughTheNormalExit)
{
    // Start returns false here by design: the bundling run ends before a main frame is made. The
    // application object stays, so its command line can still be checked. The folder name contains
    // a space to show that it is kept as one argument.
    EXPECT_FALSE(Start({"BundlePlugin", "/work/plugin project"}));
    EXPECT_EQ(nullptr, m_app->GetMainFrame()) << "the main frame is never shown";
    EXPECT_EQ("/work/plugin project", m_app->GetCommandLine().GetBundleFolder());
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("/work/plugin project"));
    // The early end must still go through the normal saving of settings, so the file holds the
    // defaults even though no window was ever shown.
    const std::string config = ReadConfig();
    EXPECT_NE(std::string::npos, config.find("[Settings]")) << config;
    EXPECT_NE(std::string::npos, config.find("MissingValue=9999")) << config;
}

TEST_F(CTessorelAppTest, BundlePluginPacksTheFolderBesideTheProgram)
{
    const std::filesystem::path source = m_folder / "template";
    std::filesystem::create_directories(source);
    std::ofstream(source / "TessorelPlugin.h") << "class CTessorelPluginApp;";
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    const std::string bundle = (program.GetPathWithSep() + "pluginproject.bundle").utf8_string();
    // The bundle is written beside the test program and not in the temporary folder. One left by
    // an earlier run would let the test pass without anything being written, so it is removed
    // first, and again at the end.
    std::filesystem::remove(bundle);

    EXPECT_FALSE(Start({"bundleplugin", source.string()}));
    EXPECT_TRUE(m_reporter.Texts().empty());
    std::ifstream file(bundle, std::ios::binary);
    // The extra brackets around the first iterator are needed: without them the compiler would
    // take the line for the declaration of a function.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    std::vector<CPluginBundleEntry> entries;
    std::string error;
    EXPECT_TRUE(DecodePluginBundle(bytes, entries, error)) << error;
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("class CTessorelPluginApp;", entries[0].contents);
    std::filesystem::remove(bundle);
}

TEST_F(CTessorelAppTest, AboutAndOptionsDialogsOpenAndClose)
{
    // Both values differ from the defaults, which are 1 and 9999, so finding them after the start
    // proves that they came from the file.
    WriteConfig("[Settings]\nUnits=0\nMissingValue=-1\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(0, m_app->GetSettings().Get().units);

    wxString aboutTitle;
    wxString notice;
    CModalDialogActor closeAbout(
        [&](wxDialog& dialog)
        {
            aboutTitle = dialog.GetTitle();
            // If the notice is missing, the string stays empty and the check after the dialog
            // fails with a clear message, where a null pointer would end the whole test program.
            if (wxWindow* text = dialog.FindWindow(CAboutDlg::kNoticeId))
                notice = text->GetLabel();
            dialog.EndModal(wxID_OK);
        });
    SendCommand(CommandId::AppAbout);
    EXPECT_TRUE(closeAbout.HasActed());
    EXPECT_EQ("About Tessorel", aboutTitle);
    EXPECT_TRUE(notice.Contains("Version: " + CAboutDlg::GetVersionText())) << notice;

    wxString shownUnits;
    wxString shownMissing;
    bool shownCoarse = false;
    CModalDialogActor chooseFeet(
        [&](wxDialog& dialog)
        {
            wxChoice* units = wxDynamicCast(dialog.FindWindow(COptionsDialog::kUnitsId), wxChoice);
            wxTextCtrl* missing =
                wxDynamicCast(dialog.FindWindow(COptionsDialog::kMissingValueId), wxTextCtrl);
            wxCheckBox* coarse =
                wxDynamicCast(dialog.FindWindow(COptionsDialog::kCoarseWhileMovingId), wxCheckBox);
            SaveScreenshot(&dialog, "options-dialog.png");
            // The shown values are recorded before any control is changed, so they are the ones
            // that the dialog loaded from the settings.
            shownUnits = units->GetStringSelection();
            shownMissing = missing->GetValue();
            shownCoarse = coarse->GetValue();
            // The unit is looked up by its text, so the order of the list is not fixed here. Only
            // the stored number is: Feet must end up as 4 in the settings and in the
            // configuration.
            units->SetSelection(units->FindString("Feet"));
            coarse->SetValue(false);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(&dialog);
            dialog.ProcessWindowEvent(ok);
        });
    SendCommand(CommandId::Options);
    EXPECT_TRUE(chooseFeet.HasActed());
    EXPECT_EQ("Meters", shownUnits);
    EXPECT_EQ("-1", shownMissing);
    EXPECT_EQ(4, m_app->GetSettings().Get().units);
    EXPECT_EQ(4, wxConfigBase::Get()->ReadLong("/Settings/Units", -1)) << "a changed unit is written at once";
    EXPECT_TRUE(shownCoarse) << "large meshes are drawn coarse while moving unless switched off";
    EXPECT_EQ(0, wxConfigBase::Get()->ReadLong("/Settings/CoarseWhileMoving", -1));
    EXPECT_FALSE(CMeshDetailLevels::IsEnabled()) << "switched off at once";
    // This switch is static and shared by the whole test program, so it is turned on again for the
    // tests that follow.
    CMeshDetailLevels::SetEnabled(true);

    // Closing with Cancel must leave the unit at the 4 chosen a moment ago.
    CModalDialogActor cancel([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
    SendCommand(CommandId::Options);
    EXPECT_TRUE(cancel.HasActed());
    EXPECT_EQ(4, m_app->GetSettings().Get().units);
}

TEST_F(CTessorelAppTest, GloveSamplesCalibrationAndReset)
{
    ASSERT_TRUE(Start());
    CMainFrame* frame = m_app->GetMainFrame();
    EXPECT_EQ(CGloveCalibration::DefaultBox(), frame->GetCalibrationBox())
        << "read from the fresh configuration";

    CHandPose pose;
    EXPECT_FALSE(frame->GetHandPose(0, {-1, 1, -1, 1, -1, 1}, pose)) << "no sample yet";
    PinchGloveSample still;
    still.hands[0].position = {0.0f, -80.0f, 50.0f};
    still.hands[1].position = {4.0f, -80.0f, 60.0f};
    still.hands[1].contactMask = 2;
    frame->OnGloveSample(still);
    EXPECT_EQ(CGloveCalibration::DefaultBox(), frame->GetCalibrationBox())
        << "samples grow the box only while calibrating";
    ASSERT_TRUE(frame->GetHandPose(1, {-1, 1, -1, 1, -1, 1}, pose));
    EXPECT_EQ(2, pose.contactMask);
    // A sample holds hands 0 and 1 only, so index 2 is refused even though a sample has arrived.
    EXPECT_FALSE(frame->GetHandPose(2, {-1, 1, -1, 1, -1, 1}, pose));

    PinchGloveSample wider = still;
    wider.hands[0].position = {-4.0f, -80.0f, 40.0f};
    // Calibration lasts as long as its message is shown, so the wider sample is delivered from
    // inside that message. It is the only way for the sample to arrive while the box may grow. The
    // hook is cleared afterwards so that no later message sends it again.
    m_reporter.whileShown = [&] { frame->OnGloveSample(wider); };
    SendCommand(CommandId::GloveCalibrate);
    m_reporter.whileShown = nullptr;
    ASSERT_EQ(1u, m_reporter.Messages().size());
    EXPECT_EQ("Calibrate gloves", m_reporter.Messages()[0].caption);
    EXPECT_FALSE(frame->IsCalibrating());
    const CGloveCalibration& box = frame->GetCalibrationBox();
    EXPECT_FLOAT_EQ(-3.0f, box.GetMinimum()[0]); // -4 .. 4 shrunk to three quarters
    EXPECT_FLOAT_EQ(3.0f, box.GetMaximum()[0]);
    // The y position is -80 in all samples, so the range has no width and shrinking leaves it in
    // place. The z positions run from 40 to 60: the middle is 50, the half width of 10 becomes
    // 7.5, and the minimum is 42.5.
    EXPECT_FLOAT_EQ(-80.0f, box.GetMinimum()[1]);
    EXPECT_FLOAT_EQ(42.5f, box.GetMinimum()[2]);
    EXPECT_EQ("-3.00", wxConfigBase::Get()->Read("/Settings/PgXMin", "")) << "calibration writes the box";
    EXPECT_EQ("26000", wxConfigBase::Get()->Read("/Settings/Pinch Port", ""));

    SendCommand(CommandId::GloveReset);
    CGloveCalibration reset;
    reset.Reset();
    EXPECT_EQ(reset, frame->GetCalibrationBox());
    // The configuration still holds the calibrated -3.00 while the frame already uses the reset
    // box, so a reset lasts only until the configuration is read again.
    EXPECT_EQ("-3.00", wxConfigBase::Get()->Read("/Settings/PgXMin", "")) << "reset writes nothing";
}

TEST_F(CTessorelAppTest, ConnectedGlovesStreamIntoTheFrameUntilDisconnected)
{
    PinchGloveSample state;
    state.hands[0].position = {1.0f, -80.0f, 50.0f};
    state.hands[1].position = {5.0f, -75.0f, 60.0f};
    state.hands[0].orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    PinchGloveTestServer::SScript script;
    script.chunks = {MakePinchGloveRecord(state, 0x21, 0)};
    PinchGloveTestServer server(script);
    // The server chooses its port when it is created, so the configuration can only be written
    // after that, and it must be written before Start reads it.
    WriteConfig("[Settings]\nPinch Server=127.0.0.1\nPinch Port=" + std::to_string(server.GetPort()) + "\n");
    ASSERT_TRUE(Start());
    CMainFrame* frame = m_app->GetMainFrame();

    SendCommand(CommandId::GloveConnect);
    EXPECT_TRUE(m_reporter.Texts().empty());
    EXPECT_TRUE(UpdatedItem(CommandId::GloveConnect)->IsChecked());
    EXPECT_TRUE(UpdatedItem(CommandId::GloveCalibrate)->IsEnabled());
    CHandPose pose;
    // The sample comes through a socket and needs the event loop to run. The wait may end without
    // one, so the pose is asked for again in an ASSERT before its contents are checked.
    PumpUiEvents([&] { return frame->GetHandPose(1, {-1, 1, -1, 1, -1, 1}, pose); });
    ASSERT_TRUE(frame->GetHandPose(1, {-1, 1, -1, 1, -1, 1}, pose)) << "the sample reached the frame";
    EXPECT_EQ(2, pose.contactMask);

    // The same command connects and disconnects, depending on whether a client exists.
    SendCommand(CommandId::GloveConnect);
    EXPECT_FALSE(UpdatedItem(CommandId::GloveConnect)->IsChecked()) << "a second connect disconnects";
    EXPECT_FALSE(UpdatedItem(CommandId::GloveCalibrate)->IsEnabled());
    // The commands arrive on the server's side with a delay, so the test waits for three of them.
    // Their order is checked as well as their numbers.
    const auto commands = server.WaitForCommands(3, 5000);
    ASSERT_EQ(3u, commands.size());
    EXPECT_EQ(4, commands[0].first);
    EXPECT_EQ(1, commands[0].second) << "streaming mode 1";
    EXPECT_EQ(5, commands[1].first);
    EXPECT_EQ(2, commands[2].first);
}

TEST_F(CTessorelAppTest, GloveConnectionFailureLeavesNoClient)
{
    // Nothing listens on port 1 of this machine.
    WriteConfig("[Settings]\nPinch Server=127.0.0.1\nPinch Port=1\n");
    ASSERT_TRUE(Start());
    SendCommand(CommandId::GloveConnect);
    ASSERT_EQ(1u, m_reporter.Texts().size());
    // A failed attempt must leave the same state as before it: the connect item is not ticked and
    // calibration stays greyed.
    EXPECT_EQ("Could not connect to pinch glove server", m_reporter.Texts().back());
    EXPECT_FALSE(UpdatedItem(CommandId::GloveConnect)->IsChecked());
    EXPECT_FALSE(UpdatedItem(CommandId::GloveCalibrate)->IsEnabled());
}

TEST_F(CTessorelAppTest, ShutsDownCleanlyAndWritesEverySetting)
{
    ASSERT_TRUE(Start());
    m_app->GetHaptics();
    wxTheApp->ProcessIdle(); // the haptic device is polled when idle
    EXPECT_EQ(0, m_app->GetHaptics().GetState());
    // Switches one setting away from its default, so that the second start below can show that it
    // read the saved file and didn't just use the defaults.
    SendCommand(CommandId::AutoApplyRefine);
    CloseMainFrame();
    EXPECT_EQ(nullptr, m_app->GetMainFrame());
    m_app->ShutDown();
    EXPECT_TRUE(m_app->GetPlugins().empty());
    // The false argument matters: without it, Get would create a new configuration object when
    // there is none, and the result would never be null.
    EXPECT_EQ(nullptr, wxConfigBase::Get(false));

    const std::string config = ReadConfig();
    for (const char* line :
         {"RetroMinI=0", "RetroMaxI=180", "RetroMinJ=-90", "RetroMaxA=121", "RetroMaxB=100",
          "AutoApplyRefine=1", "RedRotatingDiscs=0", "UseTPSSliding=0", "Units=1", "MissingValue=9999",
          "AllowDuplicates=1", "ExportPrimitives=15", "UseCalibratedCoordinates=1", "CoarseWhileMoving=1"})
        EXPECT_NE(std::string::npos, config.find(line)) << line << " in\n" << config;
    EXPECT_EQ(std::string::npos, config.find("Pinch Port")) << "main-frame values wait for a calibration";

    // A second start reads what the first wrote.
    DrainEvents();
    // wxWidgets keeps one global application pointer. The old object is destroyed first and the
    // test program's own application is put back, so that the second Start begins in the same
    // state as the first.
    m_app.reset();
    wxApp::SetInstance(m_previousApp);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_app->GetSettings().Get().autoApplyRefine);
}

// Random bytes in the settings file: one box, in front of the main window that owns it, says that the
// settings could not be read and where the file went; the program runs on defaults, the garbage is kept
// aside unchanged, and a clean file stands in its place that the next start reads without a word.
TEST_F(CTessorelAppTest, UnreadableSettingsFileIsSaidKeptAsideAndReplaced)
{
    // The formula gives byte values from 0 to 250: index 0 gives 13, and index 1 gives 7932 % 251
    // = 151. The values repeat after 251 steps, so 600 bytes hold each of them at least twice,
    // zero bytes and line ends included, and every run of the test uses the same data.
    std::string garbage(600, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919 + 13) % 251); // no line of it is "name=value"
    // Ends with a section header that lacks its closing bracket and a key without a value. The
    // broken header also serves as a mark that is searched for after the exit.
    garbage += "\n[Settings\nUnits\n";
    WriteConfig(garbage);
    Platform::InstallWxPlatform(); // real message boxes, answered as they open
    std::vector<std::string> texts;
    std::vector<bool> ownedByShownMainFrame;
    CAnswerModal boxes(wxID_OK,
                       [&](wxDialog& box)
                       {
                           texts.push_back(static_cast<wxMessageDialog&>(box).GetMessage().utf8_string());
                           // The box may open while the application object or its frame doesn't
                           // exist yet, so both are tested for null. Such a box is recorded as
                           // false, and so is one shown before the frame is visible.
                           CMainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr;
                           ownedByShownMainFrame.push_back(frame != nullptr && box.GetParent() == frame &&
                                                           frame->IsShown());
                       });
    ASSERT_TRUE(Start());
    // The box may open only once the event loop runs, after Start has returned. The events drained
    // afterwards give an unwanted second box the chance to appear, which the count of texts would
    // then show.
    PumpUiEvents([&] { return boxes.Seen() >= 1; }, 5000);
    DrainEvents();
    ASSERT_EQ(1u, texts.size());
    const std::string config = (m_folder / "Osvo" / "Tessorel.conf").string();
    EXPECT_NE(std::string::npos, texts[0].find("The settings file \"" + config + "\" could not be read"))
        << texts[0];
    EXPECT_NE(std::string::npos, texts[0].find("the default settings are used")) << texts[0];
    EXPECT_NE(std::string::npos, texts[0].find("kept as \"" + config + ".unreadable\"")) << texts[0];
    EXPECT_EQ(std::vector<bool>{true}, ownedByShownMainFrame);
    EXPECT_EQ(CTessorelSettings().units, m_app->GetSettings().Get().units);

    // Read in binary mode and compared byte by byte, zero bytes included, since the file must be
    // kept unchanged.
    std::ifstream aside(config + ".unreadable", std::ios::binary);
    EXPECT_EQ(garbage, std::string(std::istreambuf_iterator<char>(aside), std::istreambuf_iterator<char>()));
    EXPECT_NE(std::string::npos, ReadConfig().find("MissingValue=9999")) << "a clean file is written at once";

    // Exit writes no garbage, and the next start has nothing to say.
    m_app->ShutDown();
    DrainEvents();
    m_app.reset();
    wxApp::SetInstance(m_previousApp);
    // A clean file has "[Settings]", with the bracket before the line end, so this text can only
    // come from the garbage.
    EXPECT_EQ(std::string::npos, ReadConfig().find("[Settings\n"));
    ASSERT_TRUE(Start());
    DrainEvents();
    // The count still stands at the one box of the first start, so the second start opened none.
    EXPECT_EQ(1, boxes.Seen());
}

// The recent-file list reaches the settings file when it changes, so a program ended by kill -9 (no exit
// at all) still offers the files at its next start.
TEST_F(CTessorelAppTest, RecentFilesReachTheSettingsFileWhenTheyChange)
{
    ASSERT_TRUE(Start());
    const std::string mesh = ScratchFile("skull.ply");
    {
        // A minimal mesh of one triangle. The stream is a temporary and closes the file at the end
        // of the statement, so the whole text is on disk before the document is opened.
        std::ofstream(mesh) << "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                               "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                               "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    }
    // Opened through the document manager, which is what adds a file to the recent list. The
    // silent flag keeps it from asking the user anything.
    ASSERT_NE(nullptr, m_app->GetDocManager()->CreateDocument(mesh, wxDOC_SILENT));
    DrainEvents();
    // Before any exit: the file on disk already lists it.
    EXPECT_NE(std::string::npos, ReadConfig().find("\nfile1=" + mesh + "\n")) << ReadConfig();
    // A second copy started now (as after a kill) offers it.
    wxConfigBase* first = wxConfigBase::Get(false);
    // Opens the same file as a separate object, as another process would, and sees only what is on
    // disk. It is only read from, so it has nothing to write back when it is destroyed.
    wxFileConfig second(wxEmptyString, wxEmptyString, wxString::FromUTF8((m_folder / "Osvo" / "Tessorel.conf").string()),
                        wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(mesh, second.Read("/Recent File List/file1", "").utf8_string());
    // The second object was never made the current configuration, so the running program must
    // still use its own.
    EXPECT_EQ(first, wxConfigBase::Get(false));
}
