// Main of the GUI test programs (run under Xvfb): starts wx with argv[0] only, installs the wx platform
// layer and runs the tests on the UI thread, with a temporary folder of the process's own. Tests pump events
// and idle time with PumpUiEvents (GuiTest.h).
#include "common/GuiTest.h"
#include "common/PrivateTempFolder.h"

#include "platform/wx/WxPlatform.h"

#include <gsl/gsl_errno.h>
#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/evtloop.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace
{

class CGuiTestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// A failed wx assertion fails the running test instead of opening a modal box that would hang it.
void FailOnWxAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                    const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion failed in " << function.utf8_string() << ": " << condition.utf8_string() << " "
        << message.utf8_string();
}

// wx's errors and warnings fail the running test: the program shows them in a modal log window when idle,
// which nobody would close here. Other messages go to standard error.
class CFailOnLoggedError : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override
    {
        if (level <= wxLOG_Warning)
            ADD_FAILURE_AT(info.filename != nullptr ? info.filename : "wx", info.line)
                << "wx logged: " << message.utf8_string();
        else
            std::cerr << message.utf8_string() << '\n';
    }
};

// The pump of both entry points; eachEvent asks done() after every dispatched event, not only once the
// queue is empty.
void Pump(const std::function<bool()>& done, int timeoutMs, bool eachEvent)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // The calls the test made before pumping count as handled events: idle time follows them.
    bool idleDue = true;
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
        if (loop)
        {
            while (loop->Pending())
            {
                loop->Dispatch();
                idleDue = true;
                if (eachEvent && done())
                    return;
            }
        }
        if (wxTheApp->HasPendingEvents())
        {
            wxTheApp->ProcessPendingEvents();
            idleDue = true;
        }
        // Idle time as the program's main loop has it once its queue is empty, again while a handler asks
        // for more. The loop's own idle source cannot run here (on GTK, Pending() removes it), and windows
        // do part of their work in it: a reparented window is shown, pending deletions happen.
        if (idleDue)
            idleDue = wxTheApp->ProcessIdle();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

void PumpUiEvents(const std::function<bool()>& done, int timeoutMs)
{
    Pump(done, timeoutMs, false);
}

void PumpUiEventsUntilSeen(const std::function<bool()>& done, int timeoutMs)
{
    Pump(done, timeoutMs, true);
}

int main(int argc, char** argv)
{
    gsl_set_error_handler_off();
    const CPrivateTempFolder tempFolder;
    testing::InitGoogleTest(&argc, argv);

    wxSetAssertHandler(FailOnWxAssert);
    wxApp::SetInstance(new CGuiTestApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        return 1;
    wxTheApp->CallOnInit();
    delete wxLog::SetActiveTarget(new CFailOnLoggedError);
    wxEventLoop loop;
    wxEventLoopBase::SetActive(&loop);
    Platform::InstallWxPlatform();
    // Start-up's own events and idle time are handled before the first test, which then starts from the
    // same state as every later one.
    PumpUiEvents([] { return false; }, 20);

    int result = RUN_ALL_TESTS();

    Platform::UninstallWxPlatform();
    wxEventLoopBase::SetActive(nullptr);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
