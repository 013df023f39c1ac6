#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>

// The program's document manager: a recent-file list of 16 entries and the File commands under the
// program's own command ids (Open, Close, Save, Save As, the recent files). File New is bound by the
// application, which chooses the template itself.
class CTessorelDocManager : public wxDocManager
{
public:
    CTessorelDocManager();

    // The recent-file list: 16 entries with the ids CommandId::FileMruFirst onwards.
    wxFileHistory* OnCreateFileHistory() override;

private:
    void OnOpen(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnPrintSetup(wxCommandEvent& event);
    void OnRecentFile(wxCommandEvent& event);
    void OnUpdateOpen(wxUpdateUIEvent& event);
    void OnUpdateNeedsDocument(wxUpdateUIEvent& event);
    void OnUpdateSave(wxUpdateUIEvent& event);

    wxDECLARE_EVENT_TABLE();
};
