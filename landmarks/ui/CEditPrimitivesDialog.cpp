/*
 * Lays out the primitive editing dialog and keeps its controls in step with m_logic. The
 * constructor runs Build, binds the handlers and shows the first state, an order that matters
 * because ShowState uses every control. From then on a handler passes the user's input to the
 * logic and calls ShowState, which rewrites lists, fields, check marks and enabling from the
 * logic. Since those writes raise no change events, the refresh does not run the handlers again.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "landmarks/ui/CEditPrimitivesDialog.h"

#include "landmarks/ui/DialogUnitRect.h"
#include "landmarks/ui/ListBoxRows.h"

namespace
{
using Logic = CEditPrimitivesDialogLogic;

// Keeps only the text of each row, in the same order, so an index in the control is also the index
// in the logic's list.
std::vector<std::string> TextsOf(const Logic::CList& list)
{
    std::vector<std::string> texts;
    for (const Logic::CRow& row : list.rows)
        texts.push_back(row.text);
    return texts;
}

// A field that already holds the text is left alone, because rewriting it while the user types
// would move the caret. ChangeValue, unlike SetValue, sends no wxEVT_TEXT; with SetValue the
// handler would run again from inside ShowState.
void SetText(wxTextCtrl* field, const std::string& text)
{
    if (field->GetValue().utf8_string() != text)
        field->ChangeValue(wxString::FromUTF8(text));
}
} // namespace

CEditPrimitivesDialog::CEditPrimitivesDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Edit Landmark Primitives", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    Build();
    Bind(wxEVT_CHOICE, &CEditPrimitivesDialog::OnModel, this, Logic::kModelList);
    Bind(wxEVT_CHOICE, &CEditPrimitivesDialog::OnKind, this, Logic::kKindList);
    Bind(wxEVT_LISTBOX, &CEditPrimitivesDialog::OnPrimitive, this, Logic::kPrimitiveList);
    for (int id : {Logic::kMoveUp, Logic::kMoveDown, Logic::kDelete, Logic::kFlip, Logic::kRotateLeft,
                   Logic::kRotateRight, Logic::kSwap, kClose})
        Bind(wxEVT_BUTTON, &CEditPrimitivesDialog::OnButton, this, id);
    // wxEVT_TEXT comes with each edit, not when the field is left, so the logic also receives
    // half-typed text.
    Bind(wxEVT_TEXT, &CEditPrimitivesDialog::OnAnnotation, this, Logic::kAnnotation);
    Bind(wxEVT_TEXT, &CEditPrimitivesDialog::OnDistance, this, Logic::kDistance);
    // The unit buttons share the distance field's handler, because the logic takes the number and
    // its unit together.
    for (int id : {Logic::kUnitCm, Logic::kUnitM, Logic::kUnitIn, Logic::kUnitFt})
        Bind(wxEVT_RADIOBUTTON, &CEditPrimitivesDialog::OnDistance, this, id);
    Bind(wxEVT_TEXT, &CEditPrimitivesDialog::OnDensity, this, Logic::kDensityU);
    Bind(wxEVT_TEXT, &CEditPrimitivesDialog::OnDensity, this, Logic::kDensityV);
    for (int id : {Logic::kReference, Logic::kMissing, Logic::kMissingSymmetry})
        Bind(wxEVT_CHECKBOX, &CEditPrimitivesDialog::OnCheck, this, id);
    Bind(wxEVT_CLOSE_WINDOW, &CEditPrimitivesDialog::OnCloseWindow, this);
    ShowState();
}

// Creates the controls with the dialog as parent, which owns and deletes them. That is why many
// pointers are dropped at once; ShowState and CheckedUnits find those controls by id.
void CEditPrimitivesDialog::Build()
{
    SetClientSize(ConvertDialogToPixels(wxSize(318, 269)));
    const auto at = [this](int x, int y, int w, int h) { return DialogUnitRect(this, x, y, w, h); };
    const auto place = [](wxWindow* control, const wxRect& rect)
    {
        // Returned as a plain wxWindow pointer so that creation and placing fit in one expression;
        // callers that need the button type cast it back.
        control->SetSize(rect);
        return control;
    };
    // Labels take the width their text needs in the system font.
    const auto label = [&](const char* text, int x, int y, int w, int h)
    { new wxStaticText(this, wxID_ANY, text, at(x, y, w, h).GetPosition()); };
    label("Which &model:", 7, 9, 49, 8);
    // Drop-downs take the height the toolkit needs for their text.
    m_models = new wxChoice(this, Logic::kModelList, at(106, 7, 205, 12).GetPosition(),
                            wxSize(at(106, 7, 205, 12).GetWidth(), -1));
    label("Primitive &type:", 7, 28, 49, 8);
    m_kinds = new wxChoice(this, Logic::kKindList, at(105, 26, 206, 12).GetPosition(),
                           wxSize(at(105, 26, 206, 12).GetWidth(), -1));
    m_primitives = new wxListBox(this, Logic::kPrimitiveList, at(7, 45, 304, 51).GetPosition(),
                                 at(7, 45, 304, 51).GetSize(), 0, nullptr, wxLB_SINGLE | wxLB_HSCROLL);
    label("Characteristics:", 7, 105, 51, 8);
    m_reference = new wxCheckBox(this, Logic::kReference, "(R) Auto-apply reference",
                                 at(65, 104, 97, 10).GetPosition());
    m_missing = new wxCheckBox(this, Logic::kMissing, "(M) Missing data", at(161, 105, 65, 10).GetPosition());
    m_missingSymmetry =
        new wxCheckBox(this, Logic::kMissingSymmetry, "Missing Symmetry", at(231, 105, 67, 10).GetPosition());
    label("&Annotation:", 54, 123, 39, 8);
    m_annotation = new wxTextCtrl(this, Logic::kAnnotation, "", at(146, 120, 165, 14).GetPosition(),
                                  at(146, 120, 165, 14).GetSize());
    label("Semi-landmark density:", 19, 145, 75, 8);
    m_densityU = new wxTextCtrl(this, Logic::kDensityU, "", at(98, 142, 50, 14).GetPosition(),
                                at(98, 142, 50, 14).GetSize());
    label("X", 151, 147, 8, 8);
    m_densityV = new wxTextCtrl(this, Logic::kDensityV, "", at(159, 142, 50, 14).GetPosition(),
                                at(159, 142, 50, 14).GetSize());
    label("&Actual measured distance:", 8, 166, 86, 8);
    m_distance = new wxTextCtrl(this, Logic::kDistance, "", at(98, 163, 50, 14).GetPosition(),
                                at(98, 163, 50, 14).GetSize());
    // wxRB_GROUP opens the group and the next three buttons join it, so checking one clears the
    // others. CheckedUnits relies on this; keep the four together and the flag on the first alone.
    new wxRadioButton(this, Logic::kUnitCm, "cm", at(160, 166, 25, 10).GetPosition(), wxDefaultSize,
                      wxRB_GROUP);
    new wxRadioButton(this, Logic::kUnitM, "m", at(190, 166, 21, 10).GetPosition());
    new wxRadioButton(this, Logic::kUnitIn, "in", at(216, 166, 21, 10).GetPosition());
    new wxRadioButton(this, Logic::kUnitFt, "ft", at(290, 166, 21, 10).GetPosition());
    // The box is only a frame behind the buttons: they are children of the dialog, not of the box,
    // so their coordinates count from the dialog's corner.
    place(
        new wxStaticBox(this, wxID_ANY, "These will invalidate correspondences for the affected primitives:"),
        at(7, 184, 304, 58));
    label("Re-order:", 38, 201, 32, 8);
    place(new wxButton(this, Logic::kMoveUp, "-1"), at(74, 198, 21, 14));
    place(new wxButton(this, Logic::kMoveDown, "+1"), at(102, 198, 21, 14));
    // Kept in a member because ShowState changes its label as well as its enabling.
    m_swap = static_cast<wxButton*>(place(new wxButton(this, Logic::kSwap, "Swap"), at(132, 198, 42, 18)));
    place(new wxButton(this, Logic::kDelete, "&Delete"), at(191, 198, 50, 14));
    label("Orientation:", 29, 221, 40, 8);
    place(new wxButton(this, Logic::kFlip, "&Flip"), at(73, 219, 50, 14));
    place(new wxButton(this, Logic::kRotateLeft, "<< Rotate"), at(132, 219, 50, 14));
    place(new wxButton(this, Logic::kRotateRight, "Rotate >>"), at(191, 219, 50, 14));
    auto* close = place(new wxButton(this, kClose, "Close"), at(109, 243, 50, 14));
    static_cast<wxButton*>(close)->SetDefault();
}

void CEditPrimitivesDialog::Attach(CLandmarkPaneInterface* paneA, CLandmarkPaneInterface* paneB)
{
    // Only the logic is told here. The controls keep their old contents until the next ShowState,
    // for example through UpdateModelList.
    m_logic.Attach(paneA, paneB);
}

void CEditPrimitivesDialog::UpdateModelList()
{
    // Calls made while the dialog is hidden are dropped, not remembered. Whoever shows it must
    // call this afterwards, or it opens with old lists.
    if (!IsShown())
        return;
    m_logic.UpdateModelList();
    ShowState();
}

void CEditPrimitivesDialog::ClearPaneHighlights()
{
    m_logic.ClearPaneHighlights();
}

void CEditPrimitivesDialog::ShowState()
{
    // The two arrays run in parallel: entry 0 is the model list with its drop-down, entry 1 the
    // kind list with its own.
    const Logic::CList* lists[] = {&m_logic.GetModelList(), &m_logic.GetKindList()};
    wxChoice* choices[] = {m_models, m_kinds};
    for (int k = 0; k < 2; ++k)
    {
        // The rows go in before the selection, because the index refers to the new rows. An index
        // of -1 leaves the drop-down with nothing chosen.
        SetControlRows(choices[k], TextsOf(*lists[k]));
        choices[k]->SetSelection(lists[k]->selection);
        choices[k]->Enable(lists[k]->enabled);
    }
    const Logic::CList& primitives = m_logic.GetPrimitiveList();
    SetControlRows(m_primitives, TextsOf(primitives));
    // A negative selection becomes an empty set, which leaves no row selected.
    SetListSelection(m_primitives,
                     primitives.selection >= 0 ? std::set<int>{primitives.selection} : std::set<int>{});
    SetText(m_distance, m_logic.GetDistanceText());
    SetText(m_annotation, m_logic.GetAnnotationText());
    SetText(m_densityU, m_logic.GetDensityUText());
    SetText(m_densityV, m_logic.GetDensityVText());
    // Setting a check box or radio button from code sends no event, so these lines do not reach
    // OnCheck or OnDistance.
    m_reference->SetValue(m_logic.IsReferenceChecked());
    m_missing->SetValue(m_logic.IsMissingChecked());
    m_missingSymmetry->SetValue(m_logic.IsMissingSymmetryChecked());
    // Checking the button of the current unit clears the other three through their group. The id
    // from ButtonOfUnits must belong to one of them, as the result of FindWindow is used directly.
    static_cast<wxRadioButton*>(FindWindow(Logic::ButtonOfUnits(m_logic.GetUnits())))->SetValue(true);
    m_swap->SetLabel(m_logic.GetSwapText());
    // Each id needs a control from Build and an answer from IsEnabled. Close is left out and so
    // stays usable whatever the selection.
    for (int id : {Logic::kMoveUp, Logic::kMoveDown, Logic::kDelete, Logic::kFlip, Logic::kRotateLeft,
                   Logic::kRotateRight, Logic::kDistance, Logic::kAnnotation, Logic::kReference,
                   Logic::kMissing, Logic::kMissingSymmetry, Logic::kDensityU, Logic::kDensityV, Logic::kSwap,
                   Logic::kUnitCm, Logic::kUnitM, Logic::kUnitIn, Logic::kUnitFt})
        FindWindow(id)->Enable(m_logic.IsEnabled(id));
}

// Centimetres are the fallback: the loop tests only m, in and ft, so with cm checked it finds
// nothing and 1 is returned.
int CEditPrimitivesDialog::CheckedUnits() const
{
    for (int id : {Logic::kUnitM, Logic::kUnitIn, Logic::kUnitFt})
        if (static_cast<wxRadioButton*>(FindWindow(id))->GetValue())
            return Logic::UnitsOfButton(id);
    return 1;
}

void CEditPrimitivesDialog::OnModel(wxCommandEvent&)
{
    m_logic.SelectModel(m_models->GetSelection());
    ShowState();
}

void CEditPrimitivesDialog::OnKind(wxCommandEvent&)
{
    m_logic.SelectKind(m_kinds->GetSelection());
    ShowState();
}

void CEditPrimitivesDialog::OnPrimitive(wxCommandEvent&)
{
    m_logic.SelectPrimitive(m_primitives->GetSelection());
    ShowState();
}

void CEditPrimitivesDialog::OnButton(wxCommandEvent& event)
{
    // Each command acts on the selection the logic holds, so no row is read from the list here.
    switch (event.GetId())
    {
    case Logic::kMoveUp:
        m_logic.MoveUp();
        break;
    case Logic::kMoveDown:
        m_logic.MoveDown();
        break;
    case Logic::kDelete:
        m_logic.Delete();
        break;
    case Logic::kFlip:
        m_logic.Flip();
        break;
    case Logic::kRotateLeft:
        m_logic.RotateLeft();
        break;
    case Logic::kRotateRight:
        m_logic.RotateRight();
        break;
    case Logic::kSwap:
        m_logic.Swap();
        break;
    // Close leaves before ShowState; the highlights are cleared first, while the dialog is still
    // up.
    case kClose:
        m_logic.ClearPaneHighlights();
        Hide();
        return;
    }
    ShowState();
}

void CEditPrimitivesDialog::OnAnnotation(wxCommandEvent&)
{
    // After a keystroke the logic's text normally equals the field's, and SetText then leaves
    // field and caret untouched.
    m_logic.ChangeAnnotation(m_annotation->GetValue().utf8_string());
    ShowState();
}

void CEditPrimitivesDialog::OnDistance(wxCommandEvent&)
{
    // Text and unit are both read from the controls, since either may have caused the event.
    m_logic.ChangeDistance(m_distance->GetValue().utf8_string(), CheckedUnits());
    ShowState();
}

void CEditPrimitivesDialog::OnDensity(wxCommandEvent&)
{
    // Both densities are passed even if one changed, so the handler need not know which field sent
    // the event.
    m_logic.ChangeDensity(m_densityU->GetValue().utf8_string(), m_densityV->GetValue().utf8_string());
    ShowState();
}

void CEditPrimitivesDialog::OnCheck(wxCommandEvent& event)
{
    const bool value = event.IsChecked();
    // Just three check boxes are bound to this handler, so the last branch can only be
    // kMissingSymmetry. A fourth box would need its own test.
    if (event.GetId() == Logic::kReference)
        m_logic.SetAutoApplyReference(value);
    else if (event.GetId() == Logic::kMissing)
        m_logic.SetMissing(value);
    else
        m_logic.SetMissingSymmetry(value);
    ShowState();
}

void CEditPrimitivesDialog::OnCloseWindow(wxCloseEvent&)
{
    // The title bar's close box acts like the Close button. The dialog is hidden, not destroyed,
    // so the logic keeps its state.
    m_logic.ClearPaneHighlights();
    Hide();
}
