#pragma once

#include <vector>

class wxToolBar;

// The buttons of the main toolbar in order, 0 standing for a separator.
const std::vector<int>& GetMainToolBarButtons();

// Fills `toolBar` with the main toolbar's buttons: 16 x 15 pictures cut from bitmap 133 in button order
// (separators take no picture), each with its command's help text as tool tip. Buttons whose command
// has a check mark in the menus are check tools. Calls Realize().
void CreateMainToolBar(wxToolBar& toolBar);
