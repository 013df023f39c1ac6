#pragma once

#include "morphometrics/CSpecimenPoints.h"
#include "morphometrics/ReportFunction.h"

#include <vector>

class CMeshSearch;
class CPrimitiveSelection;
class CProgressManager;
namespace CMeshBlend
{
class CMeshInterface;
class CMeshList;
} // namespace CMeshBlend

// The corresponding landmark points of the atlas and the selected models for an export: the rows of the
// atlas point computation in points-only mode (single points, curve and patch samples; the same rows in
// the same order for every specimen). Each mesh is loaded, sampled and released in turn.
// In:  atlas - its back end (the caller keeps it); others - the selected models' back ends (cloned here);
//      overrideSearches - null, or one search (or null) per model of others; selection - null for all
//      atlas primitives.
// Out: out - one entry per specimen, the atlas first; sources (optional) - a clone of each specimen's back
//      end, entry k belonging to entry k of out. A model with the atlas's file title is dropped from both.
// Returns false, with messages reported, when landmark data cannot be read, the atlas point computation
// fails or is cancelled, or fewer than two specimens result; out and sources are then undefined.
bool ExtractAtlasLandmarkPoints(const CMeshBlend::CMeshInterface& atlas, const CMeshBlend::CMeshList& others,
                                const std::vector<const CMeshSearch*>* overrideSearches,
                                const CPrimitiveSelection* selection, std::vector<CSpecimenPoints>& out,
                                const CProgressManager& progress, CMeshBlend::CMeshList* sources,
                                bool allowDuplicates, const ReportFunction& report);
