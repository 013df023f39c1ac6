#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docmdi.h>

// The plain document window of the mesh, tree and image documents; it adds nothing to wx's.
class CChildFrame : public wxDocMDIChildFrame
{
public:
    // In: document, view - the document and view shown; parent - the main frame; title - the caption.
    CChildFrame(wxDocument* document, wxView* view, wxMDIParentFrame* parent, const wxString& title);
};
