#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CSpecimenSet;

// The most specimens the message names; it counts the others.
constexpr std::size_t kMaxSpecimenLines = 20;

// The one message that tells the user what the import of a point-set file did not take as a reader might
// expect; empty when there is nothing to tell. It holds, in paragraphs: what the read left out
// (set.GetReadNotes()), the notes handed in (names cut), and the landmarks kept as written although they
// look like placeholders (FindSuspectLandmarks), at most kMaxSpecimenLines specimens by name.
// In:  fileName - the file's name as the user knows it; set - the specimens as imported.
std::string DescribePointSetImport(const std::string& fileName, const CSpecimenSet& set,
                                   const std::vector<std::string>& notes);

// The note of a file the import stored as a document, as it reads no specimens from it: "<fileName> was
// stored in the project as a document: ..." with the formats landmarks and meshes are read from.
std::string DescribeStoredAsDocument(const std::string& fileName);
