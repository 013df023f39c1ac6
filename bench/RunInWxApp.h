#pragma once

// The harness of the benchmarks that open windows: the toolkit started with an application that does
// nothing at start-up, and an active event loop, as the program's windows need.

#include <benchmark/benchmark.h>

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/evtloop.h>

#include <functional>

namespace Bench
{

class CBenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// Runs the benchmarks chosen on the command line (benchmark::Initialize has already read it) inside the
// started toolkit. before runs once the toolkit has started, after once the benchmarks are done and
// before it stops. Returns main's exit status: 1 when the toolkit did not start.
inline int RunBenchmarksInWxApp(char* program, const std::function<void()>& before = {},
                                const std::function<void()>& after = {})
{
    wxApp::SetInstance(new CBenchApp);
    int wxArgc = 1;
    char* wxArgv[] = {program, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        return 1;
    wxTheApp->CallOnInit();
    wxEventLoop loop;
    wxEventLoopBase::SetActive(&loop);
    if (before)
        before();
    benchmark::RunSpecifiedBenchmarks();
    if (after)
        after();
    wxEventLoopBase::SetActive(nullptr);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

} // namespace Bench
