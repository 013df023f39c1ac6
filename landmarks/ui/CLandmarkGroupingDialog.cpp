/*
 * Runs the dialog that sorts primitives into named groups beside a preview pane. The constructor
 * only builds and binds; Initialize must follow, because it creates the preview and gives the
 * logic the landmarks and the pane it works on. After that, handlers pass selections, commands and
 * typed names to m_logic, and ShowState copies the result back into the controls. The combo box
 * both chooses a group and edits its name, so typed text is committed at several points.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "landmarks/ui/CLandmarkGroupingDialog.h"

#include "landmarks/ui/DialogUnitRect.h"
#include "landmarks/ui/ListBoxRows.h"

CLandmarkGroupingDialog::CLandmarkGroupingDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Landmark Grouping", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetClientSize(ConvertDialogToPixels(wxSize(495, 286)));
    const auto at = [this](int x, int y, int w, int h) { return DialogUnitRect(this, x, y, w, h); };
    const auto place = [](wxWindow* control, const wxRect& rect) { control->SetSize(rect); };
    place(new wxStaticText(this, wxID_ANY, "&Primitive:"), at(7, 7, 60, 8));
    // wxLB_EXTENDED allows several rows at once, which is why selections travel as sets of rows.
    m_primitives = new wxListBox(this, kPrimitiveList, at(7, 19, 60, 242).GetPosition(),
                                 at(7, 19, 60, 242).GetSize(), 0, nullptr, wxLB_EXTENDED | wxLB_NEEDED_SB);
    place(new wxButton(this, kAdd, ">>"), at(73, 110, 22, 14));
    place(new wxButton(this, kRemove, "<<"), at(73, 130, 22, 14));
    place(new wxStaticText(this, wxID_ANY, "&Group:"), at(101, 7, 90, 8));
    m_groups = new wxComboBox(this, kGroupCombo, "", at(101, 19, 90, 12).GetPosition(),
                              at(101, 19, 90, 12).GetSize(), 0, nullptr, wxCB_DROPDOWN);
    m_members = new wxListBox(this, kMemberList, at(101, 37, 90, 224).GetPosition(),
                              at(101, 37, 90, 224).GetSize(), 0, nullptr, wxLB_EXTENDED | wxLB_NEEDED_SB);
    place(new wxButton(this, kNew, "&New"), at(196, 18, 40, 14));
    place(new wxButton(this, kDelete, "&Delete"), at(196, 36, 40, 14));
    auto* close = new wxButton(this, kClose, "Close");
    place(close, at(438, 265, 50, 14));
    close->SetDefault();

    for (int id : {kAdd, kRemove, kNew, kDelete, kClose})
        Bind(wxEVT_BUTTON, &CLandmarkGroupingDialog::OnButton, this, id);
    Bind(wxEVT_LISTBOX, &CLandmarkGroupingDialog::OnPrimitives, this, kPrimitiveList);
    Bind(wxEVT_LISTBOX, &CLandmarkGroupingDialog::OnMembers, this, kMemberList);
    Bind(wxEVT_COMBOBOX, &CLandmarkGroupingDialog::OnGroup, this, kGroupCombo);
    // Opening the drop-down commits the typed name first, before another group can be picked and
    // replace the text.
    Bind(wxEVT_COMBOBOX_DROPDOWN, &CLandmarkGroupingDialog::OnRename, this, kGroupCombo);
    // Focus events do not travel up to the parent as command events do, so this one is bound on
    // the combo box itself.
    m_groups->Bind(wxEVT_KILL_FOCUS, &CLandmarkGroupingDialog::OnRename, this);
    // Escape now presses Close, so it also commits a typed name.
    SetEscapeId(kClose);
}

CLandmarkGroupingDialog::~CLandmarkGroupingDialog()
{
    // The child windows are destroyed after this body and after m_logic. A focus loss during that
    // time would call OnRename on a dead logic object.
    m_groups->Unbind(wxEVT_KILL_FOCUS, &CLandmarkGroupingDialog::OnRename, this);
    m_preview.Finish();
}

void CLandmarkGroupingDialog::Initialize()
{
    // The preview comes first because the logic is given the address of its landmarks and its
    // pane; m_preview must exist for as long as the logic uses them.
    m_preview.Create(this, DialogUnitRect(this, 242, 7, 246, 252));
    m_logic.Initialize(&m_preview.GetMeshData().GetLandmarks(), m_preview.GetPane());
    ShowState();
}

void CLandmarkGroupingDialog::ShowState()
{
    SetControlRows(m_primitives, m_logic.GetPrimitiveRows());
    SetListSelection(m_primitives, m_logic.GetPrimitiveSelection());
    std::vector<std::string> names;
    // Names keep the order of the groups, so a group's index is also its row in the combo box.
    for (const auto& group : m_logic.GetGroups())
        names.push_back(group.name);
    SetControlRows(m_groups, names);
    // Selecting a row also puts its name in the edit field, so the edit text is compared and
    // written only afterwards.
    if (m_logic.GetGroupSelection() >= 0)
        m_groups->SetSelection(m_logic.GetGroupSelection());
    if (m_groups->GetValue().utf8_string() != m_logic.GetEditText())
        m_groups->ChangeValue(wxString::FromUTF8(m_logic.GetEditText()));
    // Focus first, then select all, so that the next key typed replaces the whole name.
    if (m_logic.IsEditTextSelected())
    {
        m_groups->SetFocus();
        m_groups->SelectAll();
    }
    SetControlRows(m_members, m_logic.GetMemberRows());
    SetListSelection(m_members, m_logic.GetMemberSelection());
    FindWindow(kAdd)->Enable(m_logic.IsAddEnabled());
    FindWindow(kRemove)->Enable(m_logic.IsRemoveEnabled());
}

void CLandmarkGroupingDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case kAdd:
        m_logic.AddToGroup();
        break;
    case kRemove:
        m_logic.RemoveFromGroup();
        break;
    case kNew:
        m_logic.NewGroup();
        break;
    case kDelete:
        m_logic.DeleteGroup();
        break;
    // Close works in both modes: EndModal is valid only for a dialog run with ShowModal, while a
    // modeless one is just hidden.
    case kClose:
        // A name typed and not yet confirmed counts.
        m_logic.RenameGroup(m_groups->GetValue().utf8_string());
        if (IsModal())
            EndModal(wxID_OK);
        else
            Hide();
        return;
    }
    ShowState();
}

void CLandmarkGroupingDialog::OnPrimitives(wxCommandEvent&)
{
    m_logic.SelectPrimitives(GetListSelection(m_primitives));
    ShowState();
}

void CLandmarkGroupingDialog::OnMembers(wxCommandEvent&)
{
    m_logic.SelectMembers(GetListSelection(m_members));
    ShowState();
}

void CLandmarkGroupingDialog::OnGroup(wxCommandEvent&)
{
    m_logic.SelectGroup(m_groups->GetSelection());
    ShowState();
}

// Takes the base wxEvent so that one method serves both the drop-down and the focus event.
void CLandmarkGroupingDialog::OnRename(wxEvent& event)
{
    // Skipping lets the toolkit finish its own focus handling, which the native control needs.
    event.Skip();
    m_logic.RenameGroup(m_groups->GetValue().utf8_string());
    ShowState();
}
