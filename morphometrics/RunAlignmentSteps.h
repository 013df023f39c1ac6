#pragma once

#include "morphometrics/CAlignmentOptions.h"

#include <vector>

class CLandmarkPointSets;
class CProgressManager;
namespace CMeshBlend
{
class CBlobInterface;
class CMeshData;
} // namespace CMeshBlend

// What the step loop builds a morph sequence from. Everything is borrowed and must outlive the call.
struct CAlignmentSteps
{
    const std::vector<CMeshBlend::CMeshData>* specimens = nullptr;
    const CLandmarkPointSets* pointSets = nullptr;
    // One weight per specimen at the first and at the last step.
    std::vector<float> startWeights;
    std::vector<float> endWeights;
    int steps = 0;
    CMeshBlend::CBlobInterface* sequenceBlob = nullptr;
    bool slide = false;
    // Warping mode: the extra specimen warped onto each step's average, its point sets, and the node blob
    // whose firstNode receives step 0 and secondNode the last step.
    const CMeshBlend::CMeshData* extra = nullptr;
    const CLandmarkPointSets* extraSets = nullptr;
    CMeshBlend::CBlobInterface* nodeBlob = nullptr;
    int firstNode = 0;
    int secondNode = 0;
};

// The weights of step i of steps: (1 - t) * start + t * end with t = i / (steps - 1) (0.5 for a single
// step), divided by their sum unless that is zero.
std::vector<float> InterpolateStepWeights(const std::vector<float>& start, const std::vector<float>& end,
                                          int i, int steps);

// Builds a morph sequence: (re)creates the sequence blob with steps x items (the specimen count, 1 in
// warping mode), then for every step reports "Iteration %d of %d" ("Warping iteration %d of %d") and
// progress (i + 1, steps) and hands one AlignPointSets run to AlignmentWorkerThread on a thread of its
// own. A binary semaphore lets one worker run at a time: the next step is prepared while the previous one
// aligns. A false progress answer (also polled by the running worker) cancels: the running step is
// dropped, and the blob keeps the steps completed before. A failed step is reported and ends the loop.
// The blob is closed in every case; (steps, steps) is reported on success.
// Returns true when every step was written.
bool RunAlignmentSteps(const CAlignmentSteps& input, const CProgressManager& progress,
                       const CAlignmentOptions& options);
