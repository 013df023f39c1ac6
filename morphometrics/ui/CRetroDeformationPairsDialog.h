#pragma once

#include "morphometrics/CRetroPairsDialogState.h"

#include <wx/dialog.h>

#include <functional>
#include <optional>
#include <vector>

class CApplicationSettings;
class wxButton;
class wxListBox;
class wxRadioButton;

// "Retrodeformation Pairs": the modeless dialog in which the user picks the dimensions of pane A or B
// (four or more complete ones) and a method. The selected dimensions are highlighted in their pane while
// the selection changes; OK hides the dialog and asks the owner to start the retrodeformation with the
// method code, Cancel clears the highlights and hides it. A click on a dimension toggles it. What it shows
// comes from CRetroPairsDialogState.
class CRetroDeformationPairsDialog : public wxDialog
{
public:
    static constexpr int kPaneAId = 1062;
    static constexpr int kPaneBId = 1063;
    static constexpr int kDimensionsId = 1064;
    static constexpr int kMotaniId = 1065;
    static constexpr int kAdvancedId = 1035;
    static constexpr int kClosedFormId = 1066;
    static constexpr int kSingleAxisId = 1067;

    // How the dialog reaches its owner.
    struct COwner
    {
        // Sets the highlighted dimensions of pane A (true) or B and repaints it at once.
        std::function<void(bool paneA, const std::vector<int>& dimensions)> setHighlights;
        // Starts the retrodeformation with the method code (0 Motani, 1 closed form, 2 single axis).
        std::function<void(int method)> start;
    };

    // In: settings - the bounds "&Advanced" edits; must outlive the dialog.
    CRetroDeformationPairsDialog(wxWindow* parent, CApplicationSettings& settings, COwner owner);

    // Sets the panes (none when the pane holds no stored specimen) and, when the dialog is shown,
    // refreshes it: radio texts and enabling, the checked pane's complete dimensions, nothing selected,
    // OK disabled.
    void SetPanes(std::optional<CRetroPairsDialogState::CPane> paneA,
                  std::optional<CRetroPairsDialogState::CPane> paneB);
    void UpdateControls();
    // Lists the dimensions of pane A (true) or B, as a click on its radio does; nothing when that pane holds
    // no stored specimen.
    void ChoosePane(bool paneA);

    const CRetroPairsDialogState& GetState() const { return m_state; }
    wxListBox* GetList() const { return m_list; }

private:
    void MoveStateToControls();
    void ApplyHighlights();
    void OnPaneRadio(wxCommandEvent& event);
    void OnMethodRadio(wxCommandEvent& event);
    void OnSelectionChanged(wxCommandEvent& event);
    void OnListClick(wxMouseEvent& event);
    void OnAdvanced(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    CApplicationSettings& m_settings;
    COwner m_owner;
    CRetroPairsDialogState m_state;
    std::optional<CRetroPairsDialogState::CPane> m_paneA;
    std::optional<CRetroPairsDialogState::CPane> m_paneB;
    wxRadioButton* m_radioA = nullptr;
    wxRadioButton* m_radioB = nullptr;
    wxRadioButton* m_methods[3] = {};
    wxListBox* m_list = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_advanced = nullptr;
};
