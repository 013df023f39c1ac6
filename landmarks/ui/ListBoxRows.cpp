/*
 * Moves rows and selections between list controls and standard containers, with texts as UTF-8.
 * Both setters compare with the control's present state first and touch it only where it differs.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "landmarks/ui/ListBoxRows.h"

void SetControlRows(wxItemContainer* control, const std::vector<std::string>& rows)
{
    bool same = control->GetCount() == rows.size();
    // The count is compared first, so GetString is not asked for a row the control lacks.
    for (unsigned i = 0; same && i < rows.size(); ++i)
        same = control->GetString(i).utf8_string() == rows[i];
    if (same)
        return;
    wxArrayString items;
    for (const std::string& row : rows)
        items.Add(wxString::FromUTF8(row));
    control->Set(items);
}

void SetListSelection(wxListBox* list, const std::set<int>& rows)
{
    const int count = static_cast<int>(list->GetCount());
    for (int i = 0; i < count; ++i)
    {
        // Walking the control's own rows means that an index in the set outside the list is
        // ignored.
        const bool selected = rows.count(i) > 0;
        if (list->IsSelected(i) != selected)
        {
            if (selected)
                list->SetSelection(i);
            else
                list->Deselect(i);
        }
    }
}

std::set<int> GetListSelection(const wxListBox* list)
{
    wxArrayInt selections;
    list->GetSelections(selections);
    return std::set<int>(selections.begin(), selections.end());
}
