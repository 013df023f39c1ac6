/*
 * Runs an export's landmark extraction in three steps: load the specimens, compute corresponding
 * points for them together, then drop the repeated models. Points and back ends are pruned by the
 * same index list, which keeps the two lists parallel.
 */
#include "morphometrics/ExtractAtlasLandmarkPoints.h"

#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/LoadExportSpecimens.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"

bool ExtractAtlasLandmarkPoints(const CMeshBlend::CMeshInterface& atlas, const CMeshBlend::CMeshList& others,
                                const std::vector<const CMeshSearch*>* overrideSearches,
                                const CPrimitiveSelection* selection, std::vector<CSpecimenPoints>& out,
                                const CProgressManager& progress, CMeshBlend::CMeshList* sources,
                                bool allowDuplicates, const ReportFunction& report)
{
    out.clear();
    std::vector<CMeshBlend::CMeshData> specimens;
    std::vector<int> repeats;
    if (!LoadExportSpecimens(atlas, others, overrideSearches, specimens, sources, repeats, report, progress))
        return false;
    CLandmarkPointSets sets;
    if (!ComputeAtlasLandmarkPoints(specimens, sets, progress, true, nullptr, nullptr, false, selection,
                                    allowDuplicates, report))
        return false;
    if (sets.PointSets.size() < 2)
    {
        ReportMessage(report, "An error ocurred while extracting the landmark points [3].");
        return false;
    }
    out = std::move(sets.PointSets);
    RemoveRepeats(repeats, out);
    if (sources)
    {
        // Removes from the back so that the indices still to come stay valid: with repeats 1 and
        // 3, removing 1 first would move entry 3 to 2. This relies on repeats being in ascending
        // order.
        for (auto it = repeats.rbegin(); it != repeats.rend(); ++it)
            sources->Remove(*it);
    }
    return true;
}
