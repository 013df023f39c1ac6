#pragma once

#include "morphometrics/CAlignmentOptions.h"

#include <vector>

class CLandmarkPointSets;
class CProgressManager;
class CSimplePointSet;
namespace CMeshBlend
{
class CBlobInterface;
class CMeshData;
class CMeshInterface;
class CMeshList;
} // namespace CMeshBlend

// The entry points of the alignment: each loads a list of specimen back ends (the first is the atlas,
// LoadSpecimens, which turns each surface to face outward), says which were turned (SayOrientations),
// computes their atlas point sets (ComputeAtlasLandmarkPoints) and does one job. A failed load, a specimen
// open and facing both ways, a failed computation, a failed step or a cancel ends the call with false;
// messages go to options.report.

// Builds a morph sequence of the list into blob with the step loop (RunAlignmentSteps): steps from the
// start weights to the end weights, one item per specimen; slide computes the use points and slides.
bool LoadMeshesForSpeciesAverage(const CMeshBlend::CMeshList& list, const std::vector<float>& startWeights,
                                 const std::vector<float>& endWeights, int steps,
                                 const CProgressManager& progress, CMeshBlend::CBlobInterface& blob,
                                 bool slide, bool allowDuplicates, const CAlignmentOptions& options);

// Warps extraSource's specimen onto the weighted average of the list at every step (at least 2) into
// blob, one item per step; step 0 also goes to firstNode and the last step to secondNode of nodeBlob.
bool LoadMeshesForWarping(const CMeshBlend::CMeshInterface* extraSource, const CMeshBlend::CMeshList& list,
                          const std::vector<float>& startWeights, const std::vector<float>& endWeights,
                          int steps, const CProgressManager& progress, CMeshBlend::CBlobInterface& blob,
                          CMeshBlend::CBlobInterface& nodeBlob, int firstNode, int secondNode,
                          bool allowDuplicates, const CAlignmentOptions& options);

// The second specimen's normalised landmark points. specimens and sets are the caller's cache: when
// specimens is empty the list is loaded and computed into them, otherwise nothing is loaded.
// Out: points - replaced by the Points of the record's second entry (false when there is none).
bool LoadLandmarkPointSets(const CMeshBlend::CMeshList& list, const CProgressManager& progress,
                           bool allowDuplicates, std::vector<CMeshBlend::CMeshData>& specimens,
                           CLandmarkPointSets& sets, bool slide, CSimplePointSet& points,
                           const CAlignmentOptions& options);

// The averaged configuration at both ends of a tree edge: with the cache as LoadLandmarkPointSets, the
// record is aligned in place (AlignToWeightedAverage) onto the start weights and then the end weights,
// and blob (recreated with steps x 1, steps >= 2) receives at steps 0 and steps - 1 the weighted average
// mesh (weight 1) and an information record of the averaged landmarks, weighted centroid and scale and
// the integers 0, 1, 2, 3. A failed alignment is reported ("GPA didn't work") and the step is still written
// from the record as it was; with specimens of different vertex counts the averaged mesh keeps the
// vertices it had (the first specimen's, or step 0's). Unequal landmark point counts store no step and
// answer false; the blob is closed in every case.
bool LoadMeshesForTreeAlignment(const CMeshBlend::CMeshList& list, const std::vector<float>& startWeights,
                                const std::vector<float>& endWeights, int steps,
                                const CProgressManager& progress, CMeshBlend::CBlobInterface& blob,
                                bool allowDuplicates, std::vector<CMeshBlend::CMeshData>& specimens,
                                CLandmarkPointSets& sets, bool slide, const CAlignmentOptions& options);

// The loading and point computation of the two cache-based loaders: nothing when specimens is not empty,
// else LoadSpecimens (no progress) and ComputeAtlasLandmarkPoints into a fresh sets; on failure both are
// emptied again so that a later call retries. Returns false on failure.
bool LoadCachedPointSets(const CMeshBlend::CMeshList& list, const CProgressManager& progress,
                         bool allowDuplicates, std::vector<CMeshBlend::CMeshData>& specimens,
                         CLandmarkPointSets& sets, bool slide, const ReportFunction& report);
