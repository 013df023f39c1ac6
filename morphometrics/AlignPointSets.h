#pragma once

#include "morphometrics/CAlignmentOptions.h"

#include <vector>

class CLandmarkPointSets;
class CMesh;
class CProgressManager;
class CSimplePointSet;
namespace CMeshBlend
{
class CMeshData;
}

// Brings several specimens into one common shape: generalized Procrustes analysis of their landmark
// points (rigid Horn fits towards the weighted average, the optimum), then a thin-plate spline from every
// specimen's aligned landmarks onto the optimum warps its vertices, which become the output meshes (the
// specimen's triangles and colours). With slide, three passes run and the semi-landmarks slide between
// them (SlideSemiLandmarks).
// In:  specimens - meshes (and, when sliding, search structures and use points) in the record's
//      normalised frame; weights - one per specimen (need not sum to 1); sets - their record of the atlas
//      point computation with MeshVertices, one entry per specimen; extra, extraSets - an optional further
//      specimen (both or neither) aligned and warped onto the optimum without entering it: the run then
//      gives one mesh, the extra's; step - names the sliding diagnostics.
//      progress - texts and steps; a false answer cancels (during the conversion the remaining meshes stay
//      empty and the run still succeeds).
// Out: meshes - replaced on success; reference - cleared, then the optimum on success.
// Returns false, meshes untouched and reference empty, when the inputs do not match (message), a rigid fit
// fails ("Horns setmapping failed: ..."), a spline fit fails, counts do not match the optimum, or the run
// is cancelled before the conversion. Messages go to options.report. Cost: O(landmarks^3) per spline fit,
// vertices x landmarks per warp.
// The Procrustes passes of a sliding alignment; the semi-landmarks slide between them.
inline constexpr int kSlidingPasses = 3;

bool AlignPointSets(const std::vector<CMeshBlend::CMeshData>& specimens, const std::vector<float>& weights,
                    const CLandmarkPointSets& sets, std::vector<CMesh>& meshes, CSimplePointSet& reference,
                    const CProgressManager& progress, const CMeshBlend::CMeshData* extra,
                    const CLandmarkPointSets* extraSets, bool slide, int step,
                    const CAlignmentOptions& options);
