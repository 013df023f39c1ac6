/*
 * Converts position and size separately, since wxWidgets scales dialog units by the window's font.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "landmarks/ui/DialogUnitRect.h"

wxRect DialogUnitRect(wxWindow* window, int x, int y, int width, int height)
{
    return wxRect(window->ConvertDialogToPixels(wxPoint(x, y)),
                  window->ConvertDialogToPixels(wxSize(width, height)));
}
