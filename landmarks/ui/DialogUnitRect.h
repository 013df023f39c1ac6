#pragma once

#include <wx/gdicmn.h>

class wxWindow;

// The pixel rectangle of a control placed in dialog units (x, y, width, height) on window, as the
// dialog templates of the primitive dialogs give them.
wxRect DialogUnitRect(wxWindow* window, int x, int y, int width, int height);
