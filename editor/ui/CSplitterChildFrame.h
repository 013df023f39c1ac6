#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docmdi.h>
#include <wx/splitter.h>
#include <wx/weakref.h>

class CDatabaseTreeView;

// The window of a project: a splitter with the project tree on the left and the project view on the right.
// The tree's column is at least 200 pixels (and never under 50) and widens to show the names of the items
// the project opens with, up to a quarter of the window; names that arrive later do not widen it (they end
// in "..." with the whole name in a tool tip). Once the user drags the sash, the column keeps the width the
// user gave it, and returns to it when a window too narrow for it widens again. Commands and
// their update requests go to the tree first, then to the project view (the frame's normal routing),
// whichever of them has the focus. Always shown maximised.
class CSplitterChildFrame : public wxDocMDIChildFrame
{
public:
    static constexpr int kTreeWidth = 200;
    static constexpr int kMinimumPaneWidth = 50;

    // Creates the splitter and the tree in its left column; the view's window joins with Split.
    CSplitterChildFrame(wxDocument* document, wxView* view, wxMDIParentFrame* parent, const wxString& title);

    // Puts the view's window into the right column and shows both.
    void Split(wxWindow* viewWindow);

    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    CDatabaseTreeView* GetTreeView() const;

protected:
    bool TryBefore(wxEvent& event) override;

private:
    // Sizes the tree's column to the names measured at the first rebuild (rebuilt: called after a rebuild
    // of the tree), or to the user's width once the user has dragged the sash.
    void FitTreeColumn(bool rebuilt);

    wxSplitterWindow* m_splitter;
    wxWeakRef<wxWindow> m_tree; // the CDatabaseTreeView; cleared when it goes
    bool m_routing = false;
    bool m_dragging = false; // the user is dragging the sash
    int m_userWidth = 0;     // where the user last dropped the sash; 0 until then
    int m_namesWidth = 0;    // the width the names needed when the tree was first filled; 0 until then
};
