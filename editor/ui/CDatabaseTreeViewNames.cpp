// The project tree's item texts: a name too long for the column is cut with an ellipsis and shown whole in
// the item's tool tip and in its label editor.
#include "editor/ui/CDatabaseTreeView.h"

#include "platform/wx/ToWxString.h"

#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include <wx/control.h>
#include <wx/dcclient.h>

#include <algorithm>
#include <functional>

std::string CDatabaseTreeView::GetFullName(const wxTreeItemId& item) const
{
    const CModelDatabase* database = GetDatabase();
    if (database == nullptr || !item.IsOk())
        return {};
    const int id = GetItemIdOf(item);
    return id == 0 ? database->GetName() : database->GetItem(id).GetName();
}

int CDatabaseTreeView::GetTextOffset(int level) const
{
    // Each level indents by one step (the first for the lines at the root); the image and a gap stand
    // before the text.
    return (level + 1) * static_cast<int>(GetIndent()) + static_cast<int>(GetSpacing()) + kImageWidth +
           kTextGap;
}

void CDatabaseTreeView::FitItemTexts()
{
    if (!m_root.IsOk())
        return;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int width = GetClientSize().GetWidth();
    std::function<void(const wxTreeItemId&, int)> fit = [&](const wxTreeItemId& item, int level)
    {
        const wxString name = Platform::ToWxString(GetFullName(item));
        const wxString shown = wxControl::Ellipsize(name, dc, wxELLIPSIZE_END,
                                                    std::max(width - GetTextOffset(level) - kTextGap, 1));
        if (GetItemText(item) != shown)
            SetItemText(item, shown);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk();
             child = GetNextChild(item, cookie))
            fit(child, level + 1);
    };
    fit(m_root, 0);
}

void CDatabaseTreeView::OnItemToolTip(wxTreeEvent& event)
{
    // Only a name the column cuts has a tool tip.
    const wxString name = Platform::ToWxString(GetFullName(event.GetItem()));
    if (name != GetItemText(event.GetItem()))
        event.SetToolTip(name);
}

void CDatabaseTreeView::OnBeginLabelEdit(wxTreeEvent& event)
{
    // The editor starts from the whole name, not from the cut one.
    event.Skip();
    const wxTreeItemId item = event.GetItem();
    const wxString name = Platform::ToWxString(GetFullName(item));
    if (item.IsOk() && GetItemText(item) != name)
        SetItemText(item, name);
}
