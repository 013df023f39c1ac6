#pragma once

#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/ui/CRetroDeformationPairsDialog.h"
#include "project/ui/CWorkerThreads.h"

#include <wx/weakref.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CApplicationSettings;
class CMeshDataRegistrationWindow;
class CRegistrationView;

// The project view's retrodeformation: the pairs dialog that "Re&trodeform..." shows and hides, the
// dimensions chosen in panes A and B, and the worker that runs the chosen method on copies of them. The
// worker's end comes back on the UI thread: the busy flag is cleared and, unless the run failed or was
// cancelled, pane C shows the source specimen corrected by the result.
class CViewRetrodeformation
{
public:
    explicit CViewRetrodeformation(CRegistrationView& view);
    // Waits for a running worker.
    ~CViewRetrodeformation();
    CViewRetrodeformation(const CViewRetrodeformation&) = delete;
    CViewRetrodeformation& operator=(const CViewRetrodeformation&) = delete;

    // Whether "Re&trodeform..." is offered: nothing blocks the view and pane A or B holds a stored specimen.
    bool IsAvailable() const;
    // "Re&trodeform...": shows the pairs dialog (created on first use) refreshed with the panes, or hides
    // it when it is shown, clearing the highlight of panes A and B. Nothing happens while unavailable.
    void Toggle();
    bool IsDialogShown() const;
    // The project tree's "Re&trodeform..." on one specimen: the pairs dialog shown (or refreshed) listing the
    // dimensions of the pane that holds item; when neither pane does, the dialog waits for the load into
    // pane A that the caller starts (OnPaneLoaded). Answers whether a pane holds item now.
    bool ShowForItem(int item);
    // A load into pane A (true) or B ended, or its picking became ready: once nothing blocks the view, the
    // dialog waiting for pane A (ShowForItem) is shown for it when it holds the specimen waited for, and is
    // no longer waited for either way.
    void OnPaneLoaded(bool paneA);
    CRetroDeformationPairsDialog* GetDialog() const { return m_dialog.get(); }

    // Starts a retrodeformation with the method code from the dimensions chosen in pane A, else pane B:
    // gathers the request on this thread, clears both panes' chosen dimensions, sets the busy flag and
    // starts the worker. A request that cannot be made (fewer than four complete dimensions, ...) is
    // reported and nothing starts. Answers whether a worker started.
    bool Start(int method);
    // True from Start until the worker's end has been handled.
    bool IsRunning() const { return m_running; }
    // Closing: the running worker is cancelled and waited for; its end changes nothing.
    void CancelAndWait();

    // The dimensions chosen in pane A (true) or B: the pane's highlighted dimensions. Setting them
    // repaints the pane at once.
    const std::vector<int>& GetChosenDimensions(bool paneA) const;
    void SetChosenDimensions(bool paneA, const std::vector<int>& dimensions);

    // The outcome of the last finished run.
    const CRetrodeformationOutcome& GetLastOutcome() const { return m_lastOutcome; }

private:
    CMeshDataRegistrationWindow* StoredPane(bool paneA) const;
    // The project item pane A (true) or B stands for; 0 for none.
    int ItemOfPane(bool paneA) const;
    // Shows the dialog refreshed with the panes, listing paneA's dimensions (A when true, else B).
    void ShowDialog(bool paneA);
    void OnFinished(const CRetrodeformationOutcome& outcome, bool fromPaneA, int method);
    // Asks whether pane C should show the outcome's other answer instead (No by default), and shows it on
    // Yes; warned: the run ended with a warning, which the status line says again.
    void OfferTheOtherAnswer(CMeshDataRegistrationWindow& source, const std::string& specimen, int method,
                             bool warned);
    // After a failed run: pane C's result captioned as this method's on specimen (corrected or found to need
    // no correction, by an earlier run) is captioned as an earlier run's.
    void MarkEarlierResult(const std::string& specimen, int method);
    CApplicationSettings& Settings() const;

    CRegistrationView& m_view;
    wxWeakRef<CRetroDeformationPairsDialog> m_dialog;
    std::shared_ptr<std::atomic<bool>> m_alive;
    bool m_running = false;
    int m_waitedItem = 0; // the item ShowForItem waits to see loaded into pane A
    CRetrodeformationOutcome m_lastOutcome;
    CWorkerThreads m_workers;
};
