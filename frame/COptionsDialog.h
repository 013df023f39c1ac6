#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/COptionsSettings.h"

class CTessorelApp;

// The "Options" dialog: units, missing-data text, thin-plate-spline sliding and simplified drawing of
// large meshes while a view moves. OK hands the values to
// the application's setters, which write the settings only when something changed; Cancel changes nothing.
class COptionsDialog : public wxDialog
{
public:
    // Control ids of the dialog.
    static constexpr int kUnitsId = 1105;
    static constexpr int kMissingValueId = 1042;
    static constexpr int kTpsSlidingId = 1106;
    static constexpr int kCoarseWhileMovingId = 1107;

    // In: parent - the owner window; app - the application whose settings are edited.
    COptionsDialog(wxWindow* parent, CTessorelApp& app);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The values as the controls show them, after TransferDataFromWindow.
    const COptionsSettings& GetOptions() const { return m_options; }

private:
    void OnOk(wxCommandEvent& event);

    CTessorelApp& m_app;
    COptionsSettings m_options;
    wxChoice* m_units = nullptr;
    wxTextCtrl* m_missingValue = nullptr;
    wxCheckBox* m_tpsSliding = nullptr;
    wxCheckBox* m_coarseWhileMoving = nullptr;
};
