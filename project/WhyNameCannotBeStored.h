#pragma once

#include <cstddef>
#include <string>

// Why a project cannot store name as an item's or the project's name, as a clause for the user; empty
// when it can. Refused: text that is not UTF-8 (quoted with replacement marks), a name longer than the
// kMaxNameBytes bytes of the project file's name field (quoted whole, with its length and the limit: a
// name is never cut), and what the project tree and the panes cannot show (WhyNameCannotBeShown). The
// one check of every name given from outside: rename, and the imports of files, labels and results.
std::string WhyNameCannotBeStored(const std::string& name);

// The longest name, in bytes of UTF-8, that a project file holds.
constexpr std::size_t kMaxNameBytes = 99;
