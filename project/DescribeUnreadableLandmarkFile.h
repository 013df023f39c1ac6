#pragma once

#include <string>

// The paragraph an import's note gives where the landmark file beside a mesh (".ply.corr") cannot be read:
// what is wrong with it (damaged, or written by a newer version), that it is stored with the model as it is,
// what the specimen lacks meanwhile (its landmarks and its pairings, everywhere they are used) and what to
// do.
// In:  file - the landmark file's name; specimen - the model's name; newer - written by a newer version.
std::string DescribeUnreadableLandmarkFile(const std::string& file, const std::string& specimen, bool newer);
