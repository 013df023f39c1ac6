#include "project/FindExportAtlases.h"

#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/RankCommonAtlases.h"
#include "landmarks/FileTitleKey.h"
#include "toolbox/EqualNoCase.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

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

// The names of specimens, each specimen once (by its file title, as SameFileTitle compares them).
class CNameList
{
public:
    // The list starts with ranked, as it is.
    explicit CNameList(std::vector<std::string> ranked) : names(std::move(ranked))
    {
        for (const std::string& name : names)
            m_keys.insert(FileTitleKey(name));
    }

    void Add(const std::string& name)
    {
        if (!name.empty() && m_keys.insert(FileTitleKey(name)).second)
            names.push_back(name);
    }

    std::vector<std::string> names;

private:
    std::unordered_set<std::string> m_keys;
};

// The project's items by name as CModelDatabase::FindItem finds them anywhere in the project (the first
// of the items whose name equals without regard to case), looked up in constant time.
class CItemsByName
{
public:
    explicit CItemsByName(const CModelDatabase& database)
    {
        for (const auto& item : database.GetItems())
            if (item)
                m_ids.emplace(ToLowerCase(item->GetName()), item->GetId());
    }

    // The id FindItem(name, 0, false) answers; 0 when no item has the name.
    int Find(const std::string& name) const
    {
        const auto found = m_ids.find(ToLowerCase(CModelDatabase::CDataItem::FitName(name)));
        return found == m_ids.end() ? 0 : found->second;
    }

private:
    std::unordered_map<std::string, int> m_ids;
};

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

// The specimens with their landmark data, indexed so that how many of them are paired with an item is
// found from the records that name it, not by testing every specimen.
class CSpecimens
{
public:
    // alone: a specimen selected alone, which counts as paired with every model a record of either side
    // names, also one that pairs nothing (see LinksAlone).
    CSpecimens(const std::vector<int>& ids, const std::vector<CIndexedSet>& sets, bool alone)
        : m_ids(ids), m_sets(sets), m_mark(ids.size(), 0), m_alone(alone)
    {
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            m_byId[ids[i]].push_back(i);
            m_byKey[sets[i].key].push_back(i);
            for (const auto& [partner, hasPairs] : sets[i].pairs)
                if (hasPairs || m_alone)
                    m_byPartner[partner].push_back(i);
        }
    }

    // Whether item id is one of the specimens.
    bool Holds(int id) const { return m_byId.count(id) != 0; }

    // The landmark data of specimen id; null when id is not a specimen.
    const CIndexedSet* Find(int id) const
    {
        const auto found = m_byId.find(id);
        return found == m_byId.end() ? nullptr : &m_sets[found->second.front()];
    }

    // How many of the specimens are the item id named name itself or are paired with it: their own
    // records pair with it, or its records (own: its landmark data when it is not among the specimens and
    // was read, else null) pair with them, also when it was renamed since the pairing (its record naming
    // the specimen whose other half the specimen holds, under the name the item had then).
    int CountPaired(int id, const std::string& name, const CIndexedSet* own)
    {
        if (const CIndexedSet* self = Find(id))
            own = self;
        ++m_stamp;
        int paired = 0;
        const auto mark = [&](const std::vector<std::size_t>* group, auto&& holds)
        {
            if (group != nullptr)
                for (const std::size_t i : *group)
                    if (m_mark[i] != m_stamp && holds(m_sets[i]))
                    {
                        m_mark[i] = m_stamp;
                        ++paired;
                    }
        };
        const auto always = [](const CIndexedSet&) { return true; };
        mark(Group(m_byId, id), always);
        mark(Group(m_byPartner, FileTitleKey(name)), always);
        if (own == nullptr)
            return paired;
        for (const auto& [partner, hasPairs] : own->pairs)
            if (hasPairs || m_alone)
                mark(Group(m_byKey, partner), always);
        for (int c = 0; c < own->set.GetNumberOfCorrespondences(); ++c)
        {
            const COneWayCurveCorrespondence* record = own->set.GetCorrespondence(c);
            if (record == nullptr || !record->HasPairs())
                continue;
            const std::string formerName = FileTitleKey(record->GetNameA());
            mark(Group(m_byKey, FileTitleKey(record->GetNameB())),
                 [&](const CIndexedSet& specimen) { return specimen.PairsWith(formerName); });
        }
        return paired;
    }

