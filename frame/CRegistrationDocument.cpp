/*
 * Gives CPlaceholderDocument its document description and registers the class for wxWidgets'
 * run-time creation.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CRegistrationDocument.h"

wxIMPLEMENT_DYNAMIC_CLASS(CRegistrationDocument, wxDocument);

CRegistrationDocument::CRegistrationDocument() : CPlaceholderDocument("Tessorel projects")
{
}
