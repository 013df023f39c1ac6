#pragma once

// Real clicks into a tree window, at a point or on a node as the user finds it on the screen.

#include "trees/ui/CEvolutionaryTreeWindow.h"

#include "common/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

// A real left click at a client point of the tree window.
inline void RealClick(CEvolutionaryTreeWindow& window, const wxPoint& point)
{
    wxUIActionSimulator mouse;
    const wxPoint target = window.ClientToScreen(point);
    mouse.MouseMove(target);
    PumpUiEvents([&] { return wxGetMousePosition() == target; }, 10000);
    PumpUiEvents([] { return false; }, 50);
    mouse.MouseClick();
    PumpUiEvents([] { return false; }, 50);
}

// A client point inside the node's box or label as the tree window last drew it, found as a user finds it
// on the screen; (-1, -1) when the node shows nowhere.
inline wxPoint NodePoint(CEvolutionaryTreeWindow& window, int id)
{
    window.Refresh();
    window.Update();
    const wxSize size = window.GetClientSize();
    for (int y = 0; y < size.y; y += 2)
        for (int x = 0; x < size.x; x += 2)
            if (window.HitTestNode(x, y) == id && window.HitTestNode(x + 2, y + 2) == id)
                return wxPoint(x + 2, y + 2);
    return wxPoint(-1, -1);
}

// The node chosen by a real click where it shows (modify mode); waits until the window chose it. On a busy
// machine the dialog may still be laying itself out (words shown or hidden move the window) when the point is
// found, so a click that chose nothing is made again where the node now shows; a click on a node only ever
// chooses it.
inline void ClickNode(CEvolutionaryTreeWindow& window, int id)
{
    for (int attempt = 0; attempt == 0 || (attempt < 3 && window.GetCurrentNode() != id); ++attempt)
    {
        const wxPoint point = NodePoint(window, id);
        ASSERT_GE(point.x, 0) << "node " << id << " is not drawn";
        RealClick(window, point);
        PumpUiEvents([&] { return window.GetCurrentNode() == id; }, 5000);
    }
    ASSERT_EQ(id, window.GetCurrentNode());
}
