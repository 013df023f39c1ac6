#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Names for a message, each in double quotes: "\"a\"", "\"a\" and \"b\"", "\"a\", \"b\" and \"c\"", and past
// maxNamed names the count of the others ("\"a\", \"b\", \"c\" and 2 more").
std::string ListNames(const std::vector<std::string>& names, std::size_t maxNamed);
