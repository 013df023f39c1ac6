#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/LoadSpecimens.h"
#include "morphometrics/MultiMeshLoaders.h"
#include "morphometrics/RunAlignmentSteps.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"

#include "toolbox/OrientTriangles.h"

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
        const std::string name = "\"" + specimen.GetName() + "\"";
        if (o.Undecided())
        {
            ReportMessage(report, "The scan " + name + " is open (" + std::to_string(o.rimEdges) +
                                      " edges on its rims) and its triangles face both ways (" +
                                      std::to_string(o.mixedAgainst) + " of its " + std::to_string(o.triangles) +
                                      " triangles face against their neighbours), so which side is its "
                                      "inside cannot be told. Turn its triangles to face one way, or close "
                                      "its holes, and average again.");
            return false;
        }
        if (o.turned == o.triangles && o.turned > 0)
            ReportMessage(report, "The scan " + name + " was turned before averaging: all " +
                                      std::to_string(o.triangles) +
                                      " of its triangles faced inward (it was inside out); they now face "
                                      "outward.");
        else if (o.turned > 0)
            ReportMessage(report, "The scan " + name + " was turned before averaging: " +
                                      std::to_string(o.turned) + " of its " + std::to_string(o.triangles) +
                                      " triangles faced inward; they now face outward like the rest.");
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
