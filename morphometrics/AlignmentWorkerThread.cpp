/*
 * Runs one step of a morph sequence: RunStep aligns the specimens, checks their fit where the
 * options ask for it, and hands the result to WriteStep. The outcome travels back through the
 * shared atomic flags cancelled and failed, since the thread procedure returns nothing. The
 * polling callbacks get the request as their user data, so it must stay alive for the whole
 * alignment call. The request is destroyed before its semaphore is released, so whoever acquires
 * the semaphore finds the worker finished with it.
 */
#include "morphometrics/AlignmentWorkerThread.h"

#include "platform/WorkerFailure.h"

#include "morphometrics/AlignPointSets.h"
#include "morphometrics/CAlignmentWorkerRequest.h"
#include "morphometrics/CheckSpecimenFits.h"
#include "morphometrics/CLandmarkPointSets.h"

#include "project/CBlobInterface.h"
#include "project/CMeshData.h"

#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"

#include <array>
#include <string>

namespace
{

// The alignment's own progress stays off the screen; every report polls the loop's manager at the step's
// position instead, so that a cancel there ends the running alignment.
bool PollCancel(CAlignmentWorkerRequest& request)
{
    // The flag is read first, so once a cancel is recorded the manager is not asked again.
    if (request.cancelled->load())
        return false;
    // Steps count from 0 but progress from 1: step 0 of 10 reports (1, 10). Without a manager,
    // only the flag can end the step.
    if (request.progress && !request.progress->SetProgress(request.step + 1, request.stepCount))
    {
        request.cancelled->store(true);
        return false;
    }
    return true;
}

bool PollProgress(int, int, void* userData)
{
    return PollCancel(*static_cast<CAlignmentWorkerRequest*>(userData));
}

bool PollText(const char*, void* userData)
{
    return PollCancel(*static_cast<CAlignmentWorkerRequest*>(userData));
}

struct CStepFrame
{
    std::array<float, 3> centroid{0, 0, 0};
    float scale = 0;
    // Entries that InfoValues does not fill keep -1, the same value that marks a corner without a
    // row.
    std::array<int, 4> info{-1, -1, -1, -1};
};

CStepFrame ComputeStepFrame(const CAlignmentWorkerRequest& request)
{
    CStepFrame frame;
    const CLandmarkPointSets& sets = *request.pointSets;
    for (std::size_t k = 0; k < request.weights.size(); ++k)
    {
        const float w = request.weights[k];
        // Centroids and inverse scales exist only after normalisation, so either list may be
        // shorter than the weights; absent entries add nothing. Weights 0.25 and 0.75 with inverse
        // scales 2 and 4 give a scale of 0.5 + 3 = 3.5.
        if (k < sets.Centroids.size())
        {
            frame.centroid[0] += w * sets.Centroids[k].x;
            frame.centroid[1] += w * sets.Centroids[k].y;
            frame.centroid[2] += w * sets.Centroids[k].z;
        }
        if (k < sets.InverseScales.size())
            frame.scale += w * sets.InverseScales[k];
    }
    for (std::size_t i = 0; i < frame.info.size() && i < sets.InfoValues.size(); ++i)
        frame.info[i] = sets.InfoValues[i];
    return frame;
}

// Writes the step; false at the first write that fails.
bool WriteStep(const CAlignmentWorkerRequest& request, const CSimplePointSet& optimum)
{
    const CStepFrame frame = ComputeStepFrame(request);
    CMeshBlend::CBlobInterface& blob = *request.sequenceBlob;
    const bool extra = request.extra != nullptr;
    for (std::size_t k = 0; k < request.outputMeshes.size(); ++k)
    {
        // The weights belong to the specimens, not to a warped extra mesh, so they are not indexed
        // when there is one.
        const float weight = extra ? 1.0f : request.weights[k];
        if (!blob.WriteMesh(request.step, static_cast<int>(k), request.outputMeshes[k], weight))
            return false;
    }
    if (!blob.WriteInfo(request.step, optimum, frame.centroid, frame.scale, frame.info))
        return false;
    if (!extra || !request.nodeBlob || request.outputMeshes.empty())
        return true;
    auto writeNode = [&](int node)
    {
        return request.nodeBlob->WriteMesh(node, 0, request.outputMeshes[0], 1.0f) &&
               request.nodeBlob->WriteInfo(node, optimum, frame.centroid, frame.scale, frame.info);
    };
    // The two tests are independent: in a sequence of one step, step 0 is also the last and fills
    // both nodes.
    if (request.step == 0 && !writeNode(request.firstNode))
        return false;
    if (request.step == request.stepCount - 1 && !writeNode(request.secondNode))
        return false;
    return true;
}

void RunStep(CAlignmentWorkerRequest& request)
{
    CProgressManager poll;
    poll.SetProgressCallback(PollProgress, &request);
    poll.SetMessageCallback(PollText, &request);
    CSimplePointSet optimum;
    const bool aligned =
        AlignPointSets(*request.specimens, request.weights, *request.pointSets, request.outputMeshes, optimum,
                       poll, request.extra, request.extraSets, request.slide, request.step, request.options);
    // A cancel during the mesh conversion still answers true with meshes missing: never write that.
    if (request.cancelled->load())
        return;
    // Tested after the cancel flag, so an alignment that answers false because of a cancel is not
    // reported as a failure.
    if (!aligned)
    {
        ReportMessage(request.options.report,
                      "The alignment of step " + std::to_string(request.step + 1) + " failed.");
        request.failed->store(true);
        return;
    }
    if (request.options.checkFits && !request.extra &&
        !CheckSpecimenFits(*request.specimens, *request.pointSets, request.outputMeshes, "average",
                           request.options.threadCount, poll, request.options.report))
    {
        request.failed->store(true);
        return;
    }
    // The check gets the same polling manager, so a cancel may have come in since the first test.
    // This is the last look at the flag before writing starts.
    if (request.cancelled->load())
        return;
    if (!WriteStep(request, optimum))
    {
        ReportMessage(request.options.report,
                      "Could not write step " + std::to_string(request.step + 1) + " of the morph sequence.");
        request.failed->store(true);
    }
}

} // namespace

void AlignmentWorkerThread(std::unique_ptr<CAlignmentWorkerRequest> request)
{
    try
    {
        RunStep(*request);
    }
    catch (...)
    {
        // Building or delivering the message may itself throw. An exception that escaped here
        // would skip the release below and leave the loop waiting for the semaphore.
        try
        {
            ReportMessage(request->options.report,
                          "The alignment failed: " + Platform::DescribeException(std::current_exception()) +
                              ".");
        }
        catch (...)
        {
            Platform::ReportWorkerFailure("The alignment", std::current_exception());
        }
        request->failed->store(true);
    }
    // The pointer is copied out because reset destroys the request that holds it.
    std::binary_semaphore* lock = request->lock;
    request.reset();
    lock->release();
}
