#pragma once

#include "morphometrics/CSpecimenPoints.h"
#include "morphometrics/ReportFunction.h"

#include <vector>

class CPrimitiveSelection;
class CProgressManager;
namespace CMeshBlend
{
class CMeshInterface;
class CMeshList;
} // namespace CMeshBlend

// The control points the user placed, for an export: the atlas's points used by a selected primitive (in
// point order), its dimension ends and base-plane corners; then for every other model the points its
// correspondence pairs with those atlas points, in pair order (single points, curve start/middle/end, patch
// grids oriented by the pair). Every row is named by the atlas point number followed by the atlas point's
// label: a base-plane corner's " FR", " FL", " BR", " BL", else the first selected primitive's using it
// (" s3", " c1", " p2", " f1"; none for a point only a dimension uses), so that rows of the same name
// belong together and a plug-in can name what the user placed by the labels the panes show; each atlas
// point is listed at most once per specimen. Meshes are not loaded.
// In/Out as ExtractAtlasLandmarkPoints (no progress reports, no override searches).
// Returns false, with messages reported, when landmark data cannot be read or a patch pairing stored by an
// earlier Correspondences dialog cannot be read either way round (ResolveOldPatchTurns).
bool ExtractLandmarkPoints(const CMeshBlend::CMeshInterface& atlas, const CMeshBlend::CMeshList& others,
                           const CPrimitiveSelection* selection, std::vector<CSpecimenPoints>& out,
                           const CProgressManager& progress, CMeshBlend::CMeshList* sources,
                           const ReportFunction& report);
