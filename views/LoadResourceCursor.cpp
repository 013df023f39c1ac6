/*
 * Builds a cursor from an XPM resource by reading its bytes twice: the decoder makes the image,
 * and a small text scan takes the hot spot from a quoted string.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/mstream.h>
#include <wx/xpmdecod.h>

#include "views/LoadResourceCursor.h"

#include "platform/Resources.h"

#include <sstream>
#include <string>

namespace
{

// The hot spot from the XPM values line ("width height colours chars hotX hotY"); false when it has none.
bool ReadHotSpot(const std::string& text, int& x, int& y)
{
    const std::size_t open = text.find('{');
    // Starting at the brace skips quotes in a comment before it; without a brace the search starts
    // at the beginning.
    const std::size_t quote = text.find('"', open == std::string::npos ? 0 : open);
    if (quote == std::string::npos)
        return false;
    const std::size_t end = text.find('"', quote + 1);
    if (end == std::string::npos)
        return false;
    std::istringstream values(text.substr(quote + 1, end - quote - 1));
    int width = 0;
    int height = 0;
    int colours = 0;
    int characters = 0;
    return static_cast<bool>(values >> width >> height >> colours >> characters >> x >> y);
}

} // namespace

wxCursor LoadResourceCursor(int id)
{
    const Platform::CResource resource = Platform::FindResource("CURSOR", id);
    if (!resource.IsValid())
        return wxCursor();
    wxMemoryInputStream stream(resource.data, resource.size);
    wxXPMDecoder decoder;
    wxImage image = decoder.ReadFile(stream);
    if (!image.IsOk())
        return wxCursor();
    const std::string text(reinterpret_cast<const char*>(resource.data), resource.size);
    // The centre stands when the values line has four numbers: "32 32 2 1" gives 16, 16, while "32
    // 32 2 1 5 7" gives 5, 7.
    int x = image.GetWidth() / 2;
    int y = image.GetHeight() / 2;
    ReadHotSpot(text, x, y);
    // The wxCursor constructor reads these options, so they must be set before it runs.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, x);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, y);
    return wxCursor(image);
}
