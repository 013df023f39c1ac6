/*
 * Forwards to the wxWidgets document frame, with wxID_ANY letting the library choose the window
 * id.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/CChildFrame.h"

CChildFrame::CChildFrame(wxDocument* document, wxView* view, wxMDIParentFrame* parent, const wxString& title)
    : wxDocMDIChildFrame(document, view, parent, wxID_ANY, title)
{
}
