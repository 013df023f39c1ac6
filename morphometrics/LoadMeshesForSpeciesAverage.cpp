#include "morphometrics/CheckSpecimenFits.h"
#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/LoadSpecimens.h"
#include "morphometrics/MultiMeshLoaders.h"
#include "morphometrics/RunAlignmentSteps.h"
#include "morphometrics/SayOrientations.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"

bool LoadMeshesForSpeciesAverage(const CMeshBlend::CMeshList& list, const std::vector<float>& startWeights,
                                 const std::vector<float>& endWeights, int steps,
                                 const CProgressManager& progress, CMeshBlend::CBlobInterface& blob,
                                 bool slide, bool allowDuplicates, const CAlignmentOptions& options)
{
    std::vector<CMeshBlend::CMeshData> specimens;
    if (!LoadSpecimens(list, specimens, progress, true, options.report) ||
        !RefuseUnknownInsides(specimens, "average", options.report))
        return false;
    CLandmarkPointSets sets;
    if (!ComputeAtlasLandmarkPoints(specimens, sets, progress, false, nullptr, nullptr, slide, nullptr,
                                    allowDuplicates, options.report))
        return false;
    // A mirror image is refused before anything is aligned, and its turn (a mirror's triangles face
    // inward) is then not said as if it were inside out.
    if (options.checkFits && !CheckMirrorImages(specimens, sets, "average", options.report))
        return false;
    CAlignmentSteps input;
    input.specimens = &specimens;
    input.pointSets = &sets;
    input.startWeights = startWeights;
    input.endWeights = endWeights;
    input.steps = steps;
    input.sequenceBlob = &blob;
    input.slide = slide;
    const bool aligned = RunAlignmentSteps(input, progress, options);
    // What was turned is said after the alignment's own words, and only of a run that goes on to average: a
    // refused run made nothing of the turned scans.
    if (aligned)
        SayTurns(specimens, "before averaging", options.report);
    return aligned;
}
