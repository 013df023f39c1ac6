/*
 * Turns a resource's bytes into a wxImage through an in-memory stream, then into a bitmap with
 * transparency; a failed step gives an invalid object to be tested with IsOk.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/mstream.h>

#include "views/LoadResourceBitmap.h"

#include "platform/Resources.h"

wxImage LoadResourceImage(int id)
{
    const Platform::CResource resource = Platform::FindResource("BITMAP", id);
    if (!resource.IsValid())
        return wxImage();
    // LoadFile tries the registered handlers, so PNG needs one first; the test keeps repeated
    // calls from adding another.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(resource.data, resource.size);
    wxImage image;
    {
        wxLogNull noLog; // an unreadable resource gives an invalid image, not a log window
        image.LoadFile(stream, wxBITMAP_TYPE_ANY);
    }
    return image;
}

wxBitmap LoadResourceBitmap(int id, const wxColour& maskColour)
{
    wxImage image = LoadResourceImage(id);
    if (!image.IsOk())
        return wxNullBitmap;
    // A picture with its own alpha channel keeps it instead of the colour key.
    if (!image.HasAlpha())
        image.SetMaskColour(maskColour.Red(), maskColour.Green(), maskColour.Blue());
    return wxBitmap(image);
}

const wxColour& GetBitmapMaskColour()
{
    static const wxColour colour(255, 0, 255);
    return colour;
}
