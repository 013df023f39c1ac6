#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

class CQuorlCommonView;

// One rendering option of a view: a named thing the view can draw (bounding box, axes, ...) that the user
// shows and hides, with value items toggled from the View menu.
struct CRenderOption
{
    // Draws the option; called with the view and the option's selected values.
    using DrawFunction = std::function<void(CQuorlCommonView& view, const std::set<int>& values)>;

    // First line the option's name (empty: no menu entry); each further line one value item,
    // "label|state|value" with state "on" or "off" and an integer value (see ParseRenderOptionText).
    std::string text;
    DrawFunction draw;
    bool useDisplayList = true; // drawn once into a display list and replayed
    int displayList = -1;       // -1 while none exists
    int baseId = -1;            // menu command id, -1 until the menu is built
    bool shown = true;
    bool listValid = false; // false when the display list must be rebuilt
    int passFlag = 0;       // drawn even while a drag starts (1) or not (0)
    std::set<int> selectedValues;
    std::vector<int> itemValues; // the value of each item in order, filled when the menu is first built
};
