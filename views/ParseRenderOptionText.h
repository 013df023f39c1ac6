#pragma once

#include <string>
#include <vector>

// One value item of a rendering option's text.
struct CRenderOptionItem
{
    std::string label; // empty: the item gets no menu entry but still counts
    bool on = false;   // selected at first
    int value = 0;
};

// A rendering option's text taken apart.
struct CRenderOptionText
{
    std::string name; // the first line; empty: the option has no menu entry
    std::vector<CRenderOptionItem> items;
};

// Splits the text at "\n": the first line is the name, each further line m (1, 2, ...) one item. An item
// line is split at '|' into label, first and second field; when the second field is "on" or "off"
// (ignoring case) the two fields are swapped, and so they are when the second is empty and the first is
// neither "on" nor "off". The first field is then the state ("on", ignoring case, selects the item) and the
// second the value (its leading integer; m when it is empty).
CRenderOptionText ParseRenderOptionText(const std::string& text);
