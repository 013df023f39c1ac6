#pragma once

#include <string>
#include <vector>

// names as a sentence lists them: "A", "A and B", "A, B and C"; empty for none.
std::string ListedInWords(const std::vector<std::string>& names);
