#pragma once

#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/ReportFunction.h"

#include <vector>

class CPrimitiveSelection;
class CProgressManager;
namespace CMeshBlend
{
class CMeshData;
}

// Computes the corresponding landmark points of several specimens matched to an atlas (meshes[0]): per
// specimen one row per single point ("S%03d" of the atlas index + 1), per curve sample ("C%03d-%03d") and
// per patch sample ("P%03d-%03d"), in the same order and with the same names on every specimen. Curves
// and patches are sampled on each mesh with the atlas's counts; samples on a landmark point that an
// earlier primitive already emits are left out unless allowDuplicates, and the atlas decides which.
// A primitive incomplete on one specimen still gives its rows there, flagged missing.
// In:  meshes - the atlas first, each with its landmark data read and its model name set; pairs are
//      activated and restricted in their landmark data. Meshes are loaded when needed (their outside
//      decided and said, SayOrientation), and released again in points-only mode: only for a specimen
//      that pairs curves or patches, whose samples lie on its surface; single points need none, so a
//      point set without a mesh takes part. Without pointsOnly
//      every mesh must be loaded already.
//      pointsOnly - true for the export: no search structures up front, no normalisation.
//      extra, extraSets - an optional further specimen (both or neither); its outputs go to entry 0 of
//      extraSets.
//      slide - also fill each specimen's use points and slide curves (CUsePointSets).
//      selection - null for all primitives, else only the listed atlas primitives take part.
// Out: sets - a fresh record: counts, PointSets (one per specimen of meshes), InfoValues (the atlas rows of
//      the four base-plane corners, -1 where none); without pointsOnly also the normalisation's members
//      (NormaliseLandmarkPointSets).
// Messages go to report: the correspondence report when no atlas primitive is paired with every
// specimen, "Error computing use points; ..." for a pair beyond the atlas's slots, "No landmarks were
// found for [name]. ..." per specimen without rows (the run goes on), failed mesh loads, turned meshes,
// meshes whose inside cannot be told (these fail), a patch pairing an earlier Correspondences dialog stored
// alike on both sides that cannot be read either way round (ResolveOldPatchTurns; fails) and the
// normalisation's.
// Returns false on those failures (not for a specimen without rows) and when a progress report answers
// false.
bool ComputeAtlasLandmarkPoints(std::vector<CMeshBlend::CMeshData>& meshes, CLandmarkPointSets& sets,
                                const CProgressManager& progress, bool pointsOnly,
                                CMeshBlend::CMeshData* extra, CLandmarkPointSets* extraSets, bool slide,
                                const CPrimitiveSelection* selection, bool allowDuplicates,
                                const ReportFunction& report);