private:
    template <typename Key>
    static const std::vector<std::size_t>*
    Group(const std::unordered_map<Key, std::vector<std::size_t>>& index, const Key& key)
    {
        const auto found = index.find(key);
        return found == index.end() ? nullptr : &found->second;
    }

    const std::vector<int>& m_ids;
    const std::vector<CIndexedSet>& m_sets;
    std::unordered_map<int, std::vector<std::size_t>> m_byId;
    std::unordered_map<std::string, std::vector<std::size_t>> m_byKey, m_byPartner;
    std::vector<unsigned> m_mark;
    unsigned m_stamp = 0;
    bool m_alone = false;
};

// Whether a record that pairs nothing links the specimens with the model it names: only for a specimen
// selected alone whose own records pair it with no other model. Showing two scans side by side gives each
// a record of the other; where one of them has no landmarks yet (a scan imported without its landmark
// file), the pairing empties the other's record of it too, and those records are all that is left of the
// scan's link with its atlas. A specimen paired with other models keeps its pairings as the only links.
bool LinksAlone(const std::vector<CIndexedSet>& sets)
{
    if (sets.size() != 1)
        return false;
    return std::none_of(sets[0].pairs.begin(), sets[0].pairs.end(),
                        [&](const auto& partner) { return partner.second && partner.first != sets[0].key; });
}

// An atlas outside the selected specimens needs two of them (or the only one), so the specimens the
// selected atlas is paired with are not offered as atlases of the selection (leastPaired below).

// What decides between candidates paired with as many specimens: first how many of the specimens and of
// the project's other models were paired with it before any other model (the first pairing record of each
// specimen names its atlas; pairings among specimens, made when two were shown side by side, come later),
// then the models of the project paired with it (the project's atlas is paired with the most), then its
// landmark points (an atlas holds the landmarks the specimens are to get).
struct CRank
{
    int firstPaired = 0;
    int projectPaired = 0;
    int points = 0;
    bool operator>(const CRank& o) const
    {
        if (firstPaired != o.firstPaired)
            return firstPaired > o.firstPaired;
        return projectPaired != o.projectPaired ? projectPaired > o.projectPaired : points > o.points;
    }
};

// The key of the partner a set's first own record that holds pairs names; empty when it has none.
std::string FirstPartnerKey(const CIndexedSet& set)
{
    for (int c = 0; c < set.set.GetNumberOfCorrespondences(); ++c)
        if (set.set.IsOwnCorrespondence(c) && set.set.GetCorrespondence(c)->HasPairs())
            return FileTitleKey(set.set.GetCorrespondence(c)->GetNameB());
    return {};
}

// How many of the sets name each partner (by key) in their first own record that holds pairs.
std::unordered_map<std::string, int> CountFirstPartners(const std::vector<CIndexedSet>& sets)
{
    std::unordered_map<std::string, int> counts;
    for (const CIndexedSet& set : sets)
        if (std::string key = FirstPartnerKey(set); !key.empty())
            ++counts[key];
    return counts;
}

int FirstPaired(const std::unordered_map<std::string, int>& counts, const std::string& name)
{
    const auto found = counts.find(FileTitleKey(name));
    return found == counts.end() ? 0 : found->second;
}

// The search's phases, each a part of the progress bar: reading the specimens, ranking their pairings,
// counting the candidates' pairings, reading the rest of the project.
enum class Phase
{
    Read,
    Rank,
    Count,
    Scan,
    End
};
constexpr int kPhaseSteps = 1000;

// Reports step of total within phase; false when the user asked to stop.
bool Step(const CProgressManager& progress, Phase phase, std::size_t step, std::size_t total)
{
    const int within =
        static_cast<int>(kPhaseSteps * std::min(step, total) / std::max<std::size_t>(total, 1));
    return progress.SetProgress(static_cast<int>(phase) * kPhaseSteps + within,
                                static_cast<int>(Phase::End) * kPhaseSteps);
}

