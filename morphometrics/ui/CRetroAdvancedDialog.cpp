/*
 * Lets the user edit five minimum and maximum pairs, each shown both by a slider and by two text
 * fields. A moved slider rewrites the fields through UpdateEdits, and a typed row that parses
 * moves its slider through OnLimitTyped. The two directions do not trigger each other in a loop,
 * because the fields are rewritten without a text event. The settings are read once at the end of
 * construction and written only by OnOk, which takes the values from the fields.
 */
#include "morphometrics/ui/CRetroAdvancedDialog.h"

#include "views/CApplicationSettings.h"
#include "morphometrics/RetroLimits.h"
#include "morphometrics/ui/CSelectionSliderCtrl.h"
#include "platform/Reporter.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// Holds display texts only. The sliders take their numeric limits from kRetroLimitRanges, so a
// changed limit has to be changed in both places.
struct CVariableRow
{
    const char* label;
    const char* minimumText;
    const char* maximumText;
};

// The row index is shared with the id arrays, the control arrays, kRetroLimitRanges and
// CRetroBounds, so the order must stay the same in all of them.
const CVariableRow kRows[5] = {
    {"&I:", "-180", "180"}, {"&J:", "-180", "180"}, {"&K:", "-180", "180"},
    {"&A:", "100%", "300%"}, {"&B:", "100%", "300%"},
};
} // namespace

CRetroAdvancedDialog::CRetroAdvancedDialog(wxWindow* parent, CApplicationSettings& settings)
    : wxDialog(parent, wxID_ANY, "Advanced Retrodeformation Settings"), m_settings(settings)
{
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Motani variables");
    auto* grid = new wxFlexGridSizer(5, wxSize(6, 4));
    // The columns are label, minimum, spacer, slider and maximum; column 3 is the slider's, so
    // extra width goes to the sliders.
    grid->AddGrowableCol(3);
    for (int v = 0; v < 5; ++v)
    {
        const CVariableRow& row = kRows[v];
        m_minimumEdits[v] = new wxTextCtrl(group->GetStaticBox(), kMinimumIds[v], "", wxDefaultPosition,
                                           FromDIP(wxSize(48, -1)), wxTE_RIGHT);
        m_sliders[v] = new CSelectionSliderCtrl(group->GetStaticBox(), kSliderIds[v],
                                                kRetroLimitRanges[v].lowest, kRetroLimitRanges[v].highest);
        m_maximumEdits[v] = new wxTextCtrl(group->GetStaticBox(), kMaximumIds[v], "", wxDefaultPosition,
                                           FromDIP(wxSize(48, -1)), wxTE_RIGHT);
        // A limit typed into either field moves the slider's band once the row reads as valid limits.
        m_minimumEdits[v]->Bind(wxEVT_TEXT, [this, v](wxCommandEvent&) { OnLimitTyped(v); });
        // The row number is captured by value, since the handlers run after the loop has ended.
        m_maximumEdits[v]->Bind(wxEVT_TEXT, [this, v](wxCommandEvent&) { OnLimitTyped(v); });
        auto* ends = new wxBoxSizer(wxHORIZONTAL);
        ends->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, row.minimumText));
        ends->AddStretchSpacer();
        ends->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, row.maximumText));
        auto* sliderColumn = new wxBoxSizer(wxVERTICAL);
        sliderColumn->Add(m_sliders[v], 0, wxEXPAND);
        sliderColumn->Add(ends, 0, wxEXPAND);
        grid->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, row.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(m_minimumEdits[v], 0, wxALIGN_CENTER_VERTICAL);
        // Fills the third cell of the row; without it the slider would land in column 2, which
        // does not grow.
        grid->AddSpacer(0);
        grid->Add(sliderColumn, 1, wxEXPAND);
        grid->Add(m_maximumEdits[v], 0, wxALIGN_CENTER_VERTICAL);
        m_sliders[v]->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { UpdateEdits(); });
    }
    group->Add(grid, 1, wxEXPAND | wxALL, 4);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(this, kDefaultId, "&Default"), 0, wxEXPAND);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(group, 1, wxEXPAND | wxALL, 8);
    top->Add(buttons, 0, wxTOP | wxRIGHT, 8);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(top, 1, wxEXPAND);
    outer->Add(new wxStaticText(this, wxID_ANY,
                                "1) Click and drag on slider to select min value.\n2) Press and hold shift "
                                "then drag slider to select max value."),
               0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(outer);
    // Fitting has set the smallest size the controls need; this widens the dialog to at least 560
    // scaled pixels and keeps the fitted height.
    SetSize(wxSize(std::max(GetSize().x, FromDIP(560)), GetSize().y));

    Bind(wxEVT_BUTTON, &CRetroAdvancedDialog::OnDefault, this, kDefaultId);
    // OnOk does not skip the event, so wxDialog's own OK handling cannot close the dialog when the
    // fields are refused. Cancel is left to wxDialog and leaves the settings as they were.
    Bind(wxEVT_BUTTON, &CRetroAdvancedDialog::OnOk, this, wxID_OK);
    ShowBounds(m_settings.GetRetroBounds());
}

