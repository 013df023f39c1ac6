/*
 * Decides which file the program opens or saves and which template handles it. Saving goes through
 * wx's own dialog, while opening builds a dialog here and picks the template from the chosen path;
 * both start in the shared file-dialog folder and update it after a successful choice. Recent
 * files skip the dialog: the menu id becomes a list index, and the path is checked on disk before
 * a document is created.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CTessorelDocManager.h"

#include "frame/CRecentFiles.h"

#include "views/CommandIds.h"
#include "platform/Reporter.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/FileDialogFolder.h"

#include <wx/filedlg.h>

#include <filesystem>

// clang-format off
wxBEGIN_EVENT_TABLE(CTessorelDocManager, wxDocManager)
    EVT_MENU(CommandId::FilePrintSetup, CTessorelDocManager::OnPrintSetup)
    EVT_MENU_RANGE(CommandId::FileMruFirst, CommandId::FileMruFirst + CommandId::FileMruCount - 1,
                   CTessorelDocManager::OnRecentFile)
wxEND_EVENT_TABLE()
    // clang-format on

    CTessorelDocManager::CTessorelDocManager()
    : wxDocManager(0, false)
{
    // Made here, not by the base's constructor: only here does OnCreateFileHistory reach this class's own.
    Initialize();
}

wxFileHistory* CTessorelDocManager::OnCreateFileHistory()
{
    // The count comes first, then the base id; both must agree with the range in the event table,
    // or some entries would have no handler.
    return new CRecentFiles(CommandId::FileMruCount, CommandId::FileMruFirst);
}

wxDocTemplate* CTessorelDocManager::SelectDocumentPath(wxDocTemplate** templates, int noTemplates,
                                                       wxString& path, long flags, bool save)
{
    const std::string folder = Platform::GetFileDialogFolder();
    if (save)
    {
        // With no remembered folder, wx's own last directory stays in force.
        if (!folder.empty())
            SetLastDirectory(Platform::PathToWx(folder));
        wxDocTemplate* chosen = wxDocManager::SelectDocumentPath(templates, noTemplates, path, flags, save);
        if (chosen != nullptr)
            Platform::RememberFileDialogFolder(Platform::PathFromWx(path));
        return chosen;
    }
    // The program's own dialog, so that a file whose name is not UTF-8 text is listed and opened.
    wxString filter;
    // Builds wx's "description|pattern" pairs, joined by "|": a visible template "Mesh" with
    // "*.ply" gives "Mesh (*.ply)|*.ply". Hidden templates add nothing.
    for (int i = 0; i < noTemplates; ++i)
    {
        if (!templates[i]->IsVisible())
            continue;
        filter << (filter.empty() ? "" : "|") << templates[i]->GetDescription() << " ("
               << templates[i]->GetFileFilter() << ")|" << templates[i]->GetFileFilter();
    }
    wxFileDialog dialog(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr, "Open File",
                        Platform::PathToWx(folder), wxEmptyString, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    Platform::LetFiltersMatchStoredNames(dialog, filter.utf8_string());
    // Cleared before the dialog runs, so a cancelled choice leaves the caller an empty path along
    // with the null template.
    path.clear();
    if (dialog.ShowModal() != wxID_OK)
        return nullptr;
    const std::string chosen = Platform::GetChosenPath(dialog);
    if (chosen.empty())
        return nullptr;
    Platform::RememberFileDialogFolder(chosen);
    path = Platform::PathToWx(chosen);
    // The templates' filters are their extensions: the file's own extension names its template.
    wxDocTemplate* chosenTemplate = FindTemplateForPath(path);
    if (chosenTemplate == nullptr)
        Platform::ShowMessage(chosen + ": the program opens no file of this kind.", {},
                              Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
    return chosenTemplate;
}

void CTessorelDocManager::OnPrintSetup(wxCommandEvent& event)
{
    OnPageSetup(event);
}

void CTessorelDocManager::OnRecentFile(wxCommandEvent& event)
{
    // Id 57618 gives index 2. The bound is the current length of the list, which may be below the
    // 16 reserved ids.
    const int index = event.GetId() - CommandId::FileMruFirst;
    if (GetFileHistory() == nullptr || index < 0 || index >= static_cast<int>(GetHistoryFilesCount()))
        return;
    // The entry names the file byte for byte (Platform::PathToWx): it is looked for by those bytes.
    const wxString entry = GetHistoryFile(static_cast<std::size_t>(index));
    const std::string path = Platform::PathFromWx(entry);
    std::error_code error;
    // The error_code overload returns false instead of throwing, so a path that cannot be queried
    // also takes this branch.
    if (!std::filesystem::exists(path, error))
    {
        GetFileHistory()->RemoveFileFromHistory(static_cast<std::size_t>(index));
        const std::string lost = Platform::DescribeLostFileName(path);
        Platform::ShowMessage(!lost.empty() ? lost
                                            : path + ": the file is gone (moved, renamed or deleted); it was "
                                                     "taken off the list of recent files.",
                              {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
        return;
    }
    // The path is already known, so wxDOC_SILENT lets wx find the template without asking the
    // user.
    CreateDocument(entry, wxDOC_SILENT);
}
