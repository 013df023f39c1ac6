#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>

#include <string>

// The base of the stand-ins for document types that this version cannot open yet: creating or opening
// one tells the user so and fails, before any window is made. Each stand-in is replaced by its real
// document class, which is then registered with its template instead.
class CPlaceholderDocument : public wxDocument
{
public:
    // In: kindText - the document kind as the user knows it, such as "mesh files".
    explicit CPlaceholderDocument(const std::string& kindText);

    // Shows "This version of Tessorel cannot open <kind> yet." (with the path) and answers false.
    bool OnCreate(const wxString& path, long flags) override;

    // The same refusal, for callers that open without creating views first.
    bool OnOpenDocument(const wxString& path) override;
    bool OnNewDocument() override;

private:
    bool Refuse(const wxString& path) const;

    std::string m_kindText;
};
