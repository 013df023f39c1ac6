#pragma once

#include "views/CRenderOption.h"

#include <vector>

class wxMenuBar;

// Command ids of the rendering options: option i has the base id 10000 + 100 x (i + 1) ("&Show"), and its
// value item m the id base + m. 10000 itself is the placeholder entry of the menu resource.
namespace RenderCommand
{
constexpr int kPlaceholder = 10000;
constexpr int kFirst = 10000;
constexpr int kLast = 19999;
} // namespace RenderCommand

// Rebuilds the option entries at the top of the View menu (the popup at position 2 of the menu bar): the
// entries of the previous build (or the placeholder 10000) are deleted with the separator below them, then
// every option with a name gets a checkable entry in list order, a popup ("&Show" and one item per labelled
// value) when it has value items, and a separator parts them from the menu's own items, which stay. Stores
// each option's base id; on the first build also its item values and the items that start selected.
// Nothing when the menu bar has no such popup or the popup is empty. The menu must not be open: its popups
// are destroyed.
void BuildRenderMenu(std::vector<CRenderOption>& options, wxMenuBar* menuBar);

// Decodes a rendering command: k = id - 10000, option = k / 100 - 1, item = k % 100 (0 is "&Show").
// Returns false when id is outside 10000..19999, k / 100 is 0 or the option is not in the list.
bool DecodeRenderCommand(int id, std::size_t optionCount, int& option, int& item);
