#pragma once

#include "landmarks/CCorrespondenceDialogLogic.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxListBox;
class wxSpinButton;
class wxSpinEvent;
class wxStaticText;

// Sent to the dialog itself after a button that may have changed the pairs of A and B (Pair, Unpair,
// Pair All, Reset, Auto Apply, Delete): whoever shows the pair's morph binds it there.
wxDECLARE_EVENT(EVT_CORRESPONDENCES_CHANGED, wxCommandEvent);

// The modeless dialog "Primitive Correspondences" (dialog 154): the unpaired primitives of panes A and
// B and the pairs of A's active correspondence, with the buttons that pair, unpair, reset, auto-apply
// and delete. Every notification goes to CCorrespondenceDialogLogic; the controls then show its state.
// "Close" clears the panes' highlights and hides the dialog; Escape hides it without clearing them.
class CCorrespondenceDialog : public wxDialog
{
public:
    static constexpr int kListA = 1020;
    static constexpr int kListB = 1015;
    static constexpr int kPairList = 1016;
    static constexpr int kUnpair = 1018;
    static constexpr int kPair = 1017;
    static constexpr int kFlip = 1021;
    static constexpr int kAutoApply = 1035;
    static constexpr int kRotation = 1046;
    static constexpr int kRotateLabel = 1047;
    static constexpr int kDelete = 1036;
    static constexpr int kReset = 1034;
    static constexpr int kPairAll = 1019;
    // "Close": the dialog template's OK button.
    static constexpr int kClose = wxID_OK;

    explicit CCorrespondenceDialog(wxWindow* parent);

    // Stores the panes (either may be null) and refreshes the lists.
    void Attach(CLandmarkPaneInterface* paneA, CLandmarkPaneInterface* paneB);
    // Rebuilds the lists from the panes; the project view calls it whenever the landmark data change.
    void UpdateLists();
    // Clears both panes' highlights (before the view hides the dialog).
    void ClearHighlights();
    const CCorrespondenceDialogLogic& GetLogic() const { return m_logic; }
    bool Show(bool show = true) override;

private:
    void ShowState();
    void OnListA(wxCommandEvent& event);
    void OnListB(wxCommandEvent& event);
    void OnPairList(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnFlip(wxCommandEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    CCorrespondenceDialogLogic m_logic;
    wxListBox* m_listA = nullptr;
    wxListBox* m_listB = nullptr;
    wxListBox* m_pairs = nullptr;
    wxCheckBox* m_flip = nullptr;
    wxSpinButton* m_spin = nullptr;
    wxStaticText* m_rotateLabel = nullptr;
    wxStaticText* m_rotationValue = nullptr; // the spin button's quarter turns
};
