/*
 * Puts three texts above a row of five buttons and returns the user's answer as the modal result.
 * The buttons use the COverwriteSettings values as window ids, so one handler serves the whole row
 * by passing the event's id to EndModal. Escape and the close box both give the cancel value,
 * which stays distinct from No.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "project/ui/COverwriteDialog.h"

#include "platform/wx/ToWxString.h"

// The settings are read only while the constructor runs, so the temporary made by the default
// argument lives long enough.
COverwriteDialog::COverwriteDialog(wxWindow* parent, const COverwriteSettings& settings)
    : wxDialog(parent, wxID_ANY, "Overwrite File?")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, 1065, Platform::ToWxString(settings.firstText)), 0, wxALL, 5);
    top->Add(new wxStaticText(this, 1055, Platform::ToWxString(settings.middleText)), 0, wxALL, 5);
    // The last text may carry a paragraph on what the overwrite drops: lines wrap rather than widen the
    // dialog past the screen.
    auto* last = new wxStaticText(this, 1066, Platform::ToWxString(settings.lastText));
    last->Wrap(800);
    top->Add(last, 0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> buttons[] = {{COverwriteSettings::kYes, "&Yes"},
                                                   {COverwriteSettings::kYesToAll, "Yes to &All"},
                                                   {COverwriteSettings::kNo, "&No"},
                                                   {COverwriteSettings::kNoToAll, "No &to All"},
                                                   {COverwriteSettings::kCancel, "&Cancel"}};
    for (const auto& [id, label] : buttons)
    {
        auto* button = new wxButton(this, id, label);
        // No is the default button, so that a hasty Enter does not agree to the overwrite.
        if (id == COverwriteSettings::kNo)
            button->SetDefault();
        row->Add(button, 0, wxALL, 5);
        Bind(wxEVT_BUTTON, &COverwriteDialog::OnButton, this, id);
    }
    top->Add(row, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(top);
    // Cancel does not use wxID_CANCEL, the id Escape looks for by default.
    SetEscapeId(COverwriteSettings::kCancel);
    Bind(wxEVT_CLOSE_WINDOW, &COverwriteDialog::OnClose, this);
}

void COverwriteDialog::OnButton(wxCommandEvent& event)
{
    EndModal(event.GetId());
}

void COverwriteDialog::OnClose(wxCloseEvent&)
{
    EndModal(COverwriteSettings::kCancel);
}
