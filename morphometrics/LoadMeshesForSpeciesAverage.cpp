#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/LoadSpecimens.h"
#include "morphometrics/MultiMeshLoaders.h"
#include "morphometrics/RunAlignmentSteps.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"

#include "toolbox/OrientTriangles.h"
#include "toolbox/OrientationWords.h"

#include <string>

namespace
{

// Turns the closed parts of every specimen's surface to face outward, so that neither the points traced
// on it nor the inside of its distance field depend on which way its triangles face, and says which were
// turned. False, with the reason, when a specimen is open and faces both ways: its inside is not known.
bool OrientSpecimens(std::vector<CMeshBlend::CMeshData>& specimens, const ReportFunction& report)
{
    for (CMeshBlend::CMeshData& specimen : specimens)
    {
        const CTriangleOrientation o = OrientClosedParts(specimen.GetMesh());
        const std::string refusal = OrientationRefusal(o, specimen.GetName(), "average");
        if (!refusal.empty())
        {
            ReportMessage(report, refusal);
            return false;
        }
        const std::string note = OrientationNote(o, specimen.GetName(), "before averaging");
        if (!note.empty())
            ReportMessage(report, note);
    }
    return true;
}

} // namespace

bool LoadMeshesForSpeciesAverage(const CMeshBlend::CMeshList& list, const std::vector<float>& startWeights,
                                 const std::vector<float>& endWeights, int steps,
                                 const CProgressManager& progress, CMeshBlend::CBlobInterface& blob,
                                 bool slide, bool allowDuplicates, const CAlignmentOptions& options)
{
    std::vector<CMeshBlend::CMeshData> specimens;
    if (!LoadSpecimens(list, specimens, progress, true, options.report) ||
        !OrientSpecimens(specimens, options.report))
        return false;
    CLandmarkPointSets sets;
    if (!ComputeAtlasLandmarkPoints(specimens, sets, progress, false, nullptr, nullptr, slide, nullptr,
                                    allowDuplicates, options.report))
        return false;
    CAlignmentSteps input;
    input.specimens = &specimens;
    input.pointSets = &sets;
    input.startWeights = startWeights;
    input.endWeights = endWeights;
    input.steps = steps;
    input.sequenceBlob = &blob;
    input.slide = slide;
    return RunAlignmentSteps(input, progress, options);
}
