#pragma once

#include "project/ui/CWorkerThreads.h"
#include "trees/BlendFolderScan.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class wxButton;
class wxGauge;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

// "Blending Dialog": the user picks a folder of PLY meshes, moves some into the blend list, gives each a
// weight in percent and presses "Go!", which runs BlendMeshes on a worker; the blended meshes go into the
// folder. The progress bar and status line follow the run. "Close" (also the close box and Escape) asks a
// running blend to stop and waits for it.
class CBlendDialog : public wxDialog
{
public:
    enum Id
    {
        kBrowseId = 1013,
        kFoundId = 1015,
        kFolderId = 1023,
        kWeightId = 1025,
        kUpdateId = 1026,
        kAddId = 1027,
        kRemoveId = 1028,
        kBlendListId = 1029,
        kWeightLabelId = 1030,
        kGoId = 1031,
        kProgressId = 1032,
        kStatusId = 1033,
        kWeightUnitId = 1034 // "%" after the weight
    };

    explicit CBlendDialog(wxWindow* parent);
    ~CBlendDialog() override;

    // Scans a folder as typing it into the folder field does.
    void SetFolder(const std::string& folder);
    bool IsBlending() const { return m_workers.IsRunning(); }
    const std::vector<CBlendItem>& GetItems() const { return m_items; }

private:
    void Scan();
    void UpdateButtons();
    void MoveToBlend();
    void MoveBack();
    void OnBlendSelection();
    void OnUpdateWeight();
    void OnGo();
    void OnClose();
    void OnTimer(wxTimerEvent& event);
    void EnableControls(bool enable);
    int ItemOf(const wxListBox& list, int row) const;

    static bool OnProgress(int step, int total, void* userData);
    static bool OnText(const char* text, void* userData);

    std::vector<CBlendItem> m_items;
    wxTextCtrl* m_folder;
    wxListBox* m_found;
    wxListBox* m_blend;
    wxButton* m_add;
    wxButton* m_remove;
    wxTextCtrl* m_weight;
    wxButton* m_update;
    wxStaticText* m_weightLabel;
    wxStaticText* m_weightUnit;
    wxGauge* m_progress;
    wxStaticText* m_status;
    wxButton* m_browse;
    wxButton* m_go;
    wxTimer m_timer;

    // Shared with the worker: the latest progress and status, and the request to stop.
    std::atomic<int> m_percent{0};
    std::mutex m_statusLock;
    std::string m_statusText = "Ready.";
    bool m_statusChanged = true;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    CWorkerThreads m_workers;
};
