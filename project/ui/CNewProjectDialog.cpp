/*
 * Collects a project's name and folder, with a settings object supplying the defaults and judging
 * the result. TransferDataToWindow fills the fields when the dialog is initialized; OK copies them
 * back, validates them and shows what validation made of them, and the dialog closes only if they
 * were accepted. Browse changes the folder field alone, so settings learns of the new folder at
 * OK.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "project/ui/CNewProjectDialog.h"

#include "views/BrowseForFolder.h"

#include <wx/stdpaths.h>

CNewProjectDialog::CNewProjectDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "New Project")
{
    auto* grid = new wxFlexGridSizer(3, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "&Project name:"), 0, wxALIGN_CENTER_VERTICAL);
    m_name = new wxTextCtrl(this, kNameId, "", wxDefaultPosition, wxSize(360, -1));
    grid->Add(m_name, 1, wxEXPAND);
    // The grid has three columns and the name row needs two; the spacer fills the third cell, so
    // that the folder label starts the next row.
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_ANY, "&Folder:"), 0, wxALIGN_CENTER_VERTICAL);
    m_folder = new wxTextCtrl(this, kFolderId, "");
    grid->Add(m_folder, 1, wxEXPAND);
    grid->Add(new wxButton(this, kBrowseId, "&Browse"));
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(buttons, 0, wxEXPAND | wxBOTTOM | wxLEFT | wxRIGHT, 10);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CNewProjectDialog::OnBrowse, this, kBrowseId);
    Bind(wxEVT_BUTTON, &CNewProjectDialog::OnOk, this, wxID_OK);
}

bool CNewProjectDialog::TransferDataToWindow()
{
    settings.Initialize(wxStandardPaths::Get().GetDocumentsDir().utf8_string());
    m_name->SetValue(wxString::FromUTF8(settings.name));
    m_folder->SetValue(wxString::FromUTF8(settings.folder));
    return true;
}

bool CNewProjectDialog::TransferDataFromWindow()
{
    settings.name = m_name->GetValue().utf8_string();
    settings.folder = m_folder->GetValue().utf8_string();
    return true;
}

void CNewProjectDialog::OnBrowse(wxCommandEvent&)
{
    const std::string picked = BrowseForFolder(this, "Select folder", m_folder->GetValue().utf8_string());
    // An empty answer leaves the typed folder as it is.
    if (!picked.empty())
        m_folder->SetValue(wxString::FromUTF8(picked));
}

// The event is not skipped, so wxDialog's own OK handling does not run and a refused entry keeps
// the dialog open.
void CNewProjectDialog::OnOk(wxCommandEvent&)
{
    TransferDataFromWindow();
    const bool accepted = settings.Validate();
    // The adjusted name and folder are shown whether or not the dialog closes.
    m_name->SetValue(wxString::FromUTF8(settings.name));
    m_folder->SetValue(wxString::FromUTF8(settings.folder));
    if (accepted)
        EndModal(wxID_OK);
}
