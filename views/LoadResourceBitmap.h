#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

// The picture of bitmap resource `id` (type "BITMAP", any format wx reads: PNG or BMP); an invalid
// image when the resource is missing or unreadable.
wxImage LoadResourceImage(int id);

// The same as a bitmap whose pixels of `maskColour` are transparent; wxNullBitmap when missing.
wxBitmap LoadResourceBitmap(int id, const wxColour& maskColour);

// The colour that marks transparent pixels in the program's bitmaps: RGB(255, 0, 255).
const wxColour& GetBitmapMaskColour();
