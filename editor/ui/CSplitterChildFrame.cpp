#include "editor/ui/CSplitterChildFrame.h"

#include "project/ui/CDatabaseTreeView.h"

CSplitterChildFrame::CSplitterChildFrame(wxDocument* document, wxView* view, wxMDIParentFrame* parent,
                                         const wxString& title)
    : wxDocMDIChildFrame(document, view, parent, wxID_ANY, title)
{
    m_splitter =
        new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    m_splitter->SetMinimumPaneSize(kMinimumPaneWidth);
    m_tree = new CDatabaseTreeView(m_splitter, document);
}

CDatabaseTreeView* CSplitterChildFrame::GetTreeView() const
{
    return static_cast<CDatabaseTreeView*>(m_tree.get());
}

void CSplitterChildFrame::Split(wxWindow* viewWindow)
{
    viewWindow->Reparent(m_splitter);
    m_splitter->SplitVertically(m_tree.get(), viewWindow, kTreeWidth);
    Maximize(true);
}

bool CSplitterChildFrame::TryBefore(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (!m_routing && m_tree && (type == wxEVT_MENU || type == wxEVT_UPDATE_UI))
    {
        m_routing = true;
        const bool handled = m_tree->ProcessWindowEventLocally(event);
        m_routing = false;
        if (handled)
            return true;
    }
    return wxDocMDIChildFrame::TryBefore(event);
}
