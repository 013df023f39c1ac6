#pragma once

#include <string>

// Why the project tree and the panes cannot show name, as a clause that quotes it, with its tabs, line
// breaks and other control characters written out: "the name "a[tab]b" holds a tab, which the project
// tree and the panes cannot show". Empty when they can. Refused: a line break (the tree would show two
// lines), a tab or another control character (the panes show a mark or a gap for it), and a name that is
// empty or holds nothing but blanks (an invisible row in the tree). Checked wherever a name is given:
// rename and import.
std::string WhyNameCannotBeShown(const std::string& name);
