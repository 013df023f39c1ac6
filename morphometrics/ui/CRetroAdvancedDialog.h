#pragma once

#include "views/CTessorelSettings.h"

#include <wx/dialog.h>

#include <array>
#include <string>

class CApplicationSettings;
class CSelectionSliderCtrl;
class wxTextCtrl;

// "Advanced Retrodeformation Settings": the search bounds of the Motani variables I, J, K (degrees) and A,
// B (percent), each picked as the band of a selection slider or typed into the minimum and maximum fields
// beside it (a valid typed row moves the slider). "&Default" puts the default bounds on the sliders; OK
// stores the five ranges the fields read, or refuses with a message naming the first field in error.
class CRetroAdvancedDialog : public wxDialog
{
public:
    static constexpr int kDefaultId = 1035;
    // Per variable I, J, K, A, B: the minimum edit, the slider and the maximum edit.
    static constexpr std::array<int, 5> kMinimumIds = {1077, 1078, 1080, 1082, 1084};
    static constexpr std::array<int, 5> kSliderIds = {1076, 1079, 1081, 1083, 1085};
    static constexpr std::array<int, 5> kMaximumIds = {1043, 1044, 1045, 1046, 1047};

    // In: settings - read when shown, written by OK; must outlive the dialog.
    CRetroAdvancedDialog(wxWindow* parent, CApplicationSettings& settings);

    CSelectionSliderCtrl* GetSlider(int variable) const { return m_sliders[variable]; }
    // The bounds the sliders stand for now (band, else the thumb twice), in the order I, J, K, A, B.
    CRetroBounds GetShownBounds() const;

private:
    void ShowBounds(const CRetroBounds& bounds);
    void UpdateEdits();
    // The ten fields as bounds; false with the message for the first field in error.
    bool ReadTypedBounds(CRetroBounds& bounds, std::string& error) const;
    void OnLimitTyped(int variable);
    void OnDefault(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    CApplicationSettings& m_settings;
    std::array<CSelectionSliderCtrl*, 5> m_sliders{};
    std::array<wxTextCtrl*, 5> m_minimumEdits{};
    std::array<wxTextCtrl*, 5> m_maximumEdits{};
};
