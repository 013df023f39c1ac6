#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/BuildRenderMenu.h"

#include "views/CQuorlCommonView.h"

#include "views/ParseRenderOptionText.h"

namespace
{

bool IsRenderId(int id)
{
    return id >= RenderCommand::kFirst && id <= RenderCommand::kLast;
}

// An entry of a rendering option: a plain item with a rendering id, or a popup that starts with one.
bool IsRenderEntry(wxMenuItem* item)
{
    if (wxMenu* popup = item->GetSubMenu())
        return popup->GetMenuItemCount() > 0 && IsRenderId(popup->FindItemByPosition(0)->GetId());
    return IsRenderId(item->GetId());
}

// Deletes the entries of the previous build (or the placeholder) from the top of the menu, with the
// separator that closed them; every other item stays.
void DeleteRenderEntries(wxMenu* menu)
{
    bool deleted = false;
    while (menu->GetMenuItemCount() > 0 && IsRenderEntry(menu->FindItemByPosition(0)))
    {
        menu->Destroy(menu->FindItemByPosition(0));
        deleted = true;
    }
    if (deleted && menu->GetMenuItemCount() > 0 && menu->FindItemByPosition(0)->IsSeparator())
        menu->Destroy(menu->FindItemByPosition(0));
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
    DeleteRenderEntries(menu);
    const size_t othersCount = menu->GetMenuItemCount();
    for (int index = static_cast<int>(options.size()) - 1; index >= 0; --index)
        InsertOptionEntry(menu, options[index], RenderCommand::kFirst + 100 * (index + 1));
    // A separator parts the options from the menu's own items.
    const size_t entryCount = menu->GetMenuItemCount() - othersCount;
    if (entryCount > 0 && othersCount > 0 && !menu->FindItemByPosition(entryCount)->IsSeparator())
        menu->InsertSeparator(entryCount);
}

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
