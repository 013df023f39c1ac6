/*
 * Builds the correspondence dialog and connects its controls to m_logic, which holds the state. A
 * list, flip or spin handler passes the control's new value to the logic and then calls ShowState,
 * which writes the logic's whole state back, so the controls show what the logic made of the
 * input. The pairing buttons take the same path and afterwards announce the change with
 * EVT_CORRESPONDENCES_CHANGED. Hiding goes through Show as well, which rebuilds the lists.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/spinbutt.h>

#include "landmarks/ui/CCorrespondenceDialog.h"

#include "landmarks/ui/DialogUnitRect.h"
#include "landmarks/ui/ListBoxRows.h"

#include <algorithm>

wxDEFINE_EVENT(EVT_CORRESPONDENCES_CHANGED, wxCommandEvent);

namespace
{
// A negative row in the logic's state means no selection and becomes an empty set; row 2 becomes
// the set {2}.
void ShowList(wxListBox* list, const CCorrespondenceDialogLogic::CList& state)
{
    SetControlRows(list, state.rows);
    SetListSelection(list, state.selection >= 0 ? std::set<int>{state.selection} : std::set<int>{});
}
} // namespace

CCorrespondenceDialog::CCorrespondenceDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Primitive Correspondences", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetClientSize(ConvertDialogToPixels(wxSize(240, 251)));
    const auto at = [this](int x, int y, int w, int h) { return DialogUnitRect(this, x, y, w, h); };
    const auto place = [](wxWindow* control, const wxRect& rect) { control->SetSize(rect); };
    const long listStyle = wxLB_SINGLE | wxLB_NEEDED_SB;
    place(new wxStaticText(this, wxID_ANY, "&A", wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
          at(7, 7, 46, 8));
    m_listA = new wxListBox(this, kListA, at(7, 19, 47, 166).GetPosition(), at(7, 19, 47, 166).GetSize(), 0,
                            nullptr, listStyle);
    // Only a position is passed, so the toolkit sizes the box to fit its label.
    m_flip = new wxCheckBox(this, kFlip, "&Flip", at(17, 188, 37, 10).GetPosition());
    // The spin button takes the size the toolkit needs for its arrows.
    m_spin = new wxSpinButton(this, kRotation, at(7, 199, 18, 10).GetPosition(), wxDefaultSize,
                              wxSP_HORIZONTAL | wxSP_WRAP | wxSP_ARROW_KEYS);
    m_rotateLabel = new wxStaticText(this, kRotateLabel, "Rotate", at(29, 200, 23, 8).GetPosition());
    // The spin button shows no number of its own: the quarter turns stand beside it and the label below
    // it, whatever width the toolkit gave the button.
    const wxRect spin = m_spin->GetRect();
    m_rotationValue = new wxStaticText(this, wxID_ANY, "0", m_rotateLabel->GetPosition());
    // GetRight is the last pixel inside the button, so with left 10 and width 40 it is 49, the
    // number starts at 55 and five pixels stay free. Half the height difference centres it: a 30
    // pixel button at top 100 and a 16 pixel label give 107.
    m_rotationValue->Move(spin.GetRight() + 6,
                          spin.GetTop() + (spin.GetHeight() - m_rotationValue->GetSize().y) / 2);
    m_rotateLabel->Move(spin.GetLeft(), spin.GetBottom() + 2);
    place(new wxStaticText(this, wxID_ANY, "&B", wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
          at(61, 7, 46, 8));
    m_listB = new wxListBox(this, kListB, at(60, 19, 47, 166).GetPosition(), at(60, 19, 47, 166).GetSize(), 0,
                            nullptr, listStyle);
    place(new wxButton(this, kAutoApply, "&Auto Apply"), at(60, 189, 47, 14));
    place(new wxButton(this, kDelete, "&Delete"), at(60, 207, 47, 14));
    place(new wxButton(this, kPair, ">>"), at(114, 74, 19, 14));
    place(new wxButton(this, kUnpair, "<<"), at(114, 93, 19, 14));
    place(new wxStaticText(this, wxID_ANY, "&Correspondence", wxDefaultPosition, wxDefaultSize,
                           wxALIGN_CENTRE_HORIZONTAL),
          at(140, 7, 93, 8));
    m_pairs = new wxListBox(this, kPairList, at(140, 19, 93, 166).GetPosition(),
                            at(140, 19, 93, 166).GetSize(), 0, nullptr, listStyle);
    place(new wxButton(this, kReset, "&Reset"), at(162, 189, 50, 14));
    auto* close = new wxButton(this, kClose, "Close");
    place(close, at(92, 230, 50, 14));
    close->SetDefault();
    place(new wxButton(this, kPairAll, ">>"), at(142, 189, 19, 14));
    // Four positions, one per quarter turn. With wxSP_WRAP, stepping up from 3 gives 0 and
    // stepping down from 0 gives 3.
    m_spin->SetRange(0, 3);
    m_spin->SetValue(0);

    Bind(wxEVT_LISTBOX, &CCorrespondenceDialog::OnListA, this, kListA);
    Bind(wxEVT_LISTBOX, &CCorrespondenceDialog::OnListB, this, kListB);
    Bind(wxEVT_LISTBOX, &CCorrespondenceDialog::OnPairList, this, kPairList);
    Bind(wxEVT_CHECKBOX, &CCorrespondenceDialog::OnFlip, this, kFlip);
    Bind(wxEVT_SPIN, &CCorrespondenceDialog::OnSpin, this, kRotation);
    // All buttons share OnButton, which tells them apart by id; a new button needs its id here and
    // a case there.
    for (int id : {kPair, kUnpair, kPairAll, kReset, kAutoApply, kDelete, kClose})
        Bind(wxEVT_BUTTON, &CCorrespondenceDialog::OnButton, this, id);
    // The char hook sees a key before the focused control does, so Escape works wherever the focus
    // is.
    Bind(wxEVT_CHAR_HOOK, &CCorrespondenceDialog::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CCorrespondenceDialog::OnCloseWindow, this);
    // This comes last because ShowState writes to every control made above, and the logic needs
    // its starting state first.
    m_logic.Initialize();
    ShowState();
}

void CCorrespondenceDialog::Attach(CLandmarkPaneInterface* paneA, CLandmarkPaneInterface* paneB)
{
    m_logic.Attach(paneA, paneB);
    ShowState();
}

void CCorrespondenceDialog::UpdateLists()
{
    m_logic.UpdateLists();
    ShowState();
}

void CCorrespondenceDialog::ClearHighlights()
{
    m_logic.ClearHighlights();
}

bool CCorrespondenceDialog::Show(bool show)
{
    // Hide calls Show(false), so this override also runs when the dialog is hidden. The base
    // result, whether visibility really changed, is kept for the caller.
    const bool changed = wxDialog::Show(show);
    // The lists are fresh whenever the dialog is shown or hidden.
    UpdateLists();
    return changed;
}

void CCorrespondenceDialog::ShowState()
{
    ShowList(m_listA, m_logic.GetListA());
    ShowList(m_listB, m_logic.GetListB());
    ShowList(m_pairs, m_logic.GetPairList());
    m_flip->SetValue(m_logic.IsFlipChecked());
    m_spin->SetValue(m_logic.GetRotation());
    // Read back from the spin button, so it must follow SetValue; the label then shows the number
    // the button really holds.
    m_rotationValue->SetLabel(wxString::Format("%d", m_spin->GetValue()));
    m_flip->Enable(m_logic.IsFlipEnabled());
    m_spin->Enable(m_logic.IsRotationEnabled());
    m_rotationValue->Enable(m_logic.IsRotationEnabled());
    m_rotateLabel->Enable(m_logic.IsRotationEnabled());
    // The plain buttons have no members and are found by id. FindWindow gives null for an id
    // without a control, so each id used here must be created in the constructor.
    FindWindow(kPair)->Enable(m_logic.IsPairEnabled());
    FindWindow(kUnpair)->Enable(m_logic.IsUnpairEnabled());
    FindWindow(kAutoApply)->Enable(m_logic.IsAutoApplyEnabled());
    FindWindow(kAutoApply)->SetToolTip(wxString::FromUTF8(m_logic.GetAutoApplyHint()));
    FindWindow(kDelete)->Enable(m_logic.IsDeleteEnabled());
}

void CCorrespondenceDialog::OnListA(wxCommandEvent&)
{
    m_logic.SelectRowA(m_listA->GetSelection());
    ShowState();
}

void CCorrespondenceDialog::OnListB(wxCommandEvent&)
{
    m_logic.SelectRowB(m_listB->GetSelection());
    ShowState();
}

void CCorrespondenceDialog::OnPairList(wxCommandEvent&)
{
    m_logic.SelectPairRow(m_pairs->GetSelection());
    ShowState();
}

void CCorrespondenceDialog::OnFlip(wxCommandEvent&)
{
    m_logic.SetFlip(m_flip->GetValue());
    ShowState();
}

void CCorrespondenceDialog::OnSpin(wxSpinEvent& event)
{
    m_logic.SetRotation(event.GetPosition());
    ShowState();
}

void CCorrespondenceDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case kPair:
        m_logic.Pair();
        break;
    case kUnpair:
        m_logic.Unpair();
        break;
    // The braces limit the busy cursor to PairAll, and they are required: without them the later
    // case labels would jump past its construction, which C++ forbids.
    case kPairAll:
    {
        wxBusyCursor wait;
        m_logic.PairAll();
        break;
    }
    case kReset:
        m_logic.Reset();
        break;
    case kAutoApply:
        m_logic.AutoApply();
        break;
    case kDelete:
        m_logic.Delete();
        break;
    // Close returns early, so it neither refreshes through ShowState nor sends the change event,
    // since no pair was altered.
    case kClose:
        m_logic.ClearHighlights();
        Hide();
        return;
    }
    ShowState();
    // Sent after ShowState, so handlers find the controls up to date. ProcessWindowEvent runs them
    // before it returns.
    wxCommandEvent changed(EVT_CORRESPONDENCES_CHANGED, GetId());
    changed.SetEventObject(this);
    ProcessWindowEvent(changed);
}

void CCorrespondenceDialog::OnCharHook(wxKeyEvent& event)
{
    // Escape is not skipped, because the default handling would press the wxID_OK button when
    // there is no Cancel button, and that is Close, which clears the highlights. Other keys must
    // be skipped, or the lists and buttons would not receive them.
    if (event.GetKeyCode() == WXK_ESCAPE)
        Hide();
    else
        event.Skip();
}

void CCorrespondenceDialog::OnCloseWindow(wxCloseEvent&)
{
    // The title bar's close box only hides the window. It is not destroyed, so the logic and its
    // panes stay attached for the next Show.
    Hide();
}
