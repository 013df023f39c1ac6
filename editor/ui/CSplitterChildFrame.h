#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docmdi.h>
#include <wx/splitter.h>
#include <wx/weakref.h>

class CDatabaseTreeView;

// The window of a project: a splitter with the project tree on the left (200 pixels at first, at least 50)
// and the project view on the right. Commands and their update requests go to the tree first, then to the
// project view (the frame's normal routing), whichever of them has the focus. Always shown maximised.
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
    wxSplitterWindow* m_splitter;
    wxWeakRef<wxWindow> m_tree; // the CDatabaseTreeView; cleared when it goes
    bool m_routing = false;
};
