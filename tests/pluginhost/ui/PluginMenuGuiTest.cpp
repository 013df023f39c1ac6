// Plug-in operations started from the program's own "Custom Plugins" menu, its entries activated through
// the toolkit as a click activates them: every entry runs its own operation, and an operation that never
// answers a stop leaves the program answering, its close and its exit saying what they wait for.
#include "editor/ui/ProjectWindowFixture.h"

#include "common/LoadedPluginExport.h"
#include "common/ModalDialogActor.h"
#include "common/PluginMenuEntry.h"
#include "pluginhost/ui/CPluginManagerDialog.h"

#include "pluginhost/CPluginLibrary.h"
#include "views/CQuorlCommonView.h"

namespace
{
namespace fs = std::filesystem;

constexpr const char* kMany = "ManyOperationsPlugin.so";
constexpr const char* kMisbehaving = "MisbehavingPlugin.so";
constexpr const char* kMisbehavingMenu = "Misbehaving Test (debug)";

// The program started on the project "Skulls" with the misbehaving plug-in as its debug plug-in, first in
// the plug-in list and in the "Custom Plugins" menu; the 150-operation plug-in is added after start-up.
class PluginMenuGuiTest : public CProjectWindowFixture
{
protected:
    void SetUp() override
    {
        CProjectWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        const fs::path many = m_folder / kMany;
        fs::copy_file(fs::path(TESSOREL_TEST_PLUGIN_DIR) / kMany, many);
        ASSERT_TRUE(m_app->AddPlugin(many.string(), kMany, false));
        m_view = Open();
        ASSERT_NE(nullptr, m_view);
    }

    void MakeProject() override
    {
        CProjectWindowFixture::MakeProject();
        fs::copy_file(fs::path(TESSOREL_TEST_PLUGIN_DIR) / kMisbehaving, m_folder / kMisbehaving);
    }

    std::vector<std::string> StartArguments() const override
    {
        return {"debugplugin", (m_folder / kMisbehaving).string()};
    }

    // An export of a test plug-in the program loaded (TestLog, TestClearLog, TestRelease).
    template <typename Function> Function Export(const char* plugin, const char* name)
    {
        return LoadedPluginExport<Function>(m_app->GetPlugins(), plugin, name);
    }

    std::string TakeLog(const char* plugin)
    {
        std::string text = Export<const char* (*)()>(plugin, "TestLog")();
        if (auto clear = Export<void (*)()>(plugin, "TestClearLog"))
            clear();
        return text;
    }

    wxMenuBar& ShownMenuBar() const { return PluginMenuEntry::ShownMenuBar(*m_app); }
    wxMenu& OpenMenu(const std::string& title) { return PluginMenuEntry::OpenMenu(*m_app, title); }
    wxMenuItem* PluginEntry(const std::string& plugin, const std::string& label)
    {
        return PluginMenuEntry::Find(*m_app, plugin, label);
    }
    static void Click(wxMenuItem& entry) { PluginMenuEntry::Click(entry); }

    // Clicks the plug-in's entry and waits until the project is free again.
    void RunEntry(const std::string& plugin, const std::string& label)
    {
        wxMenuItem* entry = PluginEntry(plugin, label);
        ASSERT_NE(nullptr, entry) << label;
        Click(*entry);
        PumpUiEvents([&] { return !m_view->IsBusy(); }, 20000);
        EXPECT_FALSE(m_view->IsBusy());
    }

    CRegistrationView* m_view = nullptr;
};

} // namespace

// Operation 3 of the misbehaving plug-in has an unknown type and is left out of its menu: each entry still
// runs the operation it names.
TEST_F(PluginMenuGuiTest, EveryMenuEntryRunsItsOwnOperation)
{
    Select(*m_view, "skull");
    TakeLog(kMisbehaving);
    for (const int number : {0, 2, 5})
    {
        const std::string label = "Op " + std::to_string(number);
        RunEntry(kMisbehavingMenu, label);
        EXPECT_EQ("ran " + std::to_string(number) + " meshes 1\n", TakeLog(kMisbehaving)) << label;
        EXPECT_EQ("Finished plugin operation.", m_reporter.Texts().back()) << label;
        Select(*m_view, "skull"); // the finished operation rebuilt the tree
    }
    EXPECT_EQ(nullptr, PluginEntry(kMisbehavingMenu, "Unknown type"));
    wxMenuItem* greyed = PluginEntry(kMisbehavingMenu, "Op 4");
    ASSERT_NE(nullptr, greyed);
    EXPECT_FALSE(greyed->IsEnabled()) << "at least five items";
    Click(*greyed);
    PumpUiEvents([] { return false; }, 200);
    EXPECT_EQ("", TakeLog(kMisbehaving)) << "a greyed entry runs nothing";

    m_reporter.Clear();
    RunEntry(kMisbehavingMenu, "Information...");
    EXPECT_EQ(std::vector<std::string>{"Misbehaves.\r\n"}, m_reporter.Texts());

    // A name that is not UTF-8, with a tab inside, is one whole entry with a replacement mark; its
    // message too.
    m_reporter.Clear();
    Select(*m_view, "skull");
    RunEntry(kMisbehavingMenu, "Caf\xEF\xBF\xBD latin-1");
    EXPECT_EQ("ran 11 meshes 1\n", TakeLog(kMisbehaving));
    ASSERT_EQ(2u, m_reporter.Texts().size());
    EXPECT_EQ("Gr\xEF\xBF\xBD\xEF\xBF\xBD"
              "e",
              m_reporter.Texts()[0]);
}

