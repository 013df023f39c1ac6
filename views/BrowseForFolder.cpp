/*
 * Runs a modal folder dialog and converts the pick to a path string, which is also remembered as
 * the starting folder for later dialogs.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/dirdlg.h>

#include "views/BrowseForFolder.h"

#include "platform/Reporter.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/FileDialogFolder.h"

std::string BrowseForFolder(wxWindow* owner, const std::string& title, const std::string& initialFolder)
{
    const std::string start = initialFolder.empty() ? Platform::GetFileDialogFolder() : initialFolder;
    wxDirDialog dialog(owner, wxString::FromUTF8(title), Platform::PathToWx(start),
                       wxDD_DEFAULT_STYLE | wxDD_NEW_DIR_BUTTON);
    // Cancelling leaves before RememberChosenFolder is reached, so a dismissed dialog does not
    // replace the remembered folder.
    if (dialog.ShowModal() != wxID_OK)
        return {};
    const std::string path = Platform::GetChosenFolder(dialog);
    if (path.empty())
        Platform::ShowMessage("Could not load the selected folder", std::string(),
                              Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
    Platform::RememberChosenFolder(path);
    return path;
}
