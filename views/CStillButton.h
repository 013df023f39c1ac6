#pragma once

#include <wx/button.h>

// A push button that changes its look at once when it is enabled or disabled. The toolkit's theme may
// fade a button between its states, and every step of the fade repaints the window around it; a button
// that a background task turns on and off at its start and end would set the whole window redrawing.
class CStillButton : public wxButton
{
public:
    CStillButton(wxWindow* parent, wxWindowID id, const wxString& label);
};
