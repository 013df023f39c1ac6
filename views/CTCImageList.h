#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/imaglist.h>

namespace Toolbox
{

// An image list cut from one bitmap resource: the bitmap's width in pieces of the image width gives the
// images, and pixels of the mask colour are transparent.
class CTCImageList : public wxImageList
{
public:
    // Creates the list and fills it from bitmap resource `bitmapId`. False when the bitmap is missing or
    // unreadable; the list is then created but empty.
    bool Create(int bitmapId, int width, int height, const wxColour& maskColour);

    // The same with square images.
    bool Create(int bitmapId, int size, const wxColour& maskColour)
    {
        return Create(bitmapId, size, size, maskColour);
    }
};

} // namespace Toolbox
