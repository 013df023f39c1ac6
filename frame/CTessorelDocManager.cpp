#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CTessorelDocManager.h"

#include "views/CommandIds.h"
#include "platform/wx/FileDialogFolder.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CTessorelDocManager, wxDocManager)
    EVT_MENU(CommandId::FilePrintSetup, CTessorelDocManager::OnPrintSetup)
    EVT_MENU_RANGE(CommandId::FileMruFirst, CommandId::FileMruFirst + CommandId::FileMruCount - 1,
                   CTessorelDocManager::OnRecentFile)
wxEND_EVENT_TABLE()
    // clang-format on

    CTessorelDocManager::CTessorelDocManager()
    : wxDocManager(0, true)
{
}

wxFileHistory* CTessorelDocManager::OnCreateFileHistory()
{
    return new wxFileHistory(CommandId::FileMruCount, CommandId::FileMruFirst);
}

wxDocTemplate* CTessorelDocManager::SelectDocumentPath(wxDocTemplate** templates, int noTemplates,
                                                       wxString& path, long flags, bool save)
{
    const std::string folder = Platform::GetFileDialogFolder();
    if (!folder.empty())
        SetLastDirectory(wxString::FromUTF8(folder));
    wxDocTemplate* chosen = wxDocManager::SelectDocumentPath(templates, noTemplates, path, flags, save);
    if (chosen != nullptr)
        Platform::RememberFileDialogFolder(path.utf8_string());
    return chosen;
}

void CTessorelDocManager::OnPrintSetup(wxCommandEvent& event)
{
    OnPageSetup(event);
}

void CTessorelDocManager::OnRecentFile(wxCommandEvent& event)
{
    const int index = event.GetId() - CommandId::FileMruFirst;
    if (GetFileHistory() && index >= 0 && index < static_cast<int>(GetHistoryFilesCount()))
        DoOpenMRUFile(static_cast<unsigned>(index));
}
