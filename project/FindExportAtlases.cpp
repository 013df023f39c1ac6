#include "project/FindExportAtlases.h"

#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/RankCommonAtlases.h"
#include "landmarks/FileTitleKey.h"
#include "landmarks/SameFileTitle.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace
{

// A landmark set with its own pairing records by the key of the partner they name: whether the first
// record naming each partner (the one a pairing selects) holds pairs.
struct CIndexedSet
{
    CLandmarkData set;
    std::string key;
    std::unordered_map<std::string, bool> pairs;

    void Index()
    {
        key = FileTitleKey(set.GetModelName());
        pairs.clear();
        for (int c = 0; c < set.GetNumberOfCorrespondences(); ++c)
            if (set.IsOwnCorrespondence(c))
                pairs.emplace(FileTitleKey(set.GetCorrespondence(c)->GetNameB()),
                              set.GetCorrespondence(c)->HasPairs());
    }

    // Whether the set holds a correspondence with the specimen of key that pairs primitives.
    bool PairsWith(const std::string& partner) const
    {
        const auto found = pairs.find(partner);
        return found != pairs.end() && found->second;
    }
};

// Whether other holds a pairing record naming specimen whose other half the specimen holds: the record's
// name A, other's name when the pairing was made, is found among the specimen's own pairing records. This
// holds for an item renamed since: its records keep the name the specimen's records know it by.
bool HoldsOtherHalf(const CIndexedSet& other, const CIndexedSet& specimen)
{
    for (int c = 0; c < other.set.GetNumberOfCorrespondences(); ++c)
    {
        const COneWayCurveCorrespondence* record = other.set.GetCorrespondence(c);
        if (record != nullptr && record->HasPairs() && FileTitleKey(record->GetNameB()) == specimen.key &&
            specimen.PairsWith(FileTitleKey(record->GetNameA())))
            return true;
    }
    return false;
}

void AddName(std::vector<std::string>& names, const std::string& name)
{
    if (name.empty())
        return;
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& n) { return SameFileTitle(n, name); }))
        names.push_back(name);
}

bool IsSpecimenType(int type)
{
    return type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints;
}

// The landmark data of item id, named after the item and indexed; false (set left empty) when it cannot
// be read.
bool ReadSet(CModelDatabase& database, int id, CIndexedSet& indexed)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    bool newerVersion = false;
    const bool read = storage->ReadLandmarks(indexed.set, newerVersion);
    if (!read)
        indexed.set = CLandmarkData();
    indexed.set.SetModelName(database.GetItem(id).GetName());
    indexed.Index();
    return read;
}

// How many of the specimens (sets, ids) are the item id named name itself or are paired with it; own is
// the item's landmark data when it is not among the specimens and was read, else null. The item's records
// count too, also when it was renamed since the pairing (HoldsOtherHalf).
int CountPaired(const std::vector<int>& specimens, const std::vector<CIndexedSet>& sets, int id,
                const std::string& name, const CIndexedSet* own)
{
    const auto self = std::find(specimens.begin(), specimens.end(), id);
    if (self != specimens.end())
        own = &sets[static_cast<std::size_t>(self - specimens.begin())];
    const std::string key = FileTitleKey(name);
    int paired = 0;
    for (std::size_t i = 0; i < specimens.size(); ++i)
        if (specimens[i] == id || sets[i].PairsWith(key) ||
            (own != nullptr && (own->PairsWith(sets[i].key) || HoldsOtherHalf(*own, sets[i]))))
            ++paired;
    return paired;
}

// An atlas is paired with the selected specimens: one outside them needs two of them (or the only one),
// so the specimens the selected atlas is paired with are not offered as atlases of the selection.
int LeastPairedOutside(const std::vector<int>& specimens)
{
    return std::min<int>(2, static_cast<int>(specimens.size()));
}

// What decides between candidates paired with as many specimens: first the models of the project paired
// with it (the project's atlas is paired with the most), then its landmark points (an atlas holds the
// landmarks the specimens are to get).
struct CRank
{
    int projectPaired = 0;
    int points = 0;
    bool operator>(const CRank& o) const
    {
        return projectPaired != o.projectPaired ? projectPaired > o.projectPaired : points > o.points;
    }
};

// Reports step of total; false when the user asked to stop.
bool Step(const CProgressManager& progress, std::size_t step, std::size_t total)
{
    return progress.SetProgress(static_cast<int>(step), static_cast<int>(total));
}

