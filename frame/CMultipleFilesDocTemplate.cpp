/*
 * Gives wx's document template a whole list of extensions. The one list yields the file dialog's
 * filter and the default extension at construction, and is kept to decide later which paths the
 * template accepts.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CMultipleFilesDocTemplate.h"

#include "frame/DocTemplateExtensions.h"

namespace
{

wxString DefaultExtensionOf(const std::string& extensionList)
{
    // ".ply;.stl;.obj" gives "ply", since wx takes the default extension without its dot. Without
    // a ';' find returns npos and the whole text is the first entry.
    std::string first = extensionList.substr(0, extensionList.find(';'));
    if (!first.empty() && first.front() == '.')
        first.erase(0, 1);
    return wxString::FromUTF8(first);
}

} // namespace

CMultipleFilesDocTemplate::CMultipleFilesDocTemplate(wxDocManager* manager, const wxString& description,
                                                     const std::string& extensionList,
                                                     const wxString& docTypeName,
                                                     const wxString& viewTypeName, wxClassInfo* docClassInfo,
                                                     wxClassInfo* viewClassInfo)
    : wxDocTemplate(manager, description, wxString::FromUTF8(FilterFromExtensionList(extensionList)),
                    wxEmptyString, DefaultExtensionOf(extensionList), docTypeName, viewTypeName, docClassInfo,
                    viewClassInfo),
      m_extensionList(extensionList)
{
}

bool CMultipleFilesDocTemplate::FileMatchesTemplate(const wxString& path)
{
    return MatchesExtensionList(path.utf8_string(), m_extensionList);
}
