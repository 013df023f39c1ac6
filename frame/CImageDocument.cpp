#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CImageDocument.h"

wxIMPLEMENT_DYNAMIC_CLASS(CImageDocument, wxDocument);

CImageDocument::CImageDocument() : CPlaceholderDocument("image files")
{
}
