#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The name that keeps an item apart from others of its name: "name (n)" with the smallest n from 2 that
// isUsable accepts, tried up to n = 2 + attempts. A long name gives way to the number, which must
// survive the cut to maxBytes (the name is cut at a UTF-8 character boundary, the suffix kept whole).
// In:  name; maxBytes - the longest name stored; attempts - a bound from the caller (the number of names
//      that could be in the way); isUsable - whether a candidate may be taken.
// Returns name itself when no candidate is usable.
std::string KeptApartName(const std::string& name, std::size_t maxBytes, std::size_t attempts,
                          const std::function<bool(const std::string&)>& isUsable);

// The name that KeptApartName may have kept apart: for "name (n)" with n from 2, name; else empty. (A long
// name cut for the number answers its cut form.)
std::string KeptApartBase(const std::string& name);