// The author rebuilds a plug-in the program has loaded and copies it over the loaded file with cp (which
// writes into that file): its operations still run the code the program loaded, and the program goes on.
TEST_F(PluginMenuGuiTest, APluginFileReplacedWhileLoadedNeverEndsTheProgram)
{
    const fs::path loaded = m_folder / kMisbehaving;
    const fs::path rebuilt = fs::path(TESSOREL_TEST_PLUGIN_DIR) / "HostServicesPlugin.so";
    ASSERT_EQ(0, std::system(("cp '" + rebuilt.string() + "' '" + loaded.string() + "'").c_str()));
    Select(*m_view, "skull");
    TakeLog(kMisbehaving);
    RunEntry(kMisbehavingMenu, "Op 5");
    EXPECT_EQ("ran 5 meshes 1\n", TakeLog(kMisbehaving));
    EXPECT_EQ("Finished plugin operation.", m_reporter.Texts().back());
    EXPECT_EQ("Misbehaving Test", m_app->GetPlugins()[0]->GetPluginName()) << "the loaded code answers";
    // The Plugin Manager's list asks the plug-in again.
    std::string line;
    CModalDialogActor act(
        [&](wxDialog& dialog)
        {
            line = static_cast<wxListBox*>(dialog.FindWindow(CPluginManagerDialog::kPluginsId))
                       ->GetString(0)
                       .utf8_string();
            dialog.EndModal(wxID_OK);
        });
    SendCommand(CommandId::PluginManager);
    EXPECT_TRUE(act.HasActed());
    EXPECT_EQ(0u, line.find("Misbehaving Test (")) << line;
}

// An operation that never reports: Cancel says the plug-in has not answered; File > Close asks and, told
// to wait, keeps the project open; leaving the program stores and ends without waiting (the process end is
// the test's here). Released, the operation answers the stop and ends "cancelled".
TEST_F(PluginMenuGuiTest, AnOperationThatNeverAnswersAStopNeverFreezesTheProgram)
{
    Select(*m_view, "skull");
    TakeLog(kMisbehaving);
    wxMenuItem* entry = PluginEntry(kMisbehavingMenu, "Never polls");
    ASSERT_NE(nullptr, entry);
    Click(*entry);
    PumpUiEvents(
        [&]
        {
            return std::string(Export<const char* (*)()>(kMisbehaving, "TestLog")()).find("looping") !=
                   std::string::npos;
        });
    const std::string operation = "\"Never polls\" of the plug-in \"Misbehaving Test (debug)\"";
    EXPECT_EQ("Running " + operation + "...", m_view->GetStatusText());
    wxWindow* cancel = m_view->GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId);
    ASSERT_NE(nullptr, cancel);
    PumpUiEvents([] { return false; }, 300); // the strip's queued updates
    EXPECT_TRUE(cancel->IsEnabled()) << "Cancel is offered to an operation that never reports";
    Screenshot(*m_view->GetFrame(), "plugin-running-cancel-offered");
    wxCommandEvent click(wxEVT_BUTTON, CQuorlCommonView::kCancelButtonId);
    click.SetEventObject(cancel);
    cancel->ProcessWindowEvent(click);
    PumpUiEvents([&] { return m_view->GetStatusText().find("not answered") != std::string::npos; }, 3000);
    EXPECT_EQ("The plug-in has not answered the stop yet: " + operation + ".", m_view->GetStatusText());
    Screenshot(*m_view->GetFrame(), "plugin-stop-not-answered");

    m_reporter.Clear();
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes); // wait
    wxMenuItem* close = ShownMenuBar().FindItem(wxID_CLOSE);
    ASSERT_NE(nullptr, close);
    OpenMenu("&File");
    Click(*close);
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ(0u, m_reporter.Texts()[0].find("The plug-in operation " + operation +
                                             " is still running; the plug-in has not answered the stop."))
        << m_reporter.Texts()[0];
    EXPECT_EQ(1u, m_app->GetDocManager()->GetDocumentsVector().size()) << "the project stays open";
    EXPECT_TRUE(m_view->IsBusy());

    bool ended = false;
    m_app->SetProcessEnd([&] { ended = true; });
    m_reporter.Clear();
    m_reporter.ScriptAnswer(Platform::MessageAnswer::No); // leave the program
    m_app->GetMainFrame()->Close(false);
    PumpUiEvents([] { return false; }, 200);
    EXPECT_TRUE(ended);
    ASSERT_NE(nullptr, m_app->GetMainFrame()) << "nothing was destroyed under the worker";

    m_reporter.Clear();
    Export<void (*)()>(kMisbehaving, "TestRelease")();
    PumpUiEvents([&] { return !m_view->IsBusy(); }, 20000);
    EXPECT_EQ(std::vector<std::string>{"The plugin operation " + operation + " was cancelled."},
              m_reporter.Texts());
    EXPECT_EQ("", m_view->GetStatusText());
}

