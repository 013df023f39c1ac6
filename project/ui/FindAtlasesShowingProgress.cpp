#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/progdlg.h>

#include "project/ui/FindAtlasesShowingProgress.h"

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
    std::atomic<int> total{1};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
};

// A search shorter than this shows no progress box.
constexpr std::chrono::milliseconds kQuietTime{300};
} // namespace

int FindAtlasesShowingProgress(wxWindow* parent, const wxString& title, CModelDatabase& database,
                               const std::vector<int>& specimens, std::vector<CExportAtlasCandidate>& candidates,
                               std::vector<int>& unreadable, bool& cancelled)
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
    int best = -1;
    {
        Platform::CWorkerRegistry worker;
        const auto search = [&](const std::atomic<bool>&)
        {
            // Finished also when the search throws (the worker reports that to the user).
            struct CFinish
            {
                std::atomic<bool>& finished;
                ~CFinish() { finished = true; }
            } finish{progress.finished};
            best = FindExportAtlases(database, specimens, candidates, unreadable, manager);
        };
        if (!worker.Start(search))
            search(progress.cancelled);
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<wxProgressDialog> box;
        while (!progress.finished.load())
        {
            if (box == nullptr && std::chrono::steady_clock::now() - start > kQuietTime)
                box = std::make_unique<wxProgressDialog>(
                    title, "Finding the atlases the " + std::to_string(specimens.size()) +
                                  " specimens are paired with...",
                    1000, parent, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
            if (box != nullptr)
            {
                const int permille = static_cast<int>(1000LL * progress.step.load() / progress.total.load());
                if (!box->Update(std::min(999, permille)))
                    progress.cancelled = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        worker.JoinAll();
    }
    cancelled = progress.cancelled.load();
    if (cancelled)
    {
        candidates.clear();
        unreadable.clear();
        return -1;
    }
    return best;
}
