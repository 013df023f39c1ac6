#pragma once

// A left click in the middle of a window as the user makes it: the pointer moved there, then pressed and
// released, with the events of each handled.
#include "common/GuiTest.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/uiaction.h>

inline void ClickWindow(wxWindow& window)
{
    wxUIActionSimulator simulator;
    simulator.MouseMove(window.GetScreenRect().GetPosition() + window.GetSize() / 2);
    PumpUiEvents([] { return false; }, 50);
    simulator.MouseClick();
    PumpUiEvents([] { return false; }, 200);
}
