/*
 * Hands the placeholder base its wording and registers the class for wx's run-time creation.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CTreeFileDocument.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTreeFileDocument, wxDocument);

CTreeFileDocument::CTreeFileDocument() : CPlaceholderDocument("evolutionary tree files")
{
}
