#pragma once

#include <memory>
#include <string>

class CModelDatabase;
namespace CMeshBlend
{
class CBlobInterface;
}

// Where the pre-computed morph of a specimen pair lives: with a project, the group named after the pair
// inside the top-level group "Morphing Data"; without one, a blob file of that name in the current folder.

// The project group that holds every pre-computed morph.
inline constexpr const char* kMorphingDataGroup = "Morphing Data";

// The pair's stored morph, opened for reading; null when the group or the pair's item is missing or the
// blob does not open.
// In: database - the project, or null for the file in the current folder; name - GetMorphBlobName's name.
std::unique_ptr<CMeshBlend::CBlobInterface> OpenMorphBlob(CModelDatabase* database, const std::string& name);

// The pair's blob for writing: the groups "Morphing Data" and name inside it are found or added. Null,
// with a sentence in error, when a group cannot be added.
std::unique_ptr<CMeshBlend::CBlobInterface> MakeMorphBlob(CModelDatabase* database, const std::string& name,
                                                          std::string& error);
