/*
 * Refuses every way of making or opening the document with one shared message. OnCreate does not
 * call wxDocument's version, which would create the view, so the refusal comes before a view
 * exists.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CPlaceholderDocument.h"

#include "platform/Reporter.h"

CPlaceholderDocument::CPlaceholderDocument(const std::string& kindText) : m_kindText(kindText)
{
}

bool CPlaceholderDocument::Refuse(const wxString& path) const
{
    std::string text = "This version of Tessorel cannot open " + m_kindText + " yet.";
    // A new document passes no path, so its message ends after the first sentence.
    if (!path.empty())
        text += "\n\n" + path.utf8_string();
    Platform::ShowMessage(text, std::string(), Platform::MessageButtons::Ok,
                          Platform::MessageIcon::Information);
    return false;
}

bool CPlaceholderDocument::OnCreate(const wxString& path, long /*flags*/)
{
    return Refuse(path);
}

bool CPlaceholderDocument::OnOpenDocument(const wxString& path)
{
    return Refuse(path);
}

bool CPlaceholderDocument::OnNewDocument()
{
    return Refuse(wxEmptyString);
}
