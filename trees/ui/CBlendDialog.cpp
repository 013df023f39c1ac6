/*
 * Lets the user choose meshes from a folder, give each a weight and blend them in the background.
 * m_items holds the scanned files with their weights, and rows of both list boxes carry an index
 * into it, so moving a row never copies an item. OnGo builds the mesh list from the controls and
 * starts a worker, which reports through m_percent, the locked status text and m_finished. A timer
 * on the window's side copies these into the controls, so the worker's own callbacks touch none.
 * Closing sets m_stop, which makes the callbacks answer false, and then waits for the worker.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "trees/ui/CBlendDialog.h"

#include "views/BrowseForFolder.h"
#include "morphometrics/BlendMeshes.h"
#include "platform/Reporter.h"
#include "project/CMeshList.h"
#include "project/CMeshNameWeight.h"
#include "toolbox/CProgressManager.h"

#include <wx/gauge.h>

#include <cstdint>

namespace
{
void* AsData(int index)
{
    // The number itself is stored in the pointer; nothing is allocated, so deleting a row leaves
    // nothing to free.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(index));
}
} // namespace

CBlendDialog::CBlendDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Blending Dialog", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_timer(this)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Select &folder containing surface meshes:"), 0, wxALL, 8);
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    m_folder = new wxTextCtrl(this, kFolderId, "", wxDefaultPosition, wxSize(420, -1));
    m_browse = new wxButton(this, kBrowseId, "&Browse");
    folderRow->Add(m_folder, 1, wxEXPAND | wxRIGHT, 5);
    folderRow->Add(m_browse);
    top->Add(folderRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    m_found = new wxListBox(this, kFoundId, wxDefaultPosition, wxSize(240, 240), 0, nullptr, wxLB_SINGLE);
    auto* arrows = new wxBoxSizer(wxVERTICAL);
    m_add = new wxButton(this, kAddId, ">>");
    m_remove = new wxButton(this, kRemoveId, "<<");
    arrows->Add(m_add, 0, wxBOTTOM, 5);
    arrows->Add(m_remove);
    m_blend = new wxListBox(this, kBlendListId, wxDefaultPosition, wxSize(240, 240), 0, nullptr, wxLB_SINGLE);
    lists->Add(m_found, 1, wxEXPAND);
    lists->Add(arrows, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
    lists->Add(m_blend, 1, wxEXPAND);
    top->Add(lists, 1, wxEXPAND | wxALL, 8);

    auto* weightRow = new wxBoxSizer(wxHORIZONTAL);
    m_weightLabel = new wxStaticText(this, kWeightLabelId, "&Weight:");
    m_weight = new wxTextCtrl(this, kWeightId, "", wxDefaultPosition, wxSize(90, -1));
    m_update = new wxButton(this, kUpdateId, "&Update");
    weightRow->AddStretchSpacer();
    weightRow->Add(m_weightLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    weightRow->Add(m_weight, 0, wxRIGHT, 3);
    // The weight is typed in percent: 50 for half.
    m_weightUnit = new wxStaticText(this, kWeightUnitId, "%");
    weightRow->Add(m_weightUnit, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    weightRow->Add(m_update);
    top->Add(weightRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    m_progress = new wxGauge(this, kProgressId, 100);
    top->Add(m_progress, 0, wxEXPAND | wxALL, 8);
    m_status = new wxStaticText(this, kStatusId, "Ready.");
    top->Add(m_status, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_go = new wxButton(this, kGoId, "Go!");
    buttons->Add(m_go, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_OK, "Close"));
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(top);

    // The handlers use nearly all the controls, so they are bound after the last one has been
    // created.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&)
        {
            const std::string folder =
                BrowseForFolder(this, "Select folder", m_folder->GetValue().utf8_string());
            // An empty answer leaves the current folder and its lists alone. A new one goes
            // through SetValue, whose text event starts the scan.
            if (!folder.empty())
                m_folder->SetValue(wxString::FromUTF8(folder));
        },
        kBrowseId);
    // Typing rescans at every change of the text, so half-typed paths are scanned too.
    Bind(
        wxEVT_TEXT, [this](wxCommandEvent&) { Scan(); }, kFolderId);
    Bind(
        wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); }, kFoundId);
    Bind(
        wxEVT_LISTBOX, [this](wxCommandEvent&) { OnBlendSelection(); }, kBlendListId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveToBlend(); }, kAddId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveBack(); }, kRemoveId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnUpdateWeight(); }, kUpdateId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnGo(); }, kGoId);
    // The handler does not skip the event, so wxDialog's own handling of wxID_OK does not run and
    // OnClose decides how the dialog ends.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnClose(); }, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });
    Bind(wxEVT_TIMER, &CBlendDialog::OnTimer, this);
    UpdateButtons();
}

// The worker holds this dialog's address and writes to its members, so it must have ended before
// they are destroyed.
CBlendDialog::~CBlendDialog()
{
    m_stop = true;
    m_workers.WaitForAll();
}

void CBlendDialog::SetFolder(const std::string& folder)
{
    // SetValue raises the text event, so this also fills the list of found meshes.
    m_folder->SetValue(wxString::FromUTF8(folder));
}

int CBlendDialog::ItemOf(const wxListBox& list, int row) const
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(list.GetClientData(static_cast<unsigned>(row))));
}

void CBlendDialog::Scan()
{
    // Both lists are emptied before m_items is replaced, because their rows hold indexes into the
    // old vector. Meshes already chosen for the blend and their weights are lost with a new
    // folder.
    m_found->Clear();
    m_blend->Clear();
    m_items = ScanBlendFolder(m_folder->GetValue().utf8_string());
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_found->Append(wxString::FromUTF8(m_items[i].fileName), AsData(static_cast<int>(i)));
    if (!m_items.empty())
        m_found->SetSelection(0);
    UpdateButtons();
}

void CBlendDialog::UpdateButtons()
{
    const bool running = IsBlending();
    m_add->Enable(!running && m_found->GetSelection() != wxNOT_FOUND);
    // The controls that depend on the blend list are set there, so this one call brings the
    // buttons of both lists up to date.
    OnBlendSelection();
}

void CBlendDialog::OnBlendSelection()
{
    const int row = m_blend->GetSelection();
    // During a blend a selected row counts as not selected, which keeps its weight from being
    // edited.
    const bool selected = row != wxNOT_FOUND && !IsBlending();
    m_remove->Enable(selected);
    m_weight->Enable(selected);
    m_update->Enable(selected);
    m_weightLabel->Enable(selected);
    m_weightUnit->Enable(selected);
    // Weights are stored as fractions and shown in percent: 0.25 appears as 25.00. ChangeValue
    // sets the text without raising a text event.
    if (selected)
        m_weight->ChangeValue(
            wxString::Format("%1.2f", static_cast<double>(m_items[ItemOf(*m_blend, row)].weight) * 100.0));
}

void CBlendDialog::MoveToBlend()
{
    const int row = m_found->GetSelection();
    if (row == wxNOT_FOUND)
        return;
    // The index is read before the row is deleted, since the row number then belongs to the next
    // entry.
    const int item = ItemOf(*m_found, row);
    const int added = m_blend->Append(
        wxString::FromUTF8(FormatBlendEntry(m_items[static_cast<std::size_t>(item)])), AsData(item));
    m_found->Delete(static_cast<unsigned>(row));
    // Selection stays at the same place so that repeated clicks work down the list; after deleting
    // the last of three rows, min(2, 1) selects row 1.
    if (m_found->GetCount() > 0)
        m_found->SetSelection(std::min(row, static_cast<int>(m_found->GetCount()) - 1));
    m_blend->SetSelection(added);
    UpdateButtons();
}

void CBlendDialog::MoveBack()
{
    const int row = m_blend->GetSelection();
    if (row == wxNOT_FOUND)
        return;
    const int item = ItemOf(*m_blend, row);
    // The mesh returns at the end of the list, not at its scanned place. Its weight stays in
    // m_items and shows again if the mesh is added once more.
    const int added =
        m_found->Append(wxString::FromUTF8(m_items[static_cast<std::size_t>(item)].fileName), AsData(item));
    m_blend->Delete(static_cast<unsigned>(row));
    if (m_blend->GetCount() > 0)
        m_blend->SetSelection(std::min(row, static_cast<int>(m_blend->GetCount()) - 1));
    m_found->SetSelection(added);
    UpdateButtons();
}

void CBlendDialog::OnUpdateWeight()
{
    const int row = m_blend->GetSelection();
    if (row == wxNOT_FOUND)
        return;
    const int item = ItemOf(*m_blend, row);
    // A reference, so the new weight is stored in m_items, where OnGo reads it; the row's text is
    // only a copy for display.
    CBlendItem& entry = m_items[static_cast<std::size_t>(item)];
    entry.weight = ParseWeightPercent(m_weight->GetValue().utf8_string());
    m_blend->SetString(static_cast<unsigned>(row), wxString::FromUTF8(FormatBlendEntry(entry)));
    m_blend->SetSelection(row);
}

// Close is left out of the list on purpose of use: it stays enabled during a blend and is the way
// to stop one.
void CBlendDialog::EnableControls(bool enable)
{
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{m_folder, m_browse, m_found, m_blend, m_weightLabel, m_weight,
                                          m_weightUnit, m_update, m_go, m_add, m_remove})
        control->Enable(enable);
    // The loop has just enabled everything, even buttons that need a selected row; UpdateButtons
    // turns those off again.
    if (enable)
        UpdateButtons();
}

bool CBlendDialog::OnProgress(int step, int total, void* userData)
{
    auto* dialog = static_cast<CBlendDialog*>(userData);
    // The product is taken in long long because step * 100 could overflow an int. Step 3 of 8
    // gives 37, and a total of 0 gives 0 instead of a division by zero.
    dialog->m_percent = total > 0 ? static_cast<int>(static_cast<long long>(step) * 100 / total) : 0;
    return !dialog->m_stop;
}

bool CBlendDialog::OnText(const char* text, void* userData)
{
    auto* dialog = static_cast<CBlendDialog*>(userData);
    // The timer reads the text on another thread, so text and flag change together under the lock.
    // The characters are copied, so the caller's buffer need not outlive the call.
    std::lock_guard<std::mutex> lock(dialog->m_statusLock);
    dialog->m_statusText = text;
    dialog->m_statusChanged = true;
    return !dialog->m_stop;
}

void CBlendDialog::OnGo()
{
    if (IsBlending())
        return;
    EnableControls(false);
    if (m_blend->GetCount() < 2)
    {
        Platform::ShowMessage("You need at least two meshes to blend");
        EnableControls(true);
        return;
    }
    // Everything the worker needs from the controls is read here, before it starts. Meshes go into
    // the list in the order of the blend list's rows.
    const std::string folder = WithFolderSeparator(m_folder->GetValue().utf8_string());
    CMeshBlend::CMeshList list;
    for (unsigned row = 0; row < m_blend->GetCount(); ++row)
    {
        const CBlendItem& item = m_items[static_cast<std::size_t>(ItemOf(*m_blend, static_cast<int>(row)))];
        list.Add(CMeshBlend::CMeshNameWeight::Create(folder, item.fileName, item.weight));
    }
    // Both flags may still be set from an earlier run or a close: an old m_stop would make the
    // first callback answer false, and an old m_finished would let the timer take the new run for
    // ended.
    m_stop = false;
    m_finished = false;
    m_timer.Start(100);
    // The worker owns its mesh list and a copy of the folder, but holds the dialog by plain
    // pointer; the destructor and OnClose wait for it for that reason.
    m_workers.Start(
        [this, list = std::move(list), folder]()
        {
            CProgressManager progress;
            progress.SetProgressCallback(&CBlendDialog::OnProgress, this);
            progress.SetMessageCallback(&CBlendDialog::OnText, this);
            CAlignmentOptions options;
            options.report = [](const std::string& text) { Platform::ShowMessage(text); };
            BlendMeshes(list, progress, false, folder, options);
            // Set last, once BlendMeshes has returned, because the timer takes it as the sign to
            // finish up.
            m_finished = true;
        });
}

void CBlendDialog::OnTimer(wxTimerEvent&)
{
    m_progress->SetValue(std::clamp(m_percent.load(), 0, 100));
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        // The label is set only when new text has arrived, not at every tick.
        if (m_statusChanged)
            m_status->SetLabel(wxString::FromUTF8(m_statusText));
        m_statusChanged = false;
    }
    // m_finished is set while the task is still returning, so IsRunning is asked too; if the
    // worker has not quite ended, the next tick tries again.
    if (m_finished && !m_workers.IsRunning())
    {
        m_timer.Stop();
        m_workers.WaitForAll();
        EnableControls(true);
    }
}

void CBlendDialog::OnClose()
{
    // The stop flag has to be set before the wait, or the wait would last for the whole blend.
    // Even so the window does not respond until the worker has returned.
    m_stop = true;
    m_workers.WaitForAll();
    m_timer.Stop();
    // EndModal is valid only for a dialog shown with ShowModal; otherwise the window is hidden and
    // the object stays alive for its owner.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}
