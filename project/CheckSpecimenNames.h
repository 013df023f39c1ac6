#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CSpecimenSet;

// Fits the names of a point-set file's specimens, and its title, into the project's name field: a name
// longer than maxBytes is cut at a UTF-8 character boundary (CutUtf8).
// In:  maxBytes - the longest name the project stores.
// Out: set - names and title cut (unchanged on failure); notes - one sentence per name cut, for the user;
//      error - on failure, names the two specimens.
// Returns false when two specimens whose names differ (ignoring case) get the same name by the cut: they
// would be stored as one specimen.
bool FitSpecimenNames(CSpecimenSet& set, std::size_t maxBytes, std::vector<std::string>& notes,
                      std::string& error);
