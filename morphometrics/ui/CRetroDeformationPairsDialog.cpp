/*
 * Connects the controls of a modeless dialog to m_state, which decides what is enabled, listed,
 * checked and highlighted. User events first change the state; the handlers then copy back what
 * depends on it and pass the highlights to the owner. SetPanes keeps its own copies of the two
 * panes, and UpdateControls feeds them to the state. OK, Cancel and an ordinary close hide the
 * window instead of destroying it, so the same object can be shown again.
 */
#include "morphometrics/ui/CRetroDeformationPairsDialog.h"

#include "morphometrics/ui/CRetroAdvancedDialog.h"

#include "platform/wx/ToWxString.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

CRetroDeformationPairsDialog::CRetroDeformationPairsDialog(wxWindow* parent, CApplicationSettings& settings,
                                                           COwner owner)
    : wxDialog(parent, wxID_ANY, "Retrodeformation Pairs"), m_settings(settings), m_owner(std::move(owner))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, "Which &model:"));
    auto* panes = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a radio group that the next radio buttons created join, so the creation
    // order matters: A and B form one group, and the three methods form a second one that starts
    // at the Motani button.
    m_radioA = new wxRadioButton(this, kPaneAId, "A", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_radioB = new wxRadioButton(this, kPaneBId, "B");
    panes->Add(m_radioA, 1, wxRIGHT, 8);
    panes->Add(m_radioB, 1);
    column->Add(panes, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
    column->Add(
        new wxStaticText(this, wxID_ANY, "Select dimension &pairs for retrodeformation (minimum of four):"));
    m_list = new wxListBox(this, kDimensionsId, wxDefaultPosition, FromDIP(wxSize(-1, 150)), 0, nullptr,
                           wxLB_MULTIPLE);
    column->Add(m_list, 1, wxEXPAND | wxTOP | wxBOTTOM, 4);
    column->Add(new wxStaticText(this, wxID_ANY, "Which &retrodeformation method:"));
    auto* motani = new wxBoxSizer(wxHORIZONTAL);
    m_methods[CRetroPairsDialogState::kMotani] =
        new wxRadioButton(this, kMotaniId, "Motani Method", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_advanced = new wxButton(this, kAdvancedId, "&Advanced");
    motani->Add(m_methods[CRetroPairsDialogState::kMotani], 1, wxALIGN_CENTER_VERTICAL);
    motani->Add(m_advanced);
    column->Add(motani, 0, wxEXPAND | wxTOP, 4);
    m_methods[CRetroPairsDialogState::kClosedForm] =
        new wxRadioButton(this, kClosedFormId, "Closed form solution");
    m_methods[CRetroPairsDialogState::kSingleAxis] = new wxRadioButton(this, kSingleAxisId, "Single axis");
    column->Add(m_methods[CRetroPairsDialogState::kClosedForm], 0, wxTOP, 4);
    column->Add(m_methods[CRetroPairsDialogState::kSingleAxis], 0, wxTOP, 4);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_ok = new wxButton(this, wxID_OK, "OK");
    buttons->AddStretchSpacer();
    buttons->Add(m_ok, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    column->Add(buttons, 0, wxEXPAND | wxTOP, 8);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, 8);
    SetSizerAndFit(outer);

    Bind(wxEVT_RADIOBUTTON, &CRetroDeformationPairsDialog::OnPaneRadio, this, kPaneAId);
    Bind(wxEVT_RADIOBUTTON, &CRetroDeformationPairsDialog::OnPaneRadio, this, kPaneBId);
    for (int id : {kMotaniId, kClosedFormId, kSingleAxisId})
        Bind(wxEVT_RADIOBUTTON, &CRetroDeformationPairsDialog::OnMethodRadio, this, id);
    Bind(wxEVT_LISTBOX, &CRetroDeformationPairsDialog::OnSelectionChanged, this, kDimensionsId);
    // Bound on the list itself, because mouse events do not travel up to the parent window as
    // command events do.
    m_list->Bind(wxEVT_LEFT_DOWN, &CRetroDeformationPairsDialog::OnListClick, this);
    // The second press of a quick double click has toggled its item already; the toolkit's double click
    // would select it alone.
    m_list->Bind(wxEVT_LEFT_DCLICK,
                 [this](wxMouseEvent& event)
                 {
                     if (m_list->HitTest(event.GetPosition()) == wxNOT_FOUND)
                         event.Skip();
                 });
    Bind(wxEVT_BUTTON, &CRetroDeformationPairsDialog::OnAdvanced, this, kAdvancedId);
    Bind(wxEVT_BUTTON, &CRetroDeformationPairsDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CRetroDeformationPairsDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CRetroDeformationPairsDialog::OnClose, this);

    // Without panes the state still gives the controls a defined start. ApplyHighlights is not
    // called, so the owner hears nothing during construction.
    m_state.Initialise(nullptr, nullptr);
    MoveStateToControls();
}

// The panes are stored even while the dialog is hidden, but the controls then stay as they were;
// UpdateControls has to be called to bring them up to date when the dialog is shown.
void CRetroDeformationPairsDialog::SetPanes(std::optional<CRetroPairsDialogState::CPane> paneA,
                                            std::optional<CRetroPairsDialogState::CPane> paneB)
{
    m_paneA = std::move(paneA);
    m_paneB = std::move(paneB);
    if (IsShown())
        UpdateControls();
}

void CRetroDeformationPairsDialog::UpdateControls()
{
    // A null pointer stands for an absent pane. The pointers lead into m_paneA and m_paneB, whose
    // contents the next SetPanes replaces.
    m_state.Refresh(m_paneA ? &*m_paneA : nullptr, m_paneB ? &*m_paneB : nullptr);
    MoveStateToControls();
    ApplyHighlights();
}

// Copies in one direction, from the state to the controls. SetValue on a radio button sends no
// event, so the radio handlers are not entered again from here.
void CRetroDeformationPairsDialog::MoveStateToControls()
{
    m_radioA->Enable(m_state.IsRadioEnabled(true));
    m_radioB->Enable(m_state.IsRadioEnabled(false));
    m_radioA->SetLabel(Platform::ToWxString(m_state.GetRadioText(true)));
    m_radioB->SetLabel(Platform::ToWxString(m_state.GetRadioText(false)));
    (m_state.IsPaneAChecked() ? m_radioA : m_radioB)->SetValue(true);
    m_methods[m_state.GetMethod()]->SetValue(true);
    m_advanced->Enable(m_state.IsAdvancedEnabled());
    m_ok->Enable(m_state.IsOkEnabled());
    wxArrayString texts;
    for (const CRetroPairsDialogState::CItem& item : m_state.GetItems())
        texts.Add(Platform::ToWxString(item.text));
    // Set replaces the whole list, so it is skipped when the texts are unchanged.
    if (m_list->GetStrings() != texts)
        m_list->Set(texts);
    // A list that was not refilled still has its old selection, so it is cleared explicitly.
    m_list->DeselectAll();
}

// Both present panes are sent, not just the chosen one, so that a change of pane also updates the
// highlights of the other. An empty setHighlights is skipped, as calling an empty std::function
// throws.
void CRetroDeformationPairsDialog::ApplyHighlights()
{
    if (!m_owner.setHighlights)
        return;
    if (m_paneA)
        m_owner.setHighlights(true, m_state.GetHighlights(true));
    if (m_paneB)
        m_owner.setHighlights(false, m_state.GetHighlights(false));
}

void CRetroDeformationPairsDialog::ChoosePane(bool paneA)
{
    // This can be called from outside as well as by a click, so a pane whose radio is disabled is
    // refused here too.
    if (!m_state.IsRadioEnabled(paneA))
        return;
    m_state.ChoosePane(paneA);
    MoveStateToControls();
    ApplyHighlights();
}

void CRetroDeformationPairsDialog::OnPaneRadio(wxCommandEvent& event)
{
    ChoosePane(event.GetId() == kPaneAId);
}

void CRetroDeformationPairsDialog::OnMethodRadio(wxCommandEvent& event)
{
    const int id = event.GetId();
    m_state.ChooseMethod(id == kMotaniId       ? CRetroPairsDialogState::kMotani
                         : id == kSingleAxisId ? CRetroPairsDialogState::kSingleAxis
                                               : CRetroPairsDialogState::kClosedForm);
    // Only the Advanced button is updated. MoveStateToControls would also deselect the list and so
    // lose the dimensions picked so far.
    m_advanced->Enable(m_state.IsAdvancedEnabled());
}

void CRetroDeformationPairsDialog::OnListClick(wxMouseEvent& event)
{
    // A click toggles the item under the mouse and leaves the others as they are. The toolkit's own list
    // replaces the selection on a plain click, so the click is not passed on.
    const int item = m_list->HitTest(event.GetPosition());
    if (item == wxNOT_FOUND)
    {
        event.Skip();
        return;
    }
    // The list does not see this click, so it has to be given the keyboard focus by hand.
    m_list->SetFocus();
    if (m_list->IsSelected(item))
        m_list->Deselect(item);
    else
        m_list->SetSelection(item, true);
    // Changing the selection from code sends no event, so one is made here and the handler called
    // directly; state, OK button and highlights then follow as after a selection made with the
    // keyboard.
    wxCommandEvent changed(wxEVT_LISTBOX, kDimensionsId);
    changed.SetEventObject(m_list);
    changed.SetInt(item);
    OnSelectionChanged(changed);
}

// Reads the whole selection from the list and ignores the event, so it serves both real list
// events and the one made in OnListClick.
void CRetroDeformationPairsDialog::OnSelectionChanged(wxCommandEvent& /*event*/)
{
    wxArrayInt selected;
    m_list->GetSelections(selected);
    std::vector<int> positions(selected.begin(), selected.end());
    // The state gets ascending positions whatever order the list reports: 5, 1, 3 becomes 1, 3, 5.
    std::sort(positions.begin(), positions.end());
    m_state.SelectItems(positions);
    m_ok->Enable(m_state.IsOkEnabled());
    // Shows the wait cursor until the function returns, which covers the owner's repainting.
    wxBusyCursor wait;
    ApplyHighlights();
}

void CRetroDeformationPairsDialog::OnAdvanced(wxCommandEvent& /*event*/)
{
    CRetroAdvancedDialog dialog(nullptr, m_settings);
    // The result is not needed: the dialog writes the settings itself on OK and leaves them alone
    // on Cancel.
    dialog.ShowModal();
}

// The dialog is hidden before the owner starts, so it is off the screen during the run. Unlike
// Cancel, this neither resets the state nor sends highlights.
void CRetroDeformationPairsDialog::OnOk(wxCommandEvent& /*event*/)
{
    if (!m_state.IsOkEnabled())
        return;
    const int method = m_state.GetMethodCode();
    Hide();
    if (m_owner.start)
        m_owner.start(method);
}

void CRetroDeformationPairsDialog::OnCancel(wxCommandEvent& /*event*/)
{
    // The state is cancelled first, because ApplyHighlights sends what the state holds at that
    // moment.
    m_state.Cancel();
    ApplyHighlights();
    Hide();
}

void CRetroDeformationPairsDialog::OnClose(wxCloseEvent& event)
{
    // A close that cannot be vetoed is passed on to the default handling. An ordinary close does
    // the same as Cancel and keeps the window for later use.
    if (!event.CanVeto())
    {
        event.Skip();
        return;
    }
    m_state.Cancel();
    ApplyHighlights();
    Hide();
}