// The progress of one phase as a progress of its own, for the searches it calls.
class CPhaseProgress
{
public:
    CPhaseProgress(const CProgressManager& progress, Phase phase) : m_progress(progress), m_phase(phase)
    {
        m_own.SetProgressCallback(&CPhaseProgress::OnStep, this);
    }
    const CProgressManager& Get() const { return m_own; }

private:
    static bool OnStep(int step, int total, void* data)
    {
        auto* self = static_cast<CPhaseProgress*>(data);
        return Step(self->m_progress, self->m_phase, static_cast<std::size_t>(std::max(step, 0)),
                    static_cast<std::size_t>(std::max(total, 1)));
    }

    const CProgressManager& m_progress;
    Phase m_phase;
    CProgressManager m_own;
};

// The candidates found so far, by id and by the key of their names.
struct CCandidateIndex
{
    std::unordered_set<int> ids;
    std::unordered_map<std::string, std::vector<std::size_t>> byKey;

    void Add(const CExportAtlasCandidate& candidate, std::size_t index)
    {
        ids.insert(candidate.id);
        byKey[FileTitleKey(candidate.name)].push_back(index);
    }
};

// The project's other models and point sets: those paired with enough specimens become candidates (an
// atlas renamed since the pairing is found through its own records), and every candidate counts the
// models paired with it, the atlas of the project being paired with the most. False when stopped.
bool ScanProject(CModelDatabase& database, CSpecimens& specimens, std::size_t specimenCount,
                 const std::unordered_map<std::string, int>& firstPartners,
                 std::vector<CExportAtlasCandidate>& candidates, std::vector<CRank>& ranks,
                 const CProgressManager& progress)
{
    std::vector<int> others;
    for (const auto& item : database.GetItems())
        if (item && IsSpecimenType(item->GetType()) && !specimens.Holds(item->GetId()))
            others.push_back(item->GetId());
    CCandidateIndex index;
    for (std::size_t c = 0; c < candidates.size(); ++c)
        index.Add(candidates[c], c);
    const int leastPaired = std::min<int>(2, static_cast<int>(specimenCount));
    for (std::size_t k = 0; k < others.size(); ++k)
    {
        if (!Step(progress, Phase::Scan, k, others.size()))
            return false;
        const int id = others[k];
        CIndexedSet set;
        if (!ReadSet(database, id, set))
            continue;
        const std::string& name = set.set.GetModelName();
        if (index.ids.count(id) == 0)
        {
            const int paired = specimens.CountPaired(id, name, &set);
            if (paired >= leastPaired)
            {
                candidates.push_back({name, id, paired});
                index.Add(candidates.back(), candidates.size() - 1);
                ranks.push_back({FirstPaired(firstPartners, name), 0, set.set.GetNumberOfPoints()});
            }
        }
        for (const auto& [partner, hasPairs] : set.pairs)
            if (const auto named = index.byKey.find(partner); hasPairs && named != index.byKey.end())
                for (const std::size_t c : named->second)
                    if (candidates[c].id != id)
                        ++ranks[c].projectPaired;
        if (const auto first = index.byKey.find(FirstPartnerKey(set)); first != index.byKey.end())
            for (const std::size_t c : first->second)
                if (candidates[c].id != id)
                    ++ranks[c].firstPaired;
    }
    return true;
}

// The candidate to preselect (see FindExportAtlases).
int Preselect(const CSpecimens& specimens, int n, std::vector<CExportAtlasCandidate>& candidates,
              const std::vector<CRank>& ranks)
{
    const auto selected = [&](std::size_t c) { return specimens.Holds(candidates[c].id); };
    // A selected candidate counts itself among the specimens paired with it.
    const auto pairedOthers = [&](std::size_t c) { return candidates[c].paired - (selected(c) ? 1 : 0); };
    // A selected model paired with every other selected specimen is the atlas of the selection.
    const auto atlasOfSelection = [&](std::size_t c)
    { return n >= 2 && selected(c) && candidates[c].paired == n; };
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
    for (std::size_t c = 0; best >= 0 && c < candidates.size(); ++c)
        if (c != static_cast<std::size_t>(best) && !better(static_cast<std::size_t>(best), c))
            candidates[static_cast<std::size_t>(best)].tied = true;
    return best;
}

