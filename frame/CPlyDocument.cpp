/*
 * Lets wx create the mesh document through its class information.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CPlyDocument.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPlyDocument, wxDocument);

CPlyDocument::CPlyDocument() : CPlaceholderDocument("mesh files")
{
}
