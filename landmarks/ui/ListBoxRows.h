#pragma once

#include <set>
#include <string>
#include <vector>

class wxItemContainer;
class wxListBox;

// Puts rows into a list or choice control, replacing its items only when they differ (so an unchanged
// list keeps its scroll position and does not flicker).
void SetControlRows(wxItemContainer* control, const std::vector<std::string>& rows);
// Selects exactly the given rows of a list box (none for an empty set); sends no notification.
void SetListSelection(wxListBox* list, const std::set<int>& rows);
// The selected rows of a list box.
std::set<int> GetListSelection(const wxListBox* list);
