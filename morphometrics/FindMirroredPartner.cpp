/*
 * Decides by measurement whether a specimen is a mirror image of those it is paired with.
 * FindMirroredPartner walks the specimen's stored correspondences and hands each usable partner to
 * MeasureAgainst, which extracts the landmark points of both and returns their mirror fit. The
 * fits are tallied as mirrored or not, and the first mirrored partner is returned only if the
 * mirrored ones outnumber the others.
 */
#include "morphometrics/FindMirroredPartner.h"

#include "morphometrics/ExtractAtlasLandmarkPoints.h"

#include "project/CMeshDatabase.h"
#include "project/CMeshList.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CProgressManager.h"

#include <memory>

namespace
{

constexpr int kMostPartners = 8; // partners measured: an atlas paired with thousands is decided by a few
constexpr int kLeastPairs = 4;   // rows a fit needs to tell a mirror image

bool IsSpecimen(const CModelDatabase& database, int id)
{
    const int type = database.GetItem(id).GetType();
    return type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints;
}

// The fit of model id onto partner, on the rows the export computes for both; a fit of no pairs when they
// cannot be computed.
CMirrorFit MeasureAgainst(CModelDatabase& database, int id, int partner)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> atlas(CMeshBlend::CMeshDatabase::Create(partner, &database));
    CMeshBlend::CMeshList others;
    others.Add(CMeshBlend::CMeshDatabase::Create(id, &database));
    std::vector<CSpecimenPoints> points;
    const ReportFunction silent = [](const std::string&) {};
    // The partner goes in as the atlas and the specimen as the only other mesh, so row 0 is read
    // as the partner and row 1 as the specimen; the size check guards points[1].
    if (!ExtractAtlasLandmarkPoints(*atlas, others, nullptr, nullptr, points, CProgressManager(), nullptr,
                                    false, silent) ||
        points.size() < 2)
        return {};
    return MeasureMirrorFit(points[1].Points, points[0].Points);
}

} // namespace

CMirroredPartner FindMirroredPartner(CModelDatabase& database, int id)
{
    CMirroredPartner found;
    if (id == 0 || !IsSpecimen(database, id))
        return found;
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    CLandmarkData landmarks;
    bool newer = false;
    if (!storage->ReadLandmarks(landmarks, newer))
        return found;
    landmarks.SetModelName(database.GetItem(id).GetName());
    int mirrors = 0, fits = 0;
    // Only measured partners use up the limit: one skipped by the filters or with too few fitted
    // pairs raises neither tally.
    for (int i = 0; i < landmarks.GetNumberOfCorrespondences() && mirrors + fits < kMostPartners; ++i)
    {
        const COneWayCurveCorrespondence& own = *landmarks.GetCorrespondence(i);
        const int partner = database.FindItem(own.GetNameB(), 0, false);
        if (!landmarks.IsOwnCorrespondence(i) || !own.HasPairs() || partner == 0 || partner == id ||
            !IsSpecimen(database, partner))
            continue;
        const CMirrorFit fit = MeasureAgainst(database, id, partner);
        if (fit.pairs < kLeastPairs)
            continue;
        if (!fit.IsMirrorImage())
            ++fits;
        else if (++mirrors == 1)
        {
            found.id = partner;
            found.name = database.GetItem(partner).GetName();
            found.fit = fit;
        }
    }
    // A tie finds nothing: 1 mirrored and 0 plain returns the partner, 1 and 1 returns an empty
    // result.
    return mirrors > fits ? found : CMirroredPartner();
}
