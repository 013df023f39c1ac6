#pragma once

#include "platform/CWorkerRegistry.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CEvolutionaryTreeWindow;
class wxButton;
class wxGauge;
class wxStaticText;
class wxTextCtrl;
namespace CMeshBlend
{
class CTreeInterface;
}

// The "Tree Processor" dialog: the blobs of every edge of one ".tree" file, warped from its folder's root
// mesh, computed on a worker with two progress bars and two status lines. "&Stop" ends the run at the next
// progress report; the dialog cannot be closed while a run goes on.
class CTreeProcessorDialog : public wxDialog
{
public:
    enum
    {
        kStop = 1012,
        kBrowse = 1013,
        kGo = 1031,
        kOverallBar = 1032,
        kDetailText = 1033,
        kDetailBar = 1034,
        kPath = 1036,
        kTicks = 1037,
        kTreeWindow = 1040,
        kOverallText = 1041,
    };

    explicit CTreeProcessorDialog(wxWindow* parent);
    // Stops and joins a running worker first.
    ~CTreeProcessorDialog() override;

    // Starts a run with the ticks per year of the edit (empty: 0, two steps per edge); a text that is not a
    // number from 0 to kMaxTicksPerYear gets a message and starts nothing.
    void Go();
    void Stop() { m_continue = false; }
    bool IsRunning() const { return m_running; }
    CEvolutionaryTreeWindow& GetTreeWindow() { return *m_window; }

private:
    // What the worker reports, shown by the timer on the user-interface thread.
    struct CShared
    {
        std::mutex guard;
        int detailStep = 0, detailTotal = 1, overallStep = 0, overallTotal = 1;
        std::string detailText, overallText;
        bool textsChanged = false;
        // The loaders' messages, shown together at the end.
        std::vector<std::string> messages;
    };

    void BuildControls();
    void OnPathChanged(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    // Shows text on a status line whole, however long.
    void ShowWholeLine(wxStaticText& line, const std::string& text);
    void OnClose(wxCloseEvent& event);
    void OnEndButton(wxCommandEvent& event);
    void EnableControls(bool idle);

    CEvolutionaryTreeWindow* m_window = nullptr;
    std::unique_ptr<CMeshBlend::CTreeInterface> m_storage;
    wxTextCtrl* m_path = nullptr;
    wxTextCtrl* m_ticks = nullptr;
    wxGauge* m_overallBar = nullptr;
    wxGauge* m_detailBar = nullptr;
    wxStaticText* m_overallText = nullptr;
    wxStaticText* m_detailText = nullptr;
    std::atomic<bool> m_continue{true};
    std::atomic<bool> m_finished{false};
    bool m_running = false;
    std::string m_error;
    CShared m_shared;
    wxTimer m_timer;
    Platform::CWorkerRegistry m_worker;
};
