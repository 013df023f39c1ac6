/*
 * Builds the callback through which an export gets its points. Each run fills a local list by one
 * of two extraction routes, then copies points, names and normals into the export's own point
 * sets.
 */
#include "morphometrics/ExportPointExtraction.h"

#include "morphometrics/ExtractAtlasLandmarkPoints.h"
#include "morphometrics/ExtractLandmarkPoints.h"

CExportParameters::PointExtraction MakeExportPointExtraction(const CPrimitiveSelection* selection,
                                                             bool allowDuplicates,
                                                             const CProgressManager& progress,
                                                             bool ownLandmarks, const ReportFunction& report)
{
    // report is copied into the closure, so it may outlive this call; progress is held by
    // reference.
    return [=, &progress](const CMeshBlend::CMeshInterface& atlas, const CMeshBlend::CMeshList& items,
                          std::vector<CNamedPointSet>& points, CMeshBlend::CMeshList& kept)
    {
        std::vector<CSpecimenPoints> extracted;
        kept.Clear();
        // allowDuplicates takes effect in the atlas route alone.
        const bool ok =
            ownLandmarks ? ExtractLandmarkPoints(atlas, items, selection, extracted, progress, &kept, report)
                         : ExtractAtlasLandmarkPoints(atlas, items, nullptr, selection, extracted, progress,
                                                      &kept, allowDuplicates, report);
        if (!ok)
            return false;
        // Reached on success alone: after a failure points is as before, though kept was already
        // cleared.
        points.resize(extracted.size());
        for (std::size_t k = 0; k < extracted.size(); ++k)
        {
            points[k].points = extracted[k].Points;
            points[k].names = extracted[k].Names;
            points[k].normals = extracted[k].Normals;
        }
        return true;
    };
}
