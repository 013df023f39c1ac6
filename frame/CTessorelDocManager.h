#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>

// The program's document manager: wx's, with a recent-file list of 16 entries and File Open's dialog opening
// where the program's file dialogs open (Platform::GetFileDialogFolder). File New is bound by the
// application, which chooses the template itself.
class CTessorelDocManager : public wxDocManager
{
public:
    CTessorelDocManager();

    // The recent-file list (CRecentFiles): 16 entries with the ids CommandId::FileMruFirst onwards.
    wxFileHistory* OnCreateFileHistory() override;
    // wx's choice of a file and its template, opening in the file dialogs' folder and remembering the
    // folder of the file chosen.
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path, long flags,
                                      bool save = false) override;

private:
    void OnPrintSetup(wxCommandEvent& event);
    void OnRecentFile(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
