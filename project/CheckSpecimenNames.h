#pragma once

#include <string>
#include <vector>

class CSpecimenSet;

// Checks the names a point-set file gives, before anything of it is stored: each specimen's name must be
// one the project can store (WhyNameCannotBeStored: never cut, never merged with another by a cut). The
// title, free text of a comment line (R writes long ones), is cut at a character boundary to the name
// field when longer, and the cut is noted; a title the tree cannot show is refused.
// In:  file - the file's name as the user knows it, for the message.
// Out: set - its title cut; notes - one sentence when the title was cut.
// Returns the refusal, naming the file, the specimen's row and the reason; empty when the set can be stored.
std::string CheckSpecimenNames(CSpecimenSet& set, const std::string& file, std::vector<std::string>& notes);
