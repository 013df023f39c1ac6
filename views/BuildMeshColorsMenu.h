#pragma once

#include <string>
#include <vector>

class wxMenu;

// The colour sets of a mesh as the menu shows them: their names in order and the index of the current one.
struct CMeshColorSetList
{
    std::vector<std::string> names;
    int current = -1;
};

// Rebuilds the "&Mesh colors" entry of `menu`. The first call that finds the placeholder item (id 2149)
// remembers its text for the whole process; later calls find the entry by that text, ignoring case.
// With colour sets, the entry becomes a popup of one item per set (id 30000 + index, the current set
// checked); without (null), it goes back to the plain placeholder item. A menu without the entry is
// left as it is.
void BuildMeshColorsMenu(wxMenu& menu, const CMeshColorSetList* colorSets);
