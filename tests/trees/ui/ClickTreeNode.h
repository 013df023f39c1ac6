#pragma once

// Real clicks into a tree window, at a point or on a node as the user finds it on the screen.

#include "trees/ui/CEvolutionaryTreeWindow.h"

#include "common/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <algorithm>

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

// A real click at the point findPoint gives for the node (modify mode); waits until the window chose it. On a
// busy machine the dialog may still be laying itself out (words shown or hidden move the window) when the
// point is found, so a click that chose nothing is made again where the node now shows; a click on a node
// only ever chooses it.
template <typename FindPoint> void ClickUntilChosen(CEvolutionaryTreeWindow& window, int id, FindPoint findPoint)
{
    for (int attempt = 0; attempt == 0 || (attempt < 3 && window.GetCurrentNode() != id); ++attempt)
    {
        const wxPoint point = findPoint(window, id);
        ASSERT_GE(point.x, 0) << "node " << id << " is not drawn";
        RealClick(window, point);
        PumpUiEvents([&] { return window.GetCurrentNode() == id; }, 5000);
    }
    ASSERT_EQ(id, window.GetCurrentNode()) << "a click on node " << id;
}

// The node chosen by a real click where it shows (its square or its label).
inline void ClickNode(CEvolutionaryTreeWindow& window, int id)
{
    ClickUntilChosen(window, id, NodePoint);
}

// A client point on the words of the node's label as the tree window shows them on the screen: the ink pixel
// farthest right among those a click gives to the node (its square lies left of its label); (-1, -1) when
// the node shows no such pixel.
inline wxPoint LabelPoint(CEvolutionaryTreeWindow& window, int id)
{
    window.Refresh();
    window.Update();
    PumpUiEvents([] { return false; }, 50);
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(size);
    {
        wxMemoryDC memory(bitmap);
        wxClientDC screen(&window);
        memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &screen, 0, 0);
    }
    const wxImage image = bitmap.ConvertToImage();
    wxPoint found(-1, -1);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
        {
            const int darkest = std::min({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)});
            if (darkest < 120 && x > found.x && window.HitTestNode(x, y) == id)
                found = wxPoint(x, y);
        }
    return found;
}

// The node chosen by a real click on the words of its label (LabelPoint).
inline void ClickLabel(CEvolutionaryTreeWindow& window, int id)
{
    ClickUntilChosen(window, id, LabelPoint);
}
