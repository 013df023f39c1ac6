/*
 * Asks for one line of text, holding prompt, text and caption in members until wxWidgets transfers
 * them. They reach the controls when the dialog is shown, so the setters must be called before
 * that.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/CGetTextDialog.h"

CGetTextDialog::CGetTextDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Get Text Dialog")
{
    m_promptControl = new wxStaticText(this, kPromptId, m_prompt);
    m_textControl = new wxTextCtrl(this, kTextId, wxEmptyString, wxDefaultPosition, wxSize(280, -1));
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_promptControl, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(m_textControl, 0, wxEXPAND | wxALL, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);
}

wxString CGetTextDialog::CaptionFor(const wxString& caption)
{
    return caption.empty() ? wxString("Edit Dialog") : caption;
}

bool CGetTextDialog::TransferDataToWindow()
{
    SetTitle(CaptionFor(m_caption));
    m_promptControl->SetLabel(m_prompt);
    // ChangeValue fills the box without sending a text event.
    m_textControl->ChangeValue(m_text);
    m_textControl->SetFocus();
    Layout();
    return true;
}

// Runs when OK is pressed; after Cancel, m_text still holds the initial text.
bool CGetTextDialog::TransferDataFromWindow()
{
    m_text = m_textControl->GetValue();
    return true;
}
