#pragma once

// Writes a picture of a window's client area to $TESSOREL_SCREENSHOT_DIR/name when that is set.

#include "common/GuiTest.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "toolbox/CRGBImage.h"

#include <cstdlib>
#include <cstring>
#include <string>

inline void SaveScreenshot(wxWindow* window, const char* name)
{
    const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
    if (folder == nullptr || window == nullptr)
        return;
    wxInitAllImageHandlers();
    PumpUiEvents([] { return false; }, 100);
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    wxClientDC source(window);
    memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
    memory.SelectObject(wxNullBitmap);
    bitmap.SaveFile(std::string(folder) + "/" + name, wxBITMAP_TYPE_PNG);
}

// The same for a picture captured from a GL view (the screen copy of a GL window is not reliable).
inline void SaveScreenshot(const CRGBImage& image, const char* name)
{
    const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
    if (folder == nullptr || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return;
    wxInitAllImageHandlers();
    wxImage picture(image.GetWidth(), image.GetHeight());
    std::memcpy(picture.GetData(), image.GetPixels().data(),
                static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 3);
    picture.SaveFile(std::string(folder) + "/" + name, wxBITMAP_TYPE_PNG);
}
