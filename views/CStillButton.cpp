/*
 * Switches off CSS transitions under GTK 3; elsewhere a plain wxButton.
 */
#include "views/CStillButton.h"

CStillButton::CStillButton(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxButton(parent, id, label)
{
#ifdef __WXGTK3__
    GTKApplyCssStyle("* { transition: none; }");
#endif
}
