#pragma once

#include <string>
#include <vector>

// The question asked before project items are deleted, naming them: one item by its name, up to three
// by their names, more by their count and the first three names ("... and 9 more").
// In:  names - the items' names in display order (not empty); withContents - whether a group among them
//      takes the items in it along.
// Returns the question's text.
std::string DeleteItemsQuestion(const std::vector<std::string>& names, bool withContents);