// The candidates among names: the specimens of the project they name that are selected or paired with
// enough of the selected specimens, with how many. False when stopped.
bool CountCandidates(const CModelDatabase& database, const std::vector<std::string>& names,
                     CSpecimens& specimens, std::size_t specimenCount,
                     std::vector<CExportAtlasCandidate>& candidates, const CProgressManager& progress)
{
    const CItemsByName items(database);
    std::unordered_set<int> taken;
    const int leastPaired = std::min<int>(2, static_cast<int>(specimenCount));
    for (std::size_t k = 0; k < names.size(); ++k)
    {
        if (k % 256 == 0 && !Step(progress, Phase::Count, k, names.size()))
            return false;
        const std::string& name = names[k];
        const int id = items.Find(name);
        if (id == 0 || !IsSpecimenType(database.GetItem(id).GetType()) || taken.count(id) != 0)
            continue;
        const int count = specimens.CountPaired(id, name, nullptr);
        if (count >= (specimens.Holds(id) ? 1 : leastPaired))
        {
            candidates.push_back({name, id, count});
            taken.insert(id);
        }
    }
    return true;
}

} // namespace

int FindExportAtlases(CModelDatabase& database, const std::vector<int>& specimens,
                      std::vector<CExportAtlasCandidate>& candidates, std::vector<int>& unreadable,
                      const CProgressManager& progress)
{
    candidates.clear();
    unreadable.clear();
    std::vector<CIndexedSet> sets(specimens.size());
    for (std::size_t i = 0; i < specimens.size(); ++i)
    {
        if (!Step(progress, Phase::Read, i, specimens.size()))
            return -1;
        if (!ReadSet(database, specimens[i], sets[i]))
            unreadable.push_back(specimens[i]);
    }
    if (specimens.empty())
        return -1;
    std::vector<const CLandmarkData*> pointers;
    for (const CIndexedSet& set : sets)
        pointers.push_back(&set.set);
    std::vector<std::string> ranked;
    if (!RankCommonAtlases(pointers, ranked, CPhaseProgress(progress, Phase::Rank).Get()))
        return -1;
    CNameList names(std::move(ranked));
    const bool alone = LinksAlone(sets);
    for (const CIndexedSet& set : sets)
        for (int c = 0; c < set.set.GetNumberOfCorrespondences(); ++c)
            if (set.set.IsOwnCorrespondence(c) && (alone || set.set.GetCorrespondence(c)->HasPairs()))
                names.Add(set.set.GetCorrespondence(c)->GetNameB());

    CSpecimens indexed(specimens, sets, alone);
    if (!CountCandidates(database, names.names, indexed, specimens.size(), candidates, progress))
    {
        candidates.clear();
        return -1;
    }
    const std::unordered_map<std::string, int> firstPartners = CountFirstPartners(sets);
    std::vector<CRank> ranks(candidates.size());
    for (std::size_t c = 0; c < candidates.size(); ++c)
    {
        ranks[c].firstPaired = FirstPaired(firstPartners, candidates[c].name);
        if (const CIndexedSet* self = indexed.Find(candidates[c].id))
            ranks[c].points = self->set.GetNumberOfPoints();
    }
    // The rest of the project is read only when no candidate alone is paired with every specimen. A
    // specimen selected alone is paired with itself only: the atlas whose own records pair it (the
    // specimen's hold none) is then found in the rest of the project.
    const auto most = std::max_element(candidates.begin(), candidates.end(),
                                       [](const auto& a, const auto& b) { return a.paired < b.paired; });
    const bool clear = most != candidates.end() && most->paired == static_cast<int>(specimens.size()) &&
                       (most->paired > 1 || !indexed.Holds(most->id)) &&
                       std::count_if(candidates.begin(), candidates.end(),
                                     [&](const auto& c) { return c.paired == most->paired; }) == 1;
    if (!clear &&
        !ScanProject(database, indexed, specimens.size(), firstPartners, candidates, ranks, progress))
    {
        candidates.clear();
        return -1;
    }
    Step(progress, Phase::End, 0, 1);
    return Preselect(indexed, static_cast<int>(specimens.size()), candidates, ranks);
}
