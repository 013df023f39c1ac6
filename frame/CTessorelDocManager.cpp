#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CTessorelDocManager.h"

#include "frame/CommandIds.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CTessorelDocManager, wxDocManager)
    EVT_MENU(CommandId::FileOpen, CTessorelDocManager::OnOpen)
    EVT_MENU(CommandId::FileClose, CTessorelDocManager::OnClose)
    EVT_MENU(CommandId::FileSave, CTessorelDocManager::OnSave)
    EVT_MENU(CommandId::FileSaveAs, CTessorelDocManager::OnSaveAs)
    EVT_MENU(CommandId::FilePrintSetup, CTessorelDocManager::OnPrintSetup)
    EVT_MENU_RANGE(CommandId::FileMruFirst, CommandId::FileMruFirst + CommandId::FileMruCount - 1,
                   CTessorelDocManager::OnRecentFile)
    EVT_UPDATE_UI(CommandId::FileOpen, CTessorelDocManager::OnUpdateOpen)
    EVT_UPDATE_UI(CommandId::FileClose, CTessorelDocManager::OnUpdateNeedsDocument)
    EVT_UPDATE_UI(CommandId::FileSave, CTessorelDocManager::OnUpdateSave)
    EVT_UPDATE_UI(CommandId::FileSaveAs, CTessorelDocManager::OnUpdateNeedsDocument)
wxEND_EVENT_TABLE()
// clang-format on

CTessorelDocManager::CTessorelDocManager() : wxDocManager(0, true)
{
}

wxFileHistory* CTessorelDocManager::OnCreateFileHistory()
{
    return new wxFileHistory(CommandId::FileMruCount, CommandId::FileMruFirst);
}

void CTessorelDocManager::OnOpen(wxCommandEvent& event)
{
    OnFileOpen(event);
}

void CTessorelDocManager::OnClose(wxCommandEvent& event)
{
    OnFileClose(event);
}

void CTessorelDocManager::OnSave(wxCommandEvent& event)
{
    OnFileSave(event);
}

void CTessorelDocManager::OnSaveAs(wxCommandEvent& event)
{
    OnFileSaveAs(event);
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

void CTessorelDocManager::OnUpdateOpen(wxUpdateUIEvent& event)
{
    OnUpdateFileOpen(event);
}

void CTessorelDocManager::OnUpdateNeedsDocument(wxUpdateUIEvent& event)
{
    OnUpdateDisableIfNoDoc(event);
}

void CTessorelDocManager::OnUpdateSave(wxUpdateUIEvent& event)
{
    OnUpdateFileSave(event);
}