// The 150-operation plug-in between two others: its menu holds its first 99 operations within its own 100
// ids, the next plug-in's ids stay that plug-in's, and the last id runs operation 98.
TEST_F(PluginMenuGuiTest, APluginWithMoreOperationsThanItsIdsKeepsToItsOwn)
{
    const fs::path hostServices = m_folder / "HostServicesPlugin.so";
    fs::copy_file(fs::path(TESSOREL_TEST_PLUGIN_DIR) / "HostServicesPlugin.so", hostServices);
    ASSERT_TRUE(m_app->AddPlugin(hostServices.string(), "HostServicesPlugin.so", false));
    wxMenu menu;
    menu.Append(CommandId::CustomPlugins, "Custom &Plugins");
    m_app->BuildPluginMenu(menu);
    wxMenu* custom = menu.FindItemByPosition(0)->GetSubMenu();
    ASSERT_NE(nullptr, custom);
    ASSERT_EQ(3u, custom->GetMenuItemCount());
    const wxMenu* many = custom->FindItemByPosition(1)->GetSubMenu();
    ASSERT_EQ(100u, many->GetMenuItemCount()) << "99 operations and the information entry";
    EXPECT_EQ("Op 98", many->FindItemByPosition(98)->GetItemLabelText());
    EXPECT_EQ(20199, many->FindItemByPosition(98)->GetId());
    EXPECT_EQ(20100, many->FindItemByPosition(99)->GetId());
    const wxMenuItem* next = custom->FindItemByPosition(2)->GetSubMenu()->FindItemByPosition(0);
    EXPECT_EQ(20201, next->GetId());
    EXPECT_EQ("Report sets", next->GetItemLabelText());
    EXPECT_NE(std::string::npos,
              m_app->GetPlugins()[1]->GetErrorText().find("Operations (99) to (149) are not offered"));

    // The Plugin Manager says why the rest are missing.
    std::string information;
    CModalDialogActor act(
        [&](wxDialog& dialog)
        {
            auto* list = static_cast<wxListBox*>(dialog.FindWindow(CPluginManagerDialog::kPluginsId));
            list->SetSelection(1);
            wxCommandEvent selected(wxEVT_LISTBOX, CPluginManagerDialog::kPluginsId);
            selected.SetEventObject(list);
            dialog.ProcessWindowEvent(selected);
            information = static_cast<wxTextCtrl*>(dialog.FindWindow(CPluginManagerDialog::kInformationId))
                              ->GetValue()
                              .utf8_string();
            Screenshot(dialog, "plugin-manager-operations-not-offered");
            dialog.EndModal(wxID_OK);
        });
    SendCommand(CommandId::PluginManager);
    EXPECT_TRUE(act.HasActed());
    EXPECT_NE(std::string::npos,
              information.find("Loading errors:\r\nOperations (99) to (149) are not offered: the "
                               "menu holds at most 99 operations of one plug-in"))
        << information;

    Select(*m_view, "skull");
    SendCommand(20199);
    PumpUiEvents([&] { return !m_view->IsBusy(); }, 20000);
    EXPECT_EQ("ran 98\n", std::string(Export<const char* (*)()>(kMany, "TestLog")()));
}