// The project's other models and point sets: those paired with enough specimens become candidates (an
// atlas renamed since the pairing is found through its own records), and every candidate counts the
// models paired with it, the atlas of the project being paired with the most. False when stopped.
bool ScanProject(CModelDatabase& database, const std::vector<int>& specimens, const std::vector<CIndexedSet>& sets,
                 std::vector<CExportAtlasCandidate>& candidates, std::vector<CRank>& ranks,
                 const CProgressManager& progress, std::size_t total)
{
    std::vector<int> others;
    for (const auto& item : database.GetItems())
        if (item && IsSpecimenType(item->GetType()) &&
            std::find(specimens.begin(), specimens.end(), item->GetId()) == specimens.end())
            others.push_back(item->GetId());
    std::vector<std::string> candidateKeys;
    for (const CExportAtlasCandidate& candidate : candidates)
        candidateKeys.push_back(FileTitleKey(candidate.name));
    for (std::size_t k = 0; k < others.size(); ++k)
    {
        if (!Step(progress, std::min(total - 1, specimens.size() + k), total))
            return false;
        const int id = others[k];
        CIndexedSet set;
        if (!ReadSet(database, id, set))
            continue;
        const std::string& name = set.set.GetModelName();
        const bool known =
            std::any_of(candidates.begin(), candidates.end(), [&](const auto& c) { return c.id == id; });
        if (!known)
        {
            const int paired = CountPaired(specimens, sets, id, name, &set);
            if (paired >= LeastPairedOutside(specimens))
            {
                candidates.push_back({name, id, paired});
                candidateKeys.push_back(set.key);
                ranks.push_back({0, set.set.GetNumberOfPoints()});
            }
        }
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (candidates[c].id != id && set.PairsWith(candidateKeys[c]))
                ++ranks[c].projectPaired;
    }
    return true;
}

// The candidate to preselect (see FindExportAtlases).
int Preselect(const std::vector<int>& specimens, const std::vector<CExportAtlasCandidate>& candidates,
              const std::vector<CRank>& ranks)
{
    const int n = static_cast<int>(specimens.size());
    const auto selected = [&](std::size_t c)
    { return std::find(specimens.begin(), specimens.end(), candidates[c].id) != specimens.end(); };
    // A selected candidate counts itself among the specimens paired with it.
    const auto pairedOthers = [&](std::size_t c) { return candidates[c].paired - (selected(c) ? 1 : 0); };
    // A selected model paired with every other selected specimen is the atlas of the selection.
    const auto atlasOfSelection = [&](std::size_t c) { return n >= 2 && selected(c) && candidates[c].paired == n; };
    const auto better = [&](std::size_t c, std::size_t b)
    {
        if (candidates[c].paired != candidates[b].paired)
            return candidates[c].paired > candidates[b].paired;
        if (atlasOfSelection(c) != atlasOfSelection(b))
            return atlasOfSelection(c);
        if (pairedOthers(c) != pairedOthers(b))
            return pairedOthers(c) > pairedOthers(b);
        return ranks[c] > ranks[b];
    };
    int best = -1;
    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (best < 0 || better(c, static_cast<std::size_t>(best)))
            best = static_cast<int>(c);
    return best;
}

} // namespace

int FindExportAtlases(CModelDatabase& database, const std::vector<int>& specimens,
                      std::vector<CExportAtlasCandidate>& candidates, std::vector<int>& unreadable,
                      const CProgressManager& progress)
{
    candidates.clear();
    unreadable.clear();
    // Steps: each specimen read, then each other model of the project when it is read.
    const std::size_t total = std::max<std::size_t>(1, database.GetItems().size() + 1);
    std::vector<CIndexedSet> sets(specimens.size());
    for (std::size_t i = 0; i < specimens.size(); ++i)
    {
        if (!Step(progress, i, total))
            return -1;
        if (!ReadSet(database, specimens[i], sets[i]))
            unreadable.push_back(specimens[i]);
    }
    if (specimens.empty())
        return -1;
    std::vector<const CLandmarkData*> pointers;
    for (const CIndexedSet& set : sets)
        pointers.push_back(&set.set);
    std::vector<std::string> names;
    RankCommonAtlases(pointers, names);
    for (const CIndexedSet& set : sets)
        for (int c = 0; c < set.set.GetNumberOfCorrespondences(); ++c)
            if (set.set.IsOwnCorrespondence(c) && set.set.GetCorrespondence(c)->HasPairs())
                AddName(names, set.set.GetCorrespondence(c)->GetNameB());

    for (const std::string& name : names)
    {
        const int id = database.FindItem(name, 0, false);
        if (id == 0 || !IsSpecimenType(database.GetItem(id).GetType()) ||
            std::any_of(candidates.begin(), candidates.end(), [&](const auto& c) { return c.id == id; }))
            continue;
        const bool selected = std::find(specimens.begin(), specimens.end(), id) != specimens.end();
        const int count = CountPaired(specimens, sets, id, name, nullptr);
        if (count >= (selected ? 1 : LeastPairedOutside(specimens)))
            candidates.push_back({name, id, count});
    }
    std::vector<CRank> ranks(candidates.size());
    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (const auto self = std::find(specimens.begin(), specimens.end(), candidates[c].id); self != specimens.end())
            ranks[c].points = sets[static_cast<std::size_t>(self - specimens.begin())].set.GetNumberOfPoints();
    // The rest of the project is read only when no candidate alone is paired with every specimen.
    const auto most = std::max_element(candidates.begin(), candidates.end(),
                                       [](const auto& a, const auto& b) { return a.paired < b.paired; });
    const bool clear = most != candidates.end() && most->paired == static_cast<int>(specimens.size()) &&
                       std::count_if(candidates.begin(), candidates.end(),
                                     [&](const auto& c) { return c.paired == most->paired; }) == 1;
    if (!clear && !ScanProject(database, specimens, sets, candidates, ranks, progress, total))
    {
        candidates.clear();
        return -1;
    }
    Step(progress, total, total);
    return Preselect(specimens, candidates, ranks);
}
