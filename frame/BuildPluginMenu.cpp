#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/BuildPluginMenu.h"

#include "views/CommandIds.h"
#include "pluginhost/CPluginLibrary.h"

namespace
{
// An operation name as a menu entry: a tab would start the entry's shortcut and cut the name there, and a
// line break has no place in an entry, so each control character is shown as a blank.
wxString MenuText(std::string name)
{
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return wxString::FromUTF8(name);
}
} // namespace

int PluginMenuBaseId(std::size_t pluginIndex)
{
    return CommandId::PluginCommandFirst + CommandId::PluginCommandStride * static_cast<int>(pluginIndex);
}

void BuildPluginMenu(wxMenu& menu, const std::vector<std::unique_ptr<CPluginLibrary>>& plugins)
{
    size_t position = 0;
    wxMenuItem* placeholder = menu.FindChildItem(CommandId::CustomPlugins, &position);
    if (placeholder == nullptr)
        return;
    const wxString text = placeholder->GetItemLabel();
    menu.Destroy(placeholder);

    wxMenu* popup = new wxMenu;
    for (std::size_t i = 0; i < plugins.size(); ++i)
    {
        // A plug-in that was not loaded offers nothing: the start box and the Plugin Manager say why.
        if (!plugins[i]->IsLoaded())
            continue;
        const int base = PluginMenuBaseId(i);
        wxMenu* pluginMenu = new wxMenu;
        for (std::size_t j = 0; j < plugins[i]->GetOperationCount(); ++j)
            pluginMenu->Append(base + static_cast<int>(j) + 1, MenuText(plugins[i]->GetOperationName(j)));
        pluginMenu->Append(base, "&Information...");
        // '&' in a display name is shown, not taken as an access key.
        // A library without a name of its own has its file label stand in.
        const std::string& displayName = plugins[i]->GetDisplayName();
        wxString name = wxString::FromUTF8(displayName.empty() ? plugins[i]->GetFileLabel() : displayName);
        name.Replace("&", "&&");
        popup->AppendSubMenu(pluginMenu, name);
    }
    menu.Insert(position, wxID_ANY, text, popup);
}
