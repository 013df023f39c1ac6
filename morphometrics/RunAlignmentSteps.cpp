/*
 * Runs the steps of a morph sequence on a chain of worker threads, while the calling thread
 * prepares requests, reports progress and decides whether to go on. Each step gets its own
 * request, but the semaphore and the two atomic flags are shared with the workers. These live on
 * the stack of RunAlignmentSteps, so the last worker has to be joined before it returns.
 */
#include "morphometrics/RunAlignmentSteps.h"

#include "morphometrics/AlignmentWorkerThread.h"
#include "morphometrics/CAlignmentWorkerRequest.h"

#include "project/CBlobInterface.h"
#include "project/CMeshData.h"

#include "toolbox/CProgressManager.h"

#include <cmath>
#include <cstdio>
#include <thread>

// Indexes end by the size of start, so end must be at least as long. With 5 steps, step 1 has t =
// 0.25 and mixes three quarters of start with one quarter of end.
std::vector<float> InterpolateStepWeights(const std::vector<float>& start, const std::vector<float>& end,
                                          int i, int steps)
{
    const float t = steps > 1 ? static_cast<float>(i) / static_cast<float>(steps - 1) : 0.5f;
    std::vector<float> weights(start.size());
    float sum = 0;
    for (std::size_t k = 0; k < weights.size(); ++k)
    {
        weights[k] = (1 - t) * start[k] + t * end[k];
        sum += weights[k];
    }
    // False for a zero, infinite or NaN sum, in which case the weights stay undivided.
    if (std::fabs(sum) / 1e7f < std::fabs(sum))
        for (float& w : weights)
            w /= sum;
    return weights;
}

namespace
{

bool ReportStep(const CAlignmentSteps& input, const CProgressManager& progress, int i)
{
    char text[64];
    std::snprintf(text, sizeof text, input.extra ? "Warping iteration %d of %d" : "Iteration %d of %d", i + 1,
                  input.steps);
    return progress.SetText(text) && progress.SetProgress(i + 1, input.steps);
}

bool IsValid(const CAlignmentSteps& input, const ReportFunction& report)
{
    const std::size_t n = input.specimens ? input.specimens->size() : 0;
    // Warping needs two steps, since the first and the last go to separate nodes, and extra and
    // extraSets must be given together or not at all.
    const bool ok = input.pointSets && input.sequenceBlob && n > 0 && input.startWeights.size() == n &&
                    input.endWeights.size() == n && input.steps >= (input.extra ? 2 : 1) &&
                    (input.extra == nullptr) == (input.extraSets == nullptr);
    if (!ok)
        ReportMessage(report, "The morph sequence cannot be computed: its specimens, weights or steps do not "
                              "match.");
    return ok;
}

} // namespace

bool RunAlignmentSteps(const CAlignmentSteps& input, const CProgressManager& progress,
                       const CAlignmentOptions& options)
{
    if (!IsValid(input, options.report))
        return false;
    const int items = input.extra ? 1 : static_cast<int>(input.specimens->size());
    CMeshBlend::CBlobInterface::MissingList missing;
    if (!input.sequenceBlob->Create(input.steps, items, missing, true))
    {
        ReportMessage(options.report, "Could not create the morph sequence.");
        return false;
    }
    // Starts at 1 so that the first step passes acquire at once; a later step waits until the
    // permit comes back.
    std::binary_semaphore lock(1);
    std::atomic<bool> cancelled = false;
    std::atomic<bool> failed = false;
    std::thread worker;
    bool going = progress.SetText("This is the slow part...");
    for (int i = 0; going && i < input.steps; ++i)
    {
        auto request = std::make_unique<CAlignmentWorkerRequest>();
        request->pointSets = input.pointSets;
        request->specimens = input.specimens;
        request->extra = input.extra;
        request->extraSets = input.extraSets;
        request->sequenceBlob = input.sequenceBlob;
        request->nodeBlob = input.nodeBlob;
        request->firstNode = input.firstNode;
        request->secondNode = input.secondNode;
        request->slide = input.extra ? false : input.slide;
        request->step = i;
        request->stepCount = input.steps;
        request->weights = InterpolateStepWeights(input.startWeights, input.endWeights, i, input.steps);
        request->options = options;
        request->progress = &progress;
        request->lock = &lock;
        request->cancelled = &cancelled;
        request->failed = &failed;
        // Wait for the previous step's worker before reporting this one, so that a cancel here keeps it.
        lock.acquire();
        // Assigning to a thread that is still joinable would terminate the program. After the join
        // the flags also hold the previous step's final verdict.
        if (worker.joinable())
            worker.join();
        going = !cancelled && !failed && ReportStep(input, progress, i);
        if (!going)
        {
            lock.release();
            break;
        }
        worker = std::thread(AlignmentWorkerThread, std::move(request));
    }
    if (worker.joinable())
        worker.join();
    // A false answer from the progress manager in this loop sets no flag itself, so it is folded
    // in here to make the call return false.
    cancelled = cancelled || !going;
    // Closed only after the join, since a running worker still holds a pointer to the blob.
    input.sequenceBlob->Close();
    if (cancelled || failed)
        return false;
    progress.SetProgress(input.steps, input.steps);
    return true;
}
