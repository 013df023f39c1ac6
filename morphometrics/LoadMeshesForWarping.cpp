/*
 * Prepares a warp of one extra specimen along with a list of specimens and hands it all to
 * RunAlignmentSteps. The extra one is loaded first, then the list; orientations are reported once
 * all are loaded, and the landmark points of both are computed in one call, into separate sets.
 * The steps go to blob, while nodeBlob and the two node numbers are passed through untouched.
 */
#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/LoadSpecimens.h"
#include "morphometrics/MultiMeshLoaders.h"
#include "morphometrics/RunAlignmentSteps.h"
#include "morphometrics/SayOrientations.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"

#include "toolbox/CProgressManager.h"

bool LoadMeshesForWarping(const CMeshBlend::CMeshInterface* extraSource, const CMeshBlend::CMeshList& list,
                          const std::vector<float>& startWeights, const std::vector<float>& endWeights,
                          int steps, const CProgressManager& progress, CMeshBlend::CBlobInterface& blob,
                          CMeshBlend::CBlobInterface& nodeBlob, int firstNode, int secondNode,
                          bool allowDuplicates, const CAlignmentOptions& options)
{
    CMeshBlend::CMeshData extra;
    const std::string text = "Loading " + (extraSource ? extraSource->GetName() : std::string()) + " ...";
    if (!progress.SetText(text.c_str()))
        return false;
    // The result is only kept here and tested after the list has loaded, so that messages about
    // the list appear even when the extra specimen failed.
    const bool extraLoaded = LoadSpecimen(extraSource, extra, options.report);
    std::vector<CMeshBlend::CMeshData> specimens;
    if (!LoadSpecimens(list, specimens, progress, true, options.report) || !extraLoaded ||
        !SayOrientation(extra, "before warping", "run the command", options.report) ||
        !SayOrientations(specimens, "before warping", "run the command", options.report))
        return false;
    CLandmarkPointSets sets;
    CLandmarkPointSets extraSets;
    if (!ComputeAtlasLandmarkPoints(specimens, sets, progress, false, &extra, &extraSets, false, nullptr,
                                    allowDuplicates, options.report))
        return false;
    // input holds pointers to the local specimens and sets, so these must outlive the run; it
    // therefore ends within this function.
    CAlignmentSteps input;
    input.specimens = &specimens;
    input.pointSets = &sets;
    input.startWeights = startWeights;
    input.endWeights = endWeights;
    input.steps = steps;
    input.sequenceBlob = &blob;
    input.extra = &extra;
    input.extraSets = &extraSets;
    input.nodeBlob = &nodeBlob;
    input.firstNode = firstNode;
    input.secondNode = secondNode;
    return RunAlignmentSteps(input, progress, options);
}
