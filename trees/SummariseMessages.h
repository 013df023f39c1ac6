#pragma once

#include <string>
#include <vector>

// The messages a long run reported (loaders report per specimen, and again for every edge of a tree) as
// one text to show once: repeated messages appear once, and messages "<text>: <name>" that share their
// text become one line "<text>: <name 1>, <name 2>, ...". Lines keep the order of their first report and
// are separated by blank lines. "" for no messages.
std::string SummariseMessages(const std::vector<std::string>& messages);
