#pragma once

#include "morphometrics/ReportFunction.h"

#include "toolbox/CProgressManager.h"

#include <vector>

class CMeshSearch;
namespace CMeshBlend
{
class CMeshData;
class CMeshInterface;
class CMeshList;
} // namespace CMeshBlend

// Loads the specimens of a landmark export: the atlas, then every entry of others, each given a clone of
// its back end and its landmark data read (meshes are not loaded), with the landmark data's model name
// set to the specimen's name.
// In:  overrideSearches - null, or one search (or null) per entry of others, attached to that specimen.
// Out: specimens - replaced, the atlas first; sources (optional) - emptied, then a clone of every back end
//      in specimen order; repeats - the specimen indices >= 1 whose name has the atlas's file title.
// Returns false, with "Could not open landmark file for mesh: <name>" and the read-error text reported,
// when a specimen's landmark data cannot be read (also for an entry without a back end). progress hears
// how many were read; false stops the loading (false, nothing reported).
bool LoadExportSpecimens(const CMeshBlend::CMeshInterface& atlas, const CMeshBlend::CMeshList& others,
                         const std::vector<const CMeshSearch*>* overrideSearches,
                         std::vector<CMeshBlend::CMeshData>& specimens, CMeshBlend::CMeshList* sources,
                         std::vector<int>& repeats, const ReportFunction& report,
                         const CProgressManager& progress = CProgressManager());

// Removes the specimens listed in repeats (ascending) from both lists, the highest index first.
template <typename List> void RemoveRepeats(const std::vector<int>& repeats, List& list)
{
    for (auto it = repeats.rbegin(); it != repeats.rend(); ++it)
        if (*it < static_cast<int>(list.size()))
            list.erase(list.begin() + *it);
}
