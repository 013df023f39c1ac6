// Opening a binary PLY of 4 million triangles as a mesh document, to its first painted frame, against
// CPlyFile reading the same file alone, in the same run. The document's open reads on a worker (the same
// reader, plus the principal axes) while the UI thread keeps its event loop, then adopts the mesh, and the
// view draws it. Counters split the open: "read_s" (command to mesh adopted) and "frame_s" (adopted to the
// first frame drawn). Closing the document is not timed.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/MeshOpenBench

#include "bench/RunInWxApp.h"
#include "tests/common/WriteGridPly.h"

#include "views/CPlyDocument.h"
#include "views/CPlyView.h"
#include "platform/wx/WxPlatform.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"

#include <benchmark/benchmark.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>
#include <wx/evtloop.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

// 1415 x 1415 vertices: 2,002,225 vertices and 3,998,792 triangles.
constexpr int kGridSide = 1415;

const std::string& LargeFile()
{
    static const std::string path = []
    {
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("tessorel-meshopenbench-" + std::to_string(::getpid()) + ".ply"))
                                     .string();
        if (!WriteGridPly(file, kGridSide, kGridSide))
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return file;
    }();
    return path;
}

void Pump(const std::function<bool()>& done)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (!done())
    {
        while (loop->Pending())
            loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_CPlyFileReadAlone(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto mesh = std::make_unique<CMesh>(CPlyDocument::kMeshUpdateMask);
        state.ResumeTiming();
        std::string error;
        if (!CPlyFile().Load(LargeFile(), *mesh, CProgressManager(), error))
            state.SkipWithError(error.c_str());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
}

void BM_OpenDocumentToFirstFrame(benchmark::State& state)
{
    auto* manager = new wxDocManager;
    new wxDocTemplate(manager, "Ply", "*.ply", wxEmptyString, "ply", "Ply.Document", "Ply View",
                      wxCLASSINFO(CPlyDocument), wxCLASSINFO(CPlyView));
    double readSeconds = 0.0;
    double frameSeconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        wxDocument* document = manager->CreateDocument(wxString::FromUTF8(LargeFile()), wxDOC_SILENT);
        if (document == nullptr)
        {
            state.SkipWithError("the document did not open");
            break;
        }
        const Clock::time_point adopted = Clock::now();
        auto* view = dynamic_cast<CPlyView*>(document->GetFirstView());
        bool drawn = false;
        // Bound last, so it runs first; the frame is drawn once the view's own handler has run after it.
        view->GetViewWindow()->Bind(wxEVT_PAINT,
                                    [&drawn](wxPaintEvent& event)
                                    {
                                        event.Skip();
                                        wxTheApp->CallAfter([&drawn]() { drawn = true; });
                                    });
        view->GetViewWindow()->Refresh(false);
        Pump([&drawn]() { return drawn; });
        const Clock::time_point firstFrame = Clock::now();
        readSeconds += Seconds(start, adopted);
        frameSeconds += Seconds(adopted, firstFrame);
        state.PauseTiming();
        manager->CloseDocuments(true);
        Pump([]() { return !wxTheApp->Pending(); });
        state.ResumeTiming();
    }
    state.counters["read_s"] = benchmark::Counter(readSeconds, benchmark::Counter::kAvgIterations);
    state.counters["frame_s"] = benchmark::Counter(frameSeconds, benchmark::Counter::kAvgIterations);
    delete manager;
}

BENCHMARK(BM_CPlyFileReadAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenDocumentToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    return Bench::RunBenchmarksInWxApp(argv[0], Platform::InstallWxPlatform,
                                       []
                                       {
                                           Platform::UninstallWxPlatform();
                                           std::filesystem::remove(LargeFile());
                                       });
}
