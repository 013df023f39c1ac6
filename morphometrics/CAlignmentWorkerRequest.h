#pragma once

#include "morphometrics/CAlignmentOptions.h"

#include "toolbox/CMesh.h"

#include <atomic>
#include <semaphore>
#include <vector>

class CLandmarkPointSets;
class CProgressManager;
namespace CMeshBlend
{
class CBlobInterface;
class CMeshData;
} // namespace CMeshBlend

// One step of a morph sequence for AlignmentWorkerThread: what to align, where to write it and how to
// report back. Made by the step loop, owned by the worker. Pointers are borrowed from the loader, which
// outlives the worker.
struct CAlignmentWorkerRequest
{
    const CLandmarkPointSets* pointSets = nullptr;
    const std::vector<CMeshBlend::CMeshData>* specimens = nullptr;
    // The specimen warped onto each step's average (warping loader only) and its point sets.
    const CMeshBlend::CMeshData* extra = nullptr;
    const CLandmarkPointSets* extraSets = nullptr;
    CMeshBlend::CBlobInterface* sequenceBlob = nullptr;
    // With an extra specimen: the tree blob whose first node takes step 0 and second node the last step.
    CMeshBlend::CBlobInterface* nodeBlob = nullptr;
    int firstNode = 0;
    int secondNode = 0;
    bool slide = false;
    int step = 0;
    int stepCount = 0;
    std::vector<CMesh> outputMeshes;
    // One per specimen, the request's own copy.
    std::vector<float> weights;
    CAlignmentOptions options;
    // The loop's progress manager, polled (at the step's own position) so that a cancel reaches the
    // running alignment.
    const CProgressManager* progress = nullptr;
    // Taken by the loop before the worker starts, released by the worker when it ends.
    std::binary_semaphore* lock = nullptr;
    // Set by the worker when the step was cancelled, or failed (then also reported).
    std::atomic<bool>* cancelled = nullptr;
    std::atomic<bool>* failed = nullptr;
};
