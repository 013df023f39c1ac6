#pragma once

// The base of the GUI tests that drive the whole program: the application object on the test program's wx
// event loop, a scratch folder of the test's own that also holds the configuration, a recording reporter in
// place of message boxes, and helpers for commands, menus, settings and pictures. (Failed wx assertions
// fail the running test through the handler that the GUI test main installs.)
#include "common/GuiTest.h"
#include "common/ModalDialogActor.h"

#include "frame/CMainFrame.h"
#include "frame/CTessorelApp.h"
#include "platform/Reporter.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/docview.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A recording reporter that also runs a call while a message is "shown", as the user's answer would wait.
class CCallbackReporter : public Platform::CRecordingReporter
{
public:
    Platform::MessageAnswer Show(const Platform::CMessage& message) override
    {
        if (whileShown)
            whileShown();
        return Platform::CRecordingReporter::Show(message);
    }
    std::function<void()> whileShown;
};

class CAppTestFixture : public testing::Test
{
protected:
    // Makes the scratch folder (emptied), points the configuration into it and installs the reporter. The
    // program itself starts with Start.
    void SetUp() override
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("tessorel-") + test->test_suite_name() + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '_'); // parameterised tests are named "Walk/2"
        m_folder = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        SetEnvironment("XDG_CONFIG_HOME", m_folder.string());
        m_previousApp = wxApp::GetInstance();
        m_reporterGuard = std::make_unique<Platform::CScopedReporter>(&m_reporter);
    }

    // Shuts a started program down, gives the test program's application back, restores the environment and
    // removes the scratch folder.
    void TearDown() override
    {
        if (m_app)
        {
            m_app->ShutDown();
            DrainEvents();
            m_app.reset();
        }
        wxApp::SetInstance(m_previousApp);
        m_reporterGuard.reset();
        for (const auto& [variable, old] : m_oldEnvironment)
        {
            if (old)
                setenv(variable.c_str(), old->c_str(), 1);
            else
                unsetenv(variable.c_str());
        }
        m_oldEnvironment.clear();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Sets an environment variable until the test's end (its first value then comes back).
    void SetEnvironment(const std::string& variable, const std::string& value)
    {
        if (!m_oldEnvironment.contains(variable))
        {
            const char* old = std::getenv(variable.c_str());
            m_oldEnvironment[variable] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(variable.c_str(), value.c_str(), 1);
    }

    // Dispatches events until none is pending (at most one second).
    static void DrainEvents()
    {
        PumpUiEvents(
            []
            {
                wxEventLoopBase* loop = wxEventLoopBase::GetActive();
                return loop == nullptr || !loop->Pending();
            },
            1000);
    }

    // Starts a new application object with the command-line arguments; whether its start-up succeeded.
    bool Start(const std::vector<std::string>& arguments = {})
    {
        m_app = std::make_unique<CTessorelApp>();
        return m_app->StartUp(arguments);
    }

    // The path of a file of that name in the scratch folder.
    std::string ScratchFile(const std::string& name) const { return (m_folder / name).string(); }

    void WriteConfig(const std::string& text) const
    {
        std::filesystem::create_directories(m_folder / "Osvo");
        std::ofstream(m_folder / "Osvo" / "Tessorel.conf") << text;
    }

    std::string ReadConfig() const
    {
        std::ifstream file(m_folder / "Osvo" / "Tessorel.conf");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // A menu command sent to the main frame, as a click on its menu item sends it.
    void SendCommand(int id) const
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_app->GetMainFrame());
        m_app->GetMainFrame()->ProcessWindowEvent(event);
    }

    // The menu item's state after the update-UI round that a menu runs when it opens (null when the menu
    // bar has no such item).
    wxMenuItem* UpdatedItem(int id) const
    {
        wxMenuBar* bar = m_app->GetMainFrame()->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            bar->GetMenu(i)->UpdateUI(m_app->GetMainFrame());
        return bar->FindItem(id);
    }

    // Whether the main frame's menu bar enables the command after an update round.
    bool IsMenuEnabled(int id) const
    {
        const wxMenuItem* item = UpdatedItem(id);
        return item != nullptr && item->IsEnabled();
    }

    wxMenu& ProjectMenu() const
    {
        wxMenuBar* bar = m_app->GetMainFrame()->GetMenuBar();
        return *bar->GetMenu(bar->FindMenu("&Project"));
    }

    void CloseMainFrame()
    {
        m_app->GetMainFrame()->Close(true);
        PumpUiEvents(
            [&]
            {
                wxTheApp->ProcessIdle();
                return m_app->GetMainFrame() == nullptr;
            });
    }

    // With TESSOREL_SCREENSHOT_DIR set, the screen's rectangle is saved there as name.png.
    static void SaveScreen(const wxRect& rect, const std::string& name)
    {
        const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
        if (folder == nullptr)
            return;
        PumpUiEvents([] { return false; }, 300);
        wxBitmap bitmap(rect.width, rect.height);
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        memory.SelectObject(wxNullBitmap);
        bitmap.SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
    }

    // The window's picture as the screen shows it, raised above the others (see SaveScreen).
    static void Screenshot(wxWindow& window, const std::string& name)
    {
        if (std::getenv("TESSOREL_SCREENSHOT_DIR") == nullptr)
            return;
        window.Raise();
        window.Update();
        SaveScreen(window.GetScreenRect(), name);
    }

    // The main frame's picture (see SaveScreen).
    void Screenshot(const std::string& name) const { Screenshot(*m_app->GetMainFrame(), name); }

    std::filesystem::path m_folder;
    wxAppConsole* m_previousApp = nullptr;
    CCallbackReporter m_reporter;
    std::unique_ptr<CTessorelApp> m_app;

private:
    std::unique_ptr<Platform::CScopedReporter> m_reporterGuard;
    std::map<std::string, std::optional<std::string>> m_oldEnvironment;
};

} // namespace
