// The project tree's keyboard selection follows the screen: the row a key selects is scrolled into view,
// so a command on the selection (Load into A, Delete...) never acts on a row the user cannot see.
#include "editor/ui/CDatabaseTreeView.h"

#include <algorithm>

namespace
{

// The row below item in display order (children of expanded items included); invalid after the last.
wxTreeItemId NextRow(const wxTreeCtrl& tree, wxTreeItemId item)
{
    if (tree.IsExpanded(item) && tree.GetChildrenCount(item, false) > 0)
    {
        wxTreeItemIdValue cookie;
        return tree.GetFirstChild(item, cookie);
    }
    while (item.IsOk())
    {
        const wxTreeItemId next = tree.GetNextSibling(item);
        if (next.IsOk())
            return next;
        item = tree.GetItemParent(item);
    }
    return {};
}

// The row above item in display order; invalid above the first.
wxTreeItemId PreviousRow(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    wxTreeItemId previous = tree.GetPrevSibling(item);
    if (!previous.IsOk())
        return tree.GetItemParent(item);
    while (tree.IsExpanded(previous) && tree.GetChildrenCount(previous, false) > 0)
        previous = tree.GetLastChild(previous);
    return previous;
}

// Every row from item down in display order, collapsed groups' rows included.
void CollectRows(const wxTreeCtrl& tree, const wxTreeItemId& item, std::vector<wxTreeItemId>& rows)
{
    rows.push_back(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
         child = tree.GetNextChild(item, cookie))
        CollectRows(tree, child, rows);
}

} // namespace

void CDatabaseTreeView::OnChar(wxKeyEvent& event)
{
    // Keys that make no name go on to the tree control, which expands, collapses and activates with them.
    const wxChar typed = event.GetUnicodeKey();
    if (typed == WXK_NONE || !m_typeAhead.TakesKey(static_cast<char32_t>(typed), event.GetTimestamp()) ||
        event.ControlDown() || event.AltDown() || event.MetaDown() || !GetRootItem().IsOk())
    {
        event.Skip();
        return;
    }
    std::vector<wxTreeItemId> rows;
    CollectRows(*this, GetRootItem(), rows);
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const wxTreeItemId& row : rows)
        names.push_back(GetItemText(row).utf8_string());
    const wxTreeItemId focused = GetFocusedItem();
    const auto current = std::find(rows.begin(), rows.end(), focused);
    const int found = m_typeAhead.Type(wxString(typed).utf8_string(), event.GetTimestamp(), names,
                                       current == rows.end() ? -1 : static_cast<int>(current - rows.begin()));
    if (found < 0)
        return;
    // The item found is the whole selection, as a click on it makes it.
    const wxTreeItemId item = rows[static_cast<std::size_t>(found)];
    UnselectAll();
    SelectItem(item);
    SetFocusedItem(item);
    EnsureVisible(item);
}

bool CDatabaseTreeView::OnNavigationKey(int keyCode)
{
    switch (keyCode)
    {
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        MoveByPage(true);
        return true;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        MoveByPage(false);
        return true;
    case WXK_UP:
    case WXK_DOWN:
    case WXK_HOME:
    case WXK_END:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
    case WXK_NUMPAD_HOME:
    case WXK_NUMPAD_END:
        // The control moves the selection after this event; the row is shown once it has.
        CallAfter(&CDatabaseTreeView::ShowFocusedItem);
        return false;
    default:
        return false;
    }
}

void CDatabaseTreeView::ShowFocusedItem()
{
    const wxTreeItemId focused = GetFocusedItem();
    if (focused.IsOk())
        EnsureVisible(focused);
}

void CDatabaseTreeView::MoveByPage(bool down)
{
    wxTreeItemId item = GetFocusedItem();
    if (!item.IsOk())
        item = GetRootItem();
    if (!item.IsOk())
        return;
    wxRect row;
    const int rowHeight = GetBoundingRect(item, row) && row.GetHeight() > 0 ? row.GetHeight() : 16;
    const int rows = std::max(1, GetClientSize().GetHeight() / rowHeight - 1);
    for (int i = 0; i < rows; ++i)
    {
        const wxTreeItemId next = down ? NextRow(*this, item) : PreviousRow(*this, item);
        if (!next.IsOk())
            break;
        item = next;
    }
    SelectOnly(item);
}
