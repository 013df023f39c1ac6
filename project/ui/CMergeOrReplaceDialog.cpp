/*
 * Asks one question and hands the answer back as the modal result: the buttons carry the
 * CMergeOrReplaceSettings values as their window ids, so OnButton passes the id of the pressed
 * button straight to EndModal. The constructor does the whole setup, and Escape and the close box
 * both end in the cancel value.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "project/ui/CMergeOrReplaceDialog.h"

#include "platform/wx/ToWxString.h"

CMergeOrReplaceDialog::CMergeOrReplaceDialog(wxWindow* parent, const CMergeOrReplaceSettings& settings)
    : wxDialog(parent, wxID_ANY, "Merge or Replace")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, 1061, Platform::ToWxString(settings.text));
    // The question names specimens and what Replace removes: its paragraphs are wrapped to a readable width.
    text->Wrap(FromDIP(560));
    top->Add(text, 0, wxALL, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> buttons[] = {{CMergeOrReplaceSettings::kMerge, "&Merge"},
                                                   {CMergeOrReplaceSettings::kReplace, "&Replace"},
                                                   {CMergeOrReplaceSettings::kCancel, "Cancel"}};
    for (const auto& [id, label] : buttons)
    {
        row->Add(new wxButton(this, id, label), 0, wxALL, 5);
        Bind(wxEVT_BUTTON, &CMergeOrReplaceDialog::OnButton, this, id);
    }
    top->Add(row, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(top);
    // By default Escape looks for a button with the id wxID_CANCEL; Cancel has the id kCancel
    // here, so it is named explicitly.
    SetEscapeId(CMergeOrReplaceSettings::kCancel);
    Bind(wxEVT_CLOSE_WINDOW, &CMergeOrReplaceDialog::OnClose, this);
}

void CMergeOrReplaceDialog::OnButton(wxCommandEvent& event)
{
    EndModal(event.GetId());
}

void CMergeOrReplaceDialog::OnClose(wxCloseEvent&)
{
    // A close event carries no button id, so the answer is given here.
    EndModal(CMergeOrReplaceSettings::kCancel);
}
