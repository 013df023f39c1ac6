#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>

#include <string>

// A document template that accepts every extension of its ';'-separated list (".ply;.stl;.obj"), ignoring
// case, so that "skull.STL" opens as a mesh.
class CMultipleFilesDocTemplate : public wxDocTemplate
{
public:
    // In: extensionList - the extensions with their dots, separated by ';'; its first entry is the default
    // extension and the file filter lists every entry. The other arguments are wxDocTemplate's.
    CMultipleFilesDocTemplate(wxDocManager* manager, const wxString& description,
                              const std::string& extensionList, const wxString& docTypeName,
                              const wxString& viewTypeName, wxClassInfo* docClassInfo,
                              wxClassInfo* viewClassInfo);

    // True when the path's extension is one of the list's entries, ignoring case.
    bool FileMatchesTemplate(const wxString& path) override;

    // The extension list as given.
    const std::string& GetExtensionList() const { return m_extensionList; }

private:
    std::string m_extensionList;
};
