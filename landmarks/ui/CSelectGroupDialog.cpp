/*
 * Lets the user choose primitive groups from a multi-selection list while a preview pane stands
 * beside it. The constructor builds the controls, and Initialize then needs a filled specimen,
 * because it creates the pane and hands the logic its landmarks and start ids. Each selection
 * event goes to m_logic and comes back through ShowState, so the logic, not the list box, decides
 * what is shown as selected and whether OK is enabled.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "landmarks/ui/CSelectGroupDialog.h"

#include "landmarks/ui/DialogUnitRect.h"
#include "landmarks/ui/ListBoxRows.h"

CSelectGroupDialog::CSelectGroupDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Select Groups", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetClientSize(ConvertDialogToPixels(wxSize(411, 286)));
    const auto at = [this](int x, int y, int w, int h) { return DialogUnitRect(this, x, y, w, h); };
    new wxStaticText(this, wxID_ANY, "&Select primitive groups:", at(7, 7, 120, 8).GetPosition());
    m_list = new wxListBox(this, kGroupList, at(7, 19, 120, 242).GetPosition(), at(7, 19, 120, 242).GetSize(),
                           0, nullptr, wxLB_EXTENDED | wxLB_NEEDED_SB);
    auto* ok = new wxButton(this, kOk, "OK");
    ok->SetSize(at(300, 265, 50, 14));
    ok->SetDefault();
    (new wxButton(this, kCancel, "Cancel"))->SetSize(at(354, 265, 50, 14));
    Bind(wxEVT_LISTBOX, &CSelectGroupDialog::OnSelect, this, kGroupList);
    Bind(wxEVT_BUTTON, &CSelectGroupDialog::OnButton, this, kOk);
    Bind(wxEVT_BUTTON, &CSelectGroupDialog::OnButton, this, kCancel);
    SetEscapeId(kCancel);
}

CSelectGroupDialog::~CSelectGroupDialog()
{
    // Runs while the dialog still exists as the pane's parent; the later call from m_preview's own
    // destructor finds no window and returns.
    m_preview.Finish();
}

void CSelectGroupDialog::Initialize()
{
    m_preview.Create(this, DialogUnitRect(this, 134, 7, 270, 252));
    m_logic.Initialize(m_preview.GetMeshData().GetLandmarks(), m_preview.GetPane(), m_startIds);
    ShowState();
}

void CSelectGroupDialog::ShowState()
{
    std::vector<std::string> names;
    for (const auto& entry : m_logic.GetEntries())
        names.push_back(entry.name);
    SetControlRows(m_list, names);
    // Selected after the rows are set, because replacing a list box's items drops its selection.
    SetListSelection(m_list, m_logic.GetSelectedRows());
    FindWindow(kOk)->Enable(m_logic.IsOkEnabled());
}

void CSelectGroupDialog::OnSelect(wxCommandEvent&)
{
    m_logic.SetSelection(GetListSelection(m_list));
    ShowState();
}

void CSelectGroupDialog::OnButton(wxCommandEvent& event)
{
    const int answer = event.GetId() == kOk ? wxID_OK : wxID_CANCEL;
    if (IsModal())
        EndModal(answer);
    else
        Hide();
}