// Sets the sliders first, since UpdateEdits then fills the fields from what the sliders report.
void CRetroAdvancedDialog::ShowBounds(const CRetroBounds& bounds)
{
    for (int v = 0; v < 5; ++v)
    {
        m_sliders[v]->SetSelection(bounds[v].minimum, bounds[v].maximum);
        // The thumb goes to 1 first, then to the maximum.
        m_sliders[v]->SetValue(1);
        m_sliders[v]->SetValue(bounds[v].maximum);
    }
    UpdateEdits();
}

// Reads the sliders, not the fields: while a row holds text that does not parse, this still gives
// its slider's last range.
CRetroBounds CRetroAdvancedDialog::GetShownBounds() const
{
    CRetroBounds bounds;
    for (int v = 0; v < 5; ++v)
    {
        const CSelectionSliderState::CBand range = m_sliders[v]->GetRange();
        bounds[v] = {range.minimum, range.maximum};
    }
    return bounds;
}

// ChangeValue sends no wxEVT_TEXT, whereas SetValue would run OnLimitTyped for each field. All
// five rows are rewritten, so unfinished text in another row gives way to its slider's values.
void CRetroAdvancedDialog::UpdateEdits()
{
    const CRetroBounds bounds = GetShownBounds();
    for (int v = 0; v < 5; ++v)
    {
        m_minimumEdits[v]->ChangeValue(wxString::Format("%d", bounds[v].minimum));
        m_maximumEdits[v]->ChangeValue(wxString::Format("%d", bounds[v].maximum));
    }
}

void CRetroAdvancedDialog::OnDefault(wxCommandEvent& /*event*/)
{
    // The defaults reach only the controls here; the settings change when OK is pressed.
    ShowBounds(CApplicationSettings::GetDefaultRetroBounds());
    Refresh();
}

// Minimum and maximum of row v sit at 2v and 2v + 1, so row 3 uses entries 6 and 7. The bounds are
// filled only after all ten texts have parsed, so a failure leaves the caller's bounds untouched.
bool CRetroAdvancedDialog::ReadTypedBounds(CRetroBounds& bounds, std::string& error) const
{
    std::array<std::string, 10> texts;
    for (int v = 0; v < 5; ++v)
    {
        texts[2 * v] = m_minimumEdits[v]->GetValue().utf8_string();
        texts[2 * v + 1] = m_maximumEdits[v]->GetValue().utf8_string();
    }
    std::array<std::int32_t, 10> limits{};
    if (!ParseRetroLimits(texts, limits, error))
        return false;
    for (int v = 0; v < 5; ++v)
        bounds[v] = {limits[2 * v], limits[2 * v + 1]};
    return true;
}

void CRetroAdvancedDialog::OnLimitTyped(int variable)
{
    // Only this row need read as valid limits to move its slider; OK checks every row.
    std::array<std::string, 10> texts;
    // The other rows get their lowest limit as both minimum and maximum, so that text left
    // unfinished in them does not keep this row's slider from moving.
    for (int v = 0; v < 5; ++v)
        texts[2 * v] = texts[2 * v + 1] = std::to_string(kRetroLimitRanges[v].lowest);
    texts[2 * variable] = m_minimumEdits[variable]->GetValue().utf8_string();
    texts[2 * variable + 1] = m_maximumEdits[variable]->GetValue().utf8_string();
    std::array<std::int32_t, 10> limits{};
    std::string error;
    // Failure is normal while a number is half typed, so the message is dropped and the slider
    // keeps its range.
    if (!ParseRetroLimits(texts, limits, error))
        return;
    // UpdateEdits is not called after this, as it would replace the text the user is still typing.
    m_sliders[variable]->SetSelection(limits[2 * variable], limits[2 * variable + 1]);
    m_sliders[variable]->SetValue(limits[2 * variable + 1]);
}

void CRetroAdvancedDialog::OnOk(wxCommandEvent& /*event*/)
{
    // The fields hold what the sliders show, or what the user typed: both are taken as they read.
    CRetroBounds bounds;
    std::string error;
    // On failure the dialog stays open with the typed text in place, and nothing is stored.
    if (!ReadTypedBounds(bounds, error))
    {
        Platform::ShowMessage(error, std::string(), Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
        return;
    }
    m_settings.SetRetroBounds(bounds);
    // EndModal requires that the dialog was opened with ShowModal.
    EndModal(wxID_OK);
}
