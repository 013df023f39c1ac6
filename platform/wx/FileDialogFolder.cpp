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

std::string GetFileDialogFolder()
{
    if (!LastFolder().empty())
        return LastFolder();
    const wxDocManager* manager = wxDocManager::GetDocumentManager();
    const wxDocument* document = manager != nullptr ? manager->GetCurrentDocument() : nullptr;
    if (document == nullptr || document->GetFilename().empty())
        return {};
    return wxFileName(document->GetFilename()).GetPath().utf8_string();
}

void RememberFileDialogFolder(const std::string& chosenPath)
{
    if (chosenPath.empty())
        return;
    const wxString folder = wxFileName(wxString::FromUTF8(chosenPath)).GetPath();
    if (!folder.empty())
        LastFolder() = folder.utf8_string();
}

} // namespace Platform
