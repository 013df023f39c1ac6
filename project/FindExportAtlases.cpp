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

// Whether other holds a pairing record naming specimen whose other half the specimen holds: the record's
// name A, other's name when the pairing was made, is found among the specimen's own pairing records. This
// holds for an item renamed since: its records keep the name the specimen's records know it by.
bool HoldsOtherHalf(const CLandmarkData& other, const CLandmarkData& specimen)
{
    for (int c = 0; c < other.GetNumberOfCorrespondences(); ++c)
    {
        const COneWayCurveCorrespondence* record = other.GetCorrespondence(c);
        if (record != nullptr && record->HasPairs() && SameFileTitle(record->GetNameB(), specimen.GetModelName()) &&
            PairsWith(specimen, record->GetNameA()))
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

// The landmark data of item id, named after the item; false (set left empty) when it cannot be read.
bool ReadSet(CModelDatabase& database, int id, CLandmarkData& set)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    bool newerVersion = false;
    const bool read = storage->ReadLandmarks(set, newerVersion);
    if (!read)
        set = CLandmarkData();
    set.SetModelName(database.GetItem(id).GetName());
    return read;
}

// How many of the specimens (sets, ids) are the item id named name itself or are paired with it; own is
// the item's landmark data when it is not among the specimens and was read, else null. The item's records
// count too, also when it was renamed since the pairing (HoldsOtherHalf).
int CountPaired(const std::vector<int>& specimens, const std::vector<CLandmarkData>& sets, int id,
                const std::string& name, const CLandmarkData* own)
{
    const auto self = std::find(specimens.begin(), specimens.end(), id);
    if (self != specimens.end())
        own = &sets[static_cast<std::size_t>(self - specimens.begin())];
    int paired = 0;
    for (std::size_t i = 0; i < specimens.size(); ++i)
        if (specimens[i] == id || PairsWith(sets[i], name) ||
            (own != nullptr && (PairsWith(*own, sets[i].GetModelName()) || HoldsOtherHalf(*own, sets[i]))))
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

// The project's other models and point sets: those paired with enough specimens become candidates (an
// atlas renamed since the pairing is found through its own records), and every candidate counts the
// models paired with it, the atlas of the project being paired with the most.
void ScanProject(CModelDatabase& database, const std::vector<int>& specimens, const std::vector<CLandmarkData>& sets,
                 std::vector<CExportAtlasCandidate>& candidates, std::vector<CRank>& ranks)
{
    std::vector<int> others;
    for (const auto& item : database.GetItems())
        if (item && IsSpecimenType(item->GetType()) &&
            std::find(specimens.begin(), specimens.end(), item->GetId()) == specimens.end())
            others.push_back(item->GetId());
    for (const int id : others)
    {
        CLandmarkData set;
        if (!ReadSet(database, id, set))
            continue;
        const std::string& name = set.GetModelName();
        const bool known =
            std::any_of(candidates.begin(), candidates.end(), [&](const auto& c) { return c.id == id; });
        if (!known)
        {
            const int paired = CountPaired(specimens, sets, id, name, &set);
            if (paired >= LeastPairedOutside(specimens))
            {
                candidates.push_back({name, id, paired});
                ranks.push_back({0, set.GetNumberOfPoints()});
            }
        }
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (candidates[c].id != id && PairsWith(set, candidates[c].name))
                ++ranks[c].projectPaired;
    }
}

} // namespace

int FindExportAtlases(CModelDatabase& database, const std::vector<int>& specimens,
                      std::vector<CExportAtlasCandidate>& candidates, std::vector<int>& unreadable)
{
    candidates.clear();
    unreadable.clear();
    std::vector<CLandmarkData> sets(specimens.size());
    for (std::size_t i = 0; i < specimens.size(); ++i)
        if (!ReadSet(database, specimens[i], sets[i]))
            unreadable.push_back(specimens[i]);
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
            ranks[c].points = sets[static_cast<std::size_t>(self - specimens.begin())].GetNumberOfPoints();
    // The rest of the project is read only when no candidate alone is paired with every specimen.
    const auto most = std::max_element(candidates.begin(), candidates.end(),
                                       [](const auto& a, const auto& b) { return a.paired < b.paired; });
    const bool clear = most != candidates.end() && most->paired == static_cast<int>(specimens.size()) &&
                       std::count_if(candidates.begin(), candidates.end(),
                                     [&](const auto& c) { return c.paired == most->paired; }) == 1;
    if (!clear)
        ScanProject(database, specimens, sets, candidates, ranks);
    // A selected candidate counts itself among the specimens paired with it: between equals, the one paired
    // with more specimens other than itself is the atlas (a specimen selected alone is not its own atlas).
    const auto pairedOthers = [&](std::size_t c)
    {
        const bool selected = std::find(specimens.begin(), specimens.end(), candidates[c].id) != specimens.end();
        return candidates[c].paired - (selected ? 1 : 0);
    };
    int best = -1;
    for (std::size_t c = 0; c < candidates.size(); ++c)
    {
        const auto b = static_cast<std::size_t>(best);
        if (best < 0 || candidates[c].paired > candidates[b].paired ||
            (candidates[c].paired == candidates[b].paired &&
             (pairedOthers(c) != pairedOthers(b) ? pairedOthers(c) > pairedOthers(b) : ranks[c] > ranks[b])))
            best = static_cast<int>(c);
    }
    return best;
}
