#pragma once

// The application object started on the test program's wx event loop, with the configuration in a
// temporary folder, and helpers that act on the modal dialogs it opens. Shared by the GUI tests that drive
// the whole program.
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
#include <wx/docview.h>
#include <wx/evtloop.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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

// wx assertions fail the test instead of opening a dialog that nobody closes.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE() << "wx assertion " << condition << " in " << function << " at " << file << ":" << line
                  << ": " << message;
}

class CTessorelAppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::temp_directory_path() / (std::string("tessorel-app-") + test->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_oldConfigHome = old;
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        DrainEvents(); // the test program's application finishes its idle work before it steps aside
        m_previousApp = wxApp::GetInstance();
        m_previousAssertHandler = wxSetAssertHandler(FailOnAssert);
        m_reporterGuard = std::make_unique<Platform::CScopedReporter>(&m_reporter);
    }

    void TearDown() override
    {
        if (m_app)
        {
            m_app->ShutDown();
            DrainEvents();
            m_app.reset();
        }
        wxApp::SetInstance(m_previousApp);
        wxSetAssertHandler(m_previousAssertHandler);
        m_reporterGuard.reset();
        if (m_oldConfigHome.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", m_oldConfigHome.c_str(), 1);
        std::filesystem::remove_all(m_folder);
    }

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

    bool Start(const std::vector<std::string>& arguments = {})
    {
        m_app = std::make_unique<CTessorelApp>();
        return m_app->StartUp(arguments);
    }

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

    void SendCommand(int id) const
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_app->GetMainFrame());
        m_app->GetMainFrame()->ProcessWindowEvent(event);
    }

    // The menu item's state after the update-UI round that a menu runs when it opens.
    wxMenuItem* UpdatedItem(int id) const
    {
        wxMenuBar* bar = m_app->GetMainFrame()->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            bar->GetMenu(i)->UpdateUI(m_app->GetMainFrame());
        return bar->FindItem(id);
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

    std::filesystem::path m_folder;
    std::string m_oldConfigHome;
    wxAppConsole* m_previousApp = nullptr;
    wxAssertHandler_t m_previousAssertHandler = nullptr;
    CCallbackReporter m_reporter;
    std::unique_ptr<Platform::CScopedReporter> m_reporterGuard;
    std::unique_ptr<CTessorelApp> m_app;
};

} // namespace
