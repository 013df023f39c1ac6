/*
 * Loads specimens and their landmark point sets once and keeps them in the caller's own variables
 * for later calls. LoadCachedPointSets does the loading and treats a filled specimens vector as
 * the sign that sets is filled too; LoadLandmarkPointSets builds on it to hand out one specimen's
 * points.
 */
#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/LoadSpecimens.h"
#include "morphometrics/MultiMeshLoaders.h"
#include "morphometrics/SayOrientations.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"

bool LoadCachedPointSets(const CMeshBlend::CMeshList& list, const CProgressManager& progress,
                         bool allowDuplicates, std::vector<CMeshBlend::CMeshData>& specimens,
                         CLandmarkPointSets& sets, bool slide, const ReportFunction& report)
{
    // On a hit the list and the flags are not looked at: a caller that changes them must empty
    // specimens first to get a new load.
    if (!specimens.empty())
        return true;
    sets = CLandmarkPointSets();
    if (LoadSpecimens(list, specimens, progress, false, report) &&
        SayOrientations(specimens, "before aligning", "run the command", report) &&
        ComputeAtlasLandmarkPoints(specimens, sets, progress, false, nullptr, nullptr, slide, nullptr,
                                   allowDuplicates, report))
        return true;
    // Both are emptied together, so a half-done load is not taken for a filled cache by the next
    // call.
    specimens.clear();
    sets = CLandmarkPointSets();
    return false;
}

bool LoadLandmarkPointSets(const CMeshBlend::CMeshList& list, const CProgressManager& progress,
                           bool allowDuplicates, std::vector<CMeshBlend::CMeshData>& specimens,
                           CLandmarkPointSets& sets, bool slide, CSimplePointSet& points,
                           const CAlignmentOptions& options)
{
    if (!LoadCachedPointSets(list, progress, allowDuplicates, specimens, sets, slide, options.report))
        return false;
    points.Clear();
    if (sets.PointSets.size() < 2)
        return false;
    // The second specimen's points are copied out, hence the demand for two sets above.
    points = sets.PointSets[1].Points;
    return true;
}
