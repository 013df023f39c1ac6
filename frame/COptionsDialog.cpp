/*
 * Edits a copy of the application's options in a modal dialog. The constructor takes the copy and
 * builds the controls, the two transfer methods carry values between copy and controls, and OK
 * validates the copy before applying it. Cancel needs no undo, because the application's settings
 * are touched only in OnOk.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/COptionsDialog.h"

#include "frame/CTessorelApp.h"
#include "platform/Reporter.h"

COptionsDialog::COptionsDialog(wxWindow* parent, CTessorelApp& app)
    : wxDialog(parent, wxID_ANY, "Options"), m_app(app),
      m_options(COptionsSettings::FromApplication(app.GetSettings()))
{
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, wxSize(8, 8));
    grid->AddGrowableCol(1);
    m_units = new wxChoice(this, kUnitsId);
    // Rows are added in the order of kUnitChoices, because the selected row is used as an index
    // into that table.
    for (const COptionsSettings::CUnitChoice& choice : COptionsSettings::kUnitChoices)
        m_units->Append(choice.text);
    m_missingValue = new wxTextCtrl(this, kMissingValueId);
    grid->Add(new wxStaticText(this, wxID_ANY, "&Units:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_units, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "&Missing value:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_missingValue, 1, wxEXPAND);
    m_tpsSliding = new wxCheckBox(
        this, kTpsSlidingId,
        "(in development, use with caution) Use thin-plate spline (TPS) semi-landmark sliding");
    m_coarseWhileMoving = new wxCheckBox(this, kCoarseWhileMovingId,
                                         "Draw large meshes &simplified while turning, zooming or panning");

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 10);
    column->Add(m_tpsSliding, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    column->Add(m_coarseWhileMoving, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);
    // This handler runs before wxDialog's own OK handling and does not skip the event, so OnOk
    // itself must read the controls and close the dialog.
    Bind(wxEVT_BUTTON, &COptionsDialog::OnOk, this, wxID_OK);
    CentreOnParent();
}

bool COptionsDialog::TransferDataToWindow()
{
    // An unknown units code gives -1, which leaves the list without a selection. Reading that back
    // changes nothing, so Validate still sees the unknown code and OK asks for a choice.
    m_units->SetSelection(m_options.GetUnitChoiceIndex());
    m_missingValue->ChangeValue(wxString::FromUTF8(m_options.missingValue));
    m_tpsSliding->SetValue(m_options.useTpsSliding);
    m_coarseWhileMoving->SetValue(m_options.coarseWhileMoving);
    return true;
}

bool COptionsDialog::TransferDataFromWindow()
{
    m_options.SetUnitChoiceIndex(m_units->GetSelection());
    m_options.missingValue = m_missingValue->GetValue().utf8_string();
    m_options.useTpsSliding = m_tpsSliding->GetValue();
    m_options.coarseWhileMoving = m_coarseWhileMoving->GetValue();
    return true;
}

void COptionsDialog::OnOk(wxCommandEvent& /*event*/)
{
    TransferDataFromWindow();
    std::string error;
    if (!m_options.Validate(error))
    {
        Platform::ShowMessage(error, std::string(), Platform::MessageButtons::Ok,
                              Platform::MessageIcon::Warning);
        // The dialog stays open with the user's entries, and the application's settings are
        // unchanged.
        return;
    }
    m_options.Apply(m_app.GetSettings());
    EndModal(wxID_OK);
}
