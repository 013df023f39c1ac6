/*
 * Fills the top of the third menu with one entry per rendering option and turns a chosen command
 * id back into option and item. Each option owns a block of 100 ids, and BuildRenderMenu and
 * DecodeRenderCommand must agree on that layout. The menu can be rebuilt: the old entries up to
 * the first separator go first, while the selections kept in the options survive.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/BuildRenderMenu.h"

#include "frame/CQuorlCommonView.h"

#include "frame/ParseRenderOptionText.h"

namespace
{

// Destroy also deletes an entry's popup. A menu without a separator is emptied.
void DeleteLeadingItems(wxMenu* menu)
{
    while (menu->GetMenuItemCount() > 0)
    {
        wxMenuItem* first = menu->FindItemByPosition(0);
        if (first->IsSeparator())
            break;
        menu->Destroy(first);
    }
}

// The status bar shows an item's help text while the item is highlighted.
wxString HelpText(int id)
{
    return wxString::FromUTF8(CQuorlCommonView::GetRenderMessageString(id).value_or(""));
}

// The option's entry at the top of the menu; nothing for an option without a name.
void InsertOptionEntry(wxMenu* menu, CRenderOption& option, int baseId)
{
    const CRenderOptionText parsed = ParseRenderOptionText(option.text);
    option.baseId = baseId;
    // Only the first build takes the values and the default selection from the option text; a
    // later one would otherwise undo what the user has chosen since.
    const bool firstBuild = option.itemValues.empty();
    if (parsed.items.empty())
    {
        if (!parsed.name.empty())
            menu->InsertCheckItem(0, baseId, wxString::FromUTF8(parsed.name), HelpText(baseId));
        return;
    }
    auto* popup = new wxMenu;
    popup->AppendCheckItem(baseId, "&Show", HelpText(baseId));
    for (std::size_t m = 0; m < parsed.items.size(); ++m)
    {
        const CRenderOptionItem& item = parsed.items[m];
        if (firstBuild)
        {
            // Stored even for an item without a label, so that index m in itemValues still matches
            // the id baseId + m + 1.
            option.itemValues.push_back(item.value);
            if (item.on)
                option.selectedValues.insert(item.value);
        }
        if (!item.label.empty())
        {
            const int id = baseId + static_cast<int>(m) + 1;
            popup->AppendCheckItem(id, wxString::FromUTF8(item.label), HelpText(id));
        }
    }
    menu->Insert(0, wxID_ANY, wxString::FromUTF8(parsed.name), popup);
}

} // namespace

void BuildRenderMenu(std::vector<CRenderOption>& options, wxMenuBar* menuBar)
{
    if (!menuBar || menuBar->GetMenuCount() < 3)
        return;
    wxMenu* menu = menuBar->GetMenu(2);
    if (!menu || menu->GetMenuItemCount() == 0)
        return;
    DeleteLeadingItems(menu);
    // Every entry is inserted at position 0, so going from last to first leaves the options in
    // their own order.
    for (int index = static_cast<int>(options.size()) - 1; index >= 0; --index)
        InsertOptionEntry(menu, options[index], RenderCommand::kFirst + 100 * (index + 1));
}

// Item 0 is the option's own entry or its "&Show", item m + 1 the parsed item m. For example
// kFirst + 203 gives k = 203, so option 1 and item 3. Ids below kFirst + 100 belong to no option;
// on false, option and item are left unset.
bool DecodeRenderCommand(int id, std::size_t optionCount, int& option, int& item)
{
    if (id < RenderCommand::kFirst || id > RenderCommand::kLast)
        return false;
    const int k = id - RenderCommand::kFirst;
    if (k / 100 == 0 || static_cast<std::size_t>(k / 100 - 1) >= optionCount)
        return false;
    option = k / 100 - 1;
    item = k % 100;
    return true;
}
