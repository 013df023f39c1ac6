/*
 * Holds one folder for the life of the process, where the next file dialog is to open. Both
 * Remember functions set it and leave it alone on empty input. The string has no lock, so its
 * users must not overlap on different threads.
 */
#include "platform/wx/FileDialogFolder.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>
#include <wx/filename.h>

namespace
{
std::string& LastFolder()
{
    static std::string folder;
    return folder;
}
} // namespace

namespace Platform
{

std::string GetFileDialogFolder(const std::string& fallback)
{
    // A remembered folder wins over the current document's, and fallback comes last. A document
    // without a file name counts as none.
    if (!LastFolder().empty())
        return LastFolder();
    const wxDocManager* manager = wxDocManager::GetDocumentManager();
    const wxDocument* document = manager != nullptr ? manager->GetCurrentDocument() : nullptr;
    if (document == nullptr || document->GetFilename().empty())
        return fallback;
    return wxFileName(document->GetFilename()).GetPath().utf8_string();
}

void RememberFileDialogFolder(const std::string& chosenPath)
{
    // For "/data/a.dta" the folder kept is "/data".
    if (!chosenPath.empty())
        RememberChosenFolder(wxFileName(wxString::FromUTF8(chosenPath)).GetPath().utf8_string());
}

void RememberChosenFolder(const std::string& folder)
{
    if (!folder.empty())
        LastFolder() = folder;
}

void ForgetFileDialogFolder()
{
    LastFolder().clear();
}

} // namespace Platform
