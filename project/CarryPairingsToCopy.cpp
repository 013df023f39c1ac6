#include "project/CarryPairingsToCopy.h"

#include "landmarks/CLandmarkData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include <memory>

namespace
{

// The set of item id as stored in the project.
bool ReadStored(CModelDatabase& database, int id, CLandmarkData& set)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    bool newer = false;
    if (!storage->ReadLandmarks(set, newer))
        return false;
    set.SetModelName(database.GetItem(id).GetName());
    return true;
}

// The set of item id as a view shows it (with its edits not yet stored), else as stored.
bool Read(CModelDatabase& database, int id, CLandmarkData& set, const HeldLandmarks& held)
{
    if (CLandmarkData* shown = held ? held(id) : nullptr)
    {
        set = *shown;
        set.SetModelName(database.GetItem(id).GetName());
        return true;
    }
    return ReadStored(database, id, set);
}

bool Write(CModelDatabase& database, int id, const CLandmarkData& set)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    return storage->WriteLandmarks(set);
}

bool SamePrimitives(const CLandmarkData& a, const CLandmarkData& b)
{
    return a.GetNumberOfSinglePoints() == b.GetNumberOfSinglePoints() &&
           a.GetNumberOfCurves() == b.GetNumberOfCurves() && a.GetNumberOfPatches() == b.GetNumberOfPatches() &&
           a.GetNumberOfFlexiblePatches() == b.GetNumberOfFlexiblePatches();
}

// Makes set's correspondence to other a copy of pairs, named from set's model name to other; the
// correspondence active before stays active.
void Take(CLandmarkData& set, const std::string& other, COneWayCurveCorrespondence pairs)
{
    const COneWayCurveCorrespondence* active = set.GetActiveCorrespondence();
    const std::string before = active != nullptr ? active->GetNameB() : "";
    set.SelectCorrespondence(other);
    pairs.SetNameA(set.GetModelName());
    pairs.SetNameB(other);
    pairs.SetModified(true);
    *set.GetActiveCorrespondence() = pairs;
    if (!before.empty())
        set.SelectCorrespondence(before);
}

} // namespace

bool CarryPairingsToCopy(CModelDatabase& database, int sourceId, int copyId, std::vector<std::string>& partners,
                         const HeldLandmarks& held)
{
    partners.clear();
    CLandmarkData source, copy;
    if (!Read(database, sourceId, source, held) || !Read(database, copyId, copy, held))
        return false;
    if (!SamePrimitives(source, copy))
        return true;
    for (int i = 0; i < source.GetNumberOfCorrespondences(); ++i)
    {
        const COneWayCurveCorrespondence own = *source.GetCorrespondence(i);
        const int partnerId = database.FindItem(own.GetNameB(), 0, false);
        if (!source.IsOwnCorrespondence(i) || !own.HasPairs() || partnerId == 0 || partnerId == sourceId ||
            partnerId == copyId)
            continue;
        // The stored record takes only the new correspondence: edits a view holds of the partner stay
        // the view's until its user stores or drops them, and its set takes the correspondence too.
        CLandmarkData partner;
        if (!ReadStored(database, partnerId, partner))
            return false;
        if (const int back = partner.FindCorrespondence(source.GetModelName()); back >= 0)
        {
            Take(partner, copy.GetModelName(), *partner.GetCorrespondence(back));
            if (!Write(database, partnerId, partner))
                return false;
        }
        if (CLandmarkData* shown = held ? held(partnerId) : nullptr)
            if (const int back = shown->FindCorrespondence(source.GetModelName()); back >= 0)
                Take(*shown, copy.GetModelName(), *shown->GetCorrespondence(back));
        Take(copy, partner.GetModelName(), own);
        partners.push_back(partner.GetModelName());
    }
    return partners.empty() || Write(database, copyId, copy);
}
