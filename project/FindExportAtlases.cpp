#include "project/FindExportAtlases.h"

#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CheckCommonAtlas.h"
#include "landmarks/SameFileTitle.h"

#include <algorithm>
#include <memory>

namespace
{

// Whether set holds a correspondence with name that pairs primitives.
bool PairsWith(const CLandmarkData& set, const std::string& name)
{
    const COneWayCurveCorrespondence* c = set.GetCorrespondence(set.FindCorrespondence(name));
    return c && c->HasPairs();
}

void AddName(std::vector<std::string>& names, const std::string& name)
{
    if (name.empty())
        return;
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& n) { return SameFileTitle(n, name); }))
        names.push_back(name);
}

} // namespace

int FindExportAtlases(CModelDatabase& database, const std::vector<int>& specimens,
                      std::vector<CExportAtlasCandidate>& candidates, std::vector<int>& unreadable)
{
    candidates.clear();
    unreadable.clear();
    std::vector<CLandmarkData> sets(specimens.size());
    for (std::size_t i = 0; i < specimens.size(); ++i)
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
            CMeshBlend::CMeshDatabase::Create(specimens[i], &database));
        bool newerVersion = false;
        if (!storage->ReadLandmarks(sets[i], newerVersion))
        {
            unreadable.push_back(specimens[i]);
            sets[i] = CLandmarkData();
        }
        sets[i].SetModelName(database.GetItem(specimens[i]).GetName());
    }
    if (specimens.empty())
        return -1;
    // Pairing changes the sets: CheckCommonAtlas works on copies, the counts below on the stored pairs.
    std::vector<CLandmarkData> paired = sets;
    std::vector<CLandmarkData*> pointers;
    for (CLandmarkData& set : paired)
        pointers.push_back(&set);
    std::vector<std::string> reported;
    CheckCommonAtlas(pointers, reported);
    std::vector<std::string> names;
    for (const std::string& name : reported)
        AddName(names, name);
    for (const CLandmarkData& set : sets)
        for (int c = 0; c < set.GetNumberOfCorrespondences(); ++c)
            if (set.IsOwnCorrespondence(c) && set.GetCorrespondence(c)->HasPairs())
                AddName(names, set.GetCorrespondence(c)->GetNameB());

    int best = -1;
    for (const std::string& name : names)
    {
        const int id = database.FindItem(name, 0, false);
        const int type = database.GetItem(id).GetType();
        if (id == 0 || (type != CModelDatabase::kTypeModel && type != CModelDatabase::kTypePoints) ||
            std::any_of(candidates.begin(), candidates.end(), [&](const auto& c) { return c.id == id; }))
            continue;
        CExportAtlasCandidate candidate{name, id, 0};
        for (std::size_t i = 0; i < specimens.size(); ++i)
        {
            const bool itself = specimens[i] == id;
            const auto own = std::find(specimens.begin(), specimens.end(), id);
            const bool backwards =
                own != specimens.end() &&
                PairsWith(sets[static_cast<std::size_t>(own - specimens.begin())], sets[i].GetModelName());
            if (itself || backwards || PairsWith(sets[i], name))
                ++candidate.paired;
        }
        if (candidate.paired == 0)
            continue;
        if (best < 0 || candidate.paired > candidates[static_cast<std::size_t>(best)].paired)
            best = static_cast<int>(candidates.size());
        candidates.push_back(candidate);
    }
    return best;
}
