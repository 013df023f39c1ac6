/*
 * Swaps one menu entry between a plain item and a popup of colour sets, keeping its place and
 * text. The caption stored on the first find is shared by all menus and is what makes the entry
 * recognisable once it has become a popup.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/BuildMeshColorsMenu.h"

#include "views/CommandIds.h"

namespace
{

// The placeholder's text, remembered from the first menu that had it.
wxString& StoredCaption()
{
    static wxString caption;
    return caption;
}

// Searches by id first, then by caption, because the popup is inserted under wxID_ANY and no
// longer carries the placeholder's id. position is meaningful only when an item is returned.
wxMenuItem* FindEntry(wxMenu& menu, size_t& position)
{
    wxMenuItem* item = menu.FindChildItem(CommandId::MeshColors, &position);
    if (item != nullptr)
    {
        if (StoredCaption().empty())
            StoredCaption() = item->GetItemLabel();
        return item;
    }
    if (StoredCaption().empty())
        return nullptr;
    const wxMenuItemList& items = menu.GetMenuItems();
    position = 0;
    for (wxMenuItem* candidate : items)
    {
        if (candidate->GetItemLabel().IsSameAs(StoredCaption(), false))
            return candidate;
        ++position;
    }
    return nullptr;
}

} // namespace

void BuildMeshColorsMenu(wxMenu& menu, const CMeshColorSetList* colorSets)
{
    size_t position = 0;
    wxMenuItem* entry = FindEntry(menu, position);
    if (entry == nullptr)
        return;
    if (colorSets == nullptr && !entry->IsSubMenu() && entry->GetId() == CommandId::MeshColors)
        return; // the placeholder is in place already: the menu is left as it is
    // Destroy also deletes an old popup with its items; position was taken before, so the
    // replacement lands in the same slot.
    menu.Destroy(entry);
    if (colorSets == nullptr)
    {
        menu.Insert(position, CommandId::MeshColors, StoredCaption());
        return;
    }
    wxMenu* popup = new wxMenu;
    for (std::size_t i = 0; i < colorSets->names.size(); ++i)
    {
        const int id = CommandId::MeshColorFirst + static_cast<int>(i);
        popup->AppendCheckItem(id, wxString::FromUTF8(colorSets->names[i]));
        // A current index of -1 matches no item and leaves the whole popup unchecked.
        popup->Check(id, static_cast<int>(i) == colorSets->current);
    }
    menu.Insert(position, wxID_ANY, StoredCaption(), popup);
}
