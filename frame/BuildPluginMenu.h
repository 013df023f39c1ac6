#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CPluginLibrary;
class wxMenu;

// The base command id of plug-in `pluginIndex`: 20000 + 100 * index. Its "&Information..." item has
// the base id, operation j the id base + j + 1.
int PluginMenuBaseId(std::size_t pluginIndex);

// Replaces the "Custom &Plugins" item (id 2134) of `menu` by a popup of the same text that holds one
// sub-popup per loaded plug-in, named with its display name: its operations, then "&Information...". A
// plug-in that was not loaded gets none. A menu without item 2134 is left as it is, so a menu is filled
// once. An empty list gives an empty popup.
void BuildPluginMenu(wxMenu& menu, const std::vector<std::unique_ptr<CPluginLibrary>>& plugins);
