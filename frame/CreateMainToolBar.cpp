/*
 * Fills a toolbar from one ordered list of command ids, cutting each button's picture out of a
 * single image strip. Pictures are matched by position, not by id: the first button takes the
 * first cell, the next button the second, and separators take none. The help table of the menu bar
 * supplies the texts, and a short list of plain actions decides which buttons do not stay pressed.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CreateMainToolBar.h"

#include "views/CommandIds.h"
#include "frame/CreateMainMenuBar.h"
#include "views/LoadResourceBitmap.h"

#include <algorithm>

namespace
{

constexpr int kToolBarBitmapId = 133;
constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;

// Commands of the toolbar that are plain actions; every other button shows a state.
const int kActionButtons[] = {CommandId::FileNew,
                              CommandId::FileOpen,
                              CommandId::AppAbout,
                              2055,
                              2057,
                              2056,
                              2150,
                              2151,
                              2144,
                              2145,
                              2158,
                              2159};

// A newly added button is a toggle unless its id is put in kActionButtons.
bool IsActionButton(int id)
{
    return std::find(std::begin(kActionButtons), std::end(kActionButtons), id) != std::end(kActionButtons);
}

// Cell 3 covers x 48 to 63, so the strip must be at least 64 wide. A strip that failed to load, or
// is too narrow or too low, gives a grey cell, so the button still exists and works without its
// picture.
wxBitmap ButtonPicture(const wxImage& strip, int index)
{
    const int x = index * kButtonWidth;
    if (!strip.IsOk() || x + kButtonWidth > strip.GetWidth() || strip.GetHeight() < kButtonHeight)
    {
        wxImage blank(kButtonWidth, kButtonHeight);
        blank.SetRGB(wxRect(0, 0, kButtonWidth, kButtonHeight), 192, 192, 192);
        return wxBitmap(blank);
    }
    return wxBitmap(strip.GetSubImage(wxRect(x, 0, kButtonWidth, kButtonHeight)));
}

} // namespace

const std::vector<int>& GetMainToolBarButtons()
{
    // 0 marks a separator. The other 36 ids must stay in the order of the strip's cells, which
    // needs a width of 36 * 16 = 576; inserting an id shifts the picture of every button after it.
    // Being static, the list is built once and the returned reference stays valid.
    static const std::vector<int> buttons = {CommandId::FileNew,
                                             CommandId::FileOpen,
                                             0,
                                             CommandId::AppAbout,
                                             0,
                                             2051,
                                             2052,
                                             2053,
                                             2152,
                                             2087,
                                             2054,
                                             0,
                                             2055,
                                             2057,
                                             2056,
                                             0,
                                             2121,
                                             2119,
                                             2180,
                                             2181,
                                             0,
                                             2030,
                                             2139,
                                             0,
                                             2125,
                                             2127,
                                             2126,
                                             2128,
                                             0,
                                             2023,
                                             2022,
                                             0,
                                             2029,
                                             2031,
                                             2150,
                                             2151,
                                             0,
                                             2036,
                                             2048,
                                             2144,
                                             2145,
                                             2158,
                                             2159,
                                             2167,
                                             2173};
    return buttons;
}

void CreateMainToolBar(wxToolBar& toolBar)
{
    wxImage strip = LoadResourceImage(kToolBarBitmapId);
    // An image with its own alpha channel already says what is transparent; otherwise the mask
    // colour does. It is set on the whole strip before cutting, because GetSubImage carries the
    // mask into each cell.
    if (strip.IsOk() && !strip.HasAlpha())
    {
        const wxColour& mask = GetBitmapMaskColour();
        strip.SetMaskColour(mask.Red(), mask.Green(), mask.Blue());
    }
    // Set before any tool is added, so that the bar lays the tools out for 16 by 15 pictures.
    toolBar.SetToolBitmapSize(wxSize(kButtonWidth, kButtonHeight));
    int picture = 0;
    for (int id : GetMainToolBarButtons())
    {
        if (id == 0)
        {
            toolBar.AddSeparator();
            continue;
        }
        const wxString help = wxString::FromUTF8(GetCommandHelp(id));
        // The counter advances only here, past the separator branch: AppAbout follows a separator
        // and still gets picture 2. The help text serves as both label and tool tip.
        toolBar.AddTool(id, help, ButtonPicture(strip, picture++), help,
                        IsActionButton(id) ? wxITEM_NORMAL : wxITEM_CHECK);
    }
    // wx needs Realize after the last tool is added; without it the new buttons may not appear.
    toolBar.Realize();
}
