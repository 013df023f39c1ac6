/*
 * Writes and reads field 0 of the main frame's status bar, looked up afresh on each call so that
 * no pointer to it is kept.
 */
#include "trees/ui/ShowStatusWord.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

namespace
{
wxStatusBar* MainStatusBar()
{
    // The cast gives null for a missing window and for one that is not a wxFrame.
    auto* frame = wxDynamicCast(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr, wxFrame);
    wxStatusBar* bar = frame != nullptr ? frame->GetStatusBar() : nullptr;
    return bar != nullptr && bar->GetFieldsCount() > 0 ? bar : nullptr;
}
} // namespace

void ShowStatusWord(const std::string& text)
{
    if (wxStatusBar* bar = MainStatusBar())
        bar->SetStatusText(wxString::FromUTF8(text), 0);
}

std::string GetStatusWord()
{
    wxStatusBar* bar = MainStatusBar();
    return bar != nullptr ? bar->GetStatusText(0).utf8_string() : std::string();
}
