#pragma once

#include "landmarks/CEditPrimitivesDialogLogic.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxListBox;
class wxRadioButton;
class wxTextCtrl;

// The modeless dialog "Edit Landmark Primitives" (dialog 200): the primitives of one kind of the
// specimen in pane A or B, with the controls that re-order, swap, delete, flip, rotate, annotate, flag
// and measure them. Notifications go to CEditPrimitivesDialogLogic; the controls then show its state.
// Field texts are written without change notifications, so showing a selection edits nothing.
class CEditPrimitivesDialog : public wxDialog
{
public:
    using Logic = CEditPrimitivesDialogLogic;
    // "Close": the dialog template's OK button.
    static constexpr int kClose = wxID_OK;

    explicit CEditPrimitivesDialog(wxWindow* parent);

    void Attach(CLandmarkPaneInterface* paneA, CLandmarkPaneInterface* paneB);
    // Refills the model list and everything below it; nothing unless the dialog is shown.
    void UpdateModelList();
    void ClearPaneHighlights();
    const Logic& GetLogic() const { return m_logic; }

private:
    void Build();
    void ShowState();
    void OnModel(wxCommandEvent& event);
    void OnKind(wxCommandEvent& event);
    void OnPrimitive(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnAnnotation(wxCommandEvent& event);
    void OnDistance(wxCommandEvent& event);
    void OnDensity(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    int CheckedUnits() const;

    Logic m_logic;
    wxChoice* m_models = nullptr;
    wxChoice* m_kinds = nullptr;
    wxListBox* m_primitives = nullptr;
    wxTextCtrl* m_distance = nullptr;
    wxTextCtrl* m_annotation = nullptr;
    wxTextCtrl* m_densityU = nullptr;
    wxTextCtrl* m_densityV = nullptr;
    wxCheckBox* m_reference = nullptr;
    wxCheckBox* m_missing = nullptr;
    wxCheckBox* m_missingSymmetry = nullptr;
    wxButton* m_swap = nullptr;
};
