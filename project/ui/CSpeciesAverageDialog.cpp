/*
 * Offers a list of resolutions and, when names are given, an atlas list above it. Resolution rows
 * carry their numbers as client data, while the atlas is known by its row. OnOk copies both
 * choices into the public members and then lets wxDialog close, so the caller reads them after
 * ShowModal.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "project/ui/CSpeciesAverageDialog.h"

#include "project/ui/CAtlasComboBox.h"

#include "fields/ComputeSpeciesAverage.h"

#include "platform/wx/ToWxString.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{
const std::array<std::pair<const char*, int>, 4> kRows = {{{"Low Resolution", 50},
                                                           {"Medium Resolution", 150},
                                                           {"High Resolution", 300},
                                                           {"Very High Resolution", kFinestResolution}}};
}

CSpeciesAverageDialog::CSpeciesAverageDialog(wxWindow* parent, const std::vector<std::string>& specimens,
                                             int chosen)
    : wxDialog(parent, wxID_ANY, "Species Average")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    if (!specimens.empty())
    {
        top->Add(new wxStaticText(this, wxID_ANY,
                                  "&Atlas (the specimens are paired through it; the average takes its pose "
                                  "and size):"),
                 0, wxLEFT | wxRIGHT | wxTOP, 10);
        m_atlas = new CAtlasComboBox(this, kAtlasId);
        wxArrayString names;
        for (const std::string& name : specimens)
            names.Add(Platform::ToWxString(name));
        m_atlas->Append(names);
        // With five names a chosen row of 7 becomes 4 and -1 becomes 0. The test for an empty list
        // above is needed too: without names the upper bound would be -1, below the lower one,
        // which std::clamp does not allow.
        atlas = std::clamp(chosen, 0, static_cast<int>(specimens.size()) - 1);
        m_atlas->SetSelection(atlas);
        top->Add(m_atlas, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    }
    top->Add(
        new wxStaticText(this, wxID_ANY,
                         "This computation may take a while.\n\nSelect an output resolution to continue."),
        0, wxALL, 10);
    m_list = new wxListBox(this, kListId, wxDefaultPosition, wxSize(300, 120), 0, nullptr,
                           wxLB_SINGLE | wxLB_ALWAYS_SB);
    // The number itself travels in the pointer; it points at nothing, and OnOk casts it back the
    // same way.
    for (const auto& [text, value] : kRows)
        m_list->Append(text, reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
    // Row 1 is the 150 row, the initial value of resolution; a new order of kRows must be followed
    // here.
    m_list->SetSelection(1);
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);
    m_list->SetFocus();
    Bind(wxEVT_BUTTON, &CSpeciesAverageDialog::OnOk, this, wxID_OK);
}

void CSpeciesAverageDialog::OnOk(wxCommandEvent& event)
{
    const int row = m_list->GetSelection();
    // Without a selected row the member keeps its earlier value.
    if (row != wxNOT_FOUND)
        resolution = static_cast<int>(reinterpret_cast<std::intptr_t>(m_list->GetClientData(row)));
    // m_atlas is null when the dialog was built without names.
    if (m_atlas != nullptr && m_atlas->GetSelection() != wxNOT_FOUND)
        atlas = m_atlas->GetSelection();
    // Passes the click on to wxDialog, which ends the dialog; without this OK would leave it open.
    event.Skip();
}
