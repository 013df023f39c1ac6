/*
 * Fills an image list with equal pieces cut from left to right out of one bitmap resource.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/CTCImageList.h"

#include "views/LoadResourceBitmap.h"

namespace Toolbox
{

bool CTCImageList::Create(int bitmapId, int width, int height, const wxColour& maskColour)
{
    if (!wxImageList::Create(width, height, true, 0))
        return false;
    wxImage strip = LoadResourceImage(bitmapId);
    if (!strip.IsOk() || strip.GetHeight() < height || width <= 0)
        return false;
    // An image with an alpha channel keeps it, and the mask colour is then ignored.
    if (!strip.HasAlpha())
        strip.SetMaskColour(maskColour.Red(), maskColour.Green(), maskColour.Blue());
    // A narrower rest at the right is dropped: 70 pixels cut by 16 give 4 images.
    for (int x = 0; x + width <= strip.GetWidth(); x += width)
        Add(wxBitmap(strip.GetSubImage(wxRect(x, 0, width, height))));
    return true;
}

} // namespace Toolbox
