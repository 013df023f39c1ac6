/*
 * Runs a search on a worker thread while the calling thread polls shared atomics and feeds them to
 * a progress box. Step and total travel from the worker to the box; a Cancel travels back as the
 * return value of the progress callback. The polling ends when the search has finished, not when
 * Cancel is pressed, so the results are never touched by two threads at once.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "project/ui/FindAtlasesShowingProgress.h"

#include "project/ui/CDelayedProgressBox.h"

#include "platform/CWorkerRegistry.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
// How far the search is, written by the worker and read by the window's thread.
struct CSearchProgress
{
    std::atomic<int> step{0};
    // Starts at 1, and the callback keeps it at least 1, so the box is never given a total of
    // zero.
    std::atomic<int> total{1};
    // Goes the other way: set by the window's thread and read in the worker's callback.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
};

} // namespace

bool RunAtlasSearchShowingProgress(wxWindow* parent, const wxString& title, std::size_t specimens,
                                   const std::function<void(const CProgressManager& progress)>& search)
{
    CSearchProgress progress;
    CProgressManager manager;
    manager.SetProgressCallback(
        [](int step, int total, void* data)
        {
            auto& p = *static_cast<CSearchProgress*>(data);
            p.step = step;
            p.total = std::max(1, total);
            return !p.cancelled.load();
        },
        &progress);
    Platform::CWorkerRegistry worker;
    const auto run = [&](const std::atomic<bool>&)
    {
        // Finished also when the search throws (the worker reports that to the user).
        struct CFinish
        {
            std::atomic<bool>& finished;
            ~CFinish() { finished = true; }
        } finish{progress.finished};
        search(manager);
    };
    // If no worker starts, the search runs right here. It has then set finished before the loop
    // below, which is skipped; without this call that loop would never end.
    if (!worker.Start(run))
        run(progress.cancelled);
    CDelayedProgressBox box(
        parent, title,
        "Finding the atlases the " + std::to_string(specimens) + " specimens are paired with...", true);
    while (!progress.finished.load())
    {
        if (!box.Update(progress.step.load(), progress.total.load()))
            progress.cancelled = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A Cancel clicked while the search ended still ends the command: the box handles it before it goes.
    if (box.IsCancelled())
        progress.cancelled = true;
    // The worker uses progress, manager and search by reference, so it must be gone before this
    // function returns.
    worker.JoinAll();
    return progress.cancelled.load();
}

int FindAtlasesShowingProgress(wxWindow* parent, const wxString& title, CModelDatabase& database,
                               const std::vector<int>& specimens,
                               std::vector<CExportAtlasCandidate>& candidates, std::vector<int>& unreadable,
                               bool& cancelled)
{
    // Stays -1 if the search throws on the worker.
    int best = -1;
    cancelled = RunAtlasSearchShowingProgress(
        parent, title, specimens.size(),
        [&](const CProgressManager& progress)
        { best = FindExportAtlases(database, specimens, candidates, unreadable, progress); });
    // A cancelled search may have filled the lists in part, so they are emptied rather than
    // returned.
    if (cancelled)
    {
        candidates.clear();
        unreadable.clear();
        return -1;
    }
    return best;
}
