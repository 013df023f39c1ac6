#include "editor/ui/CSplitterChildFrame.h"

#include "editor/ui/CDatabaseTreeView.h"

#include <algorithm>

CSplitterChildFrame::CSplitterChildFrame(wxDocument* document, wxView* view, wxMDIParentFrame* parent,
                                         const wxString& title)
    : wxDocMDIChildFrame(document, view, parent, wxID_ANY, title)
{
    m_splitter =
        new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    m_splitter->SetMinimumPaneSize(kMinimumPaneWidth);
    auto* tree = new CDatabaseTreeView(m_splitter, document);
    m_tree = tree;
    tree->SetOnRebuilt([this]() { FitTreeColumn(true); });
    // Only a drag by the user sends the changing event; the position where the drag ends is the user's.
    m_splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING,
                     [this](wxSplitterEvent& event)
                     {
                         m_dragging = true;
                         event.Skip();
                     });
    m_splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED,
                     [this](wxSplitterEvent& event)
                     {
                         event.Skip();
                         if (m_dragging)
                             m_userWidth = event.GetSashPosition();
                         m_dragging = false;
                     });
    // A resize may push the sash aside (a window too narrow for the column) or come before the window has
    // its final size: the column's width is set again after every resize.
    m_splitter->Bind(wxEVT_SIZE,
                     [this](wxSizeEvent& event)
                     {
                         event.Skip();
                         CallAfter([this] { FitTreeColumn(false); });
                     });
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
    FitTreeColumn(false);
}

void CSplitterChildFrame::FitTreeColumn(bool rebuilt)
{
    CDatabaseTreeView* tree = GetTreeView();
    if (tree == nullptr || !m_splitter->IsSplit() || m_dragging)
        return;
    // The names are measured once, when the tree is first filled with the project's items: a name that
    // arrives later ends in "..." in a column that keeps its width, instead of taking the panes' room.
    if (rebuilt && m_namesWidth == 0)
        m_namesWidth = std::max(kTreeWidth, tree->GetNeededWidth());
    int width = m_userWidth;
    if (width <= 0)
    {
        width = std::max(kTreeWidth, m_namesWidth);
        // A long name must not take the panes' room: the fitted column takes at most a quarter of the window.
        const int quarter = m_splitter->GetClientSize().GetWidth() / 4;
        if (quarter >= kTreeWidth)
            width = std::min(width, quarter);
    }
    // The splitter keeps both panes at least their minimum width.
    if (width != m_splitter->GetSashPosition())
        m_splitter->SetSashPosition(width);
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
