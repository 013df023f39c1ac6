/*
 * Keeps the records that pair this set's primitives (side a) with those of a partner model (side
 * b). Records are told apart by title keys made from the two model names, and m_active holds the
 * index of the one in use, or -1. SelectCorrespondence sets that index and creates a record when
 * needed; the pair queries and RestrictPairsToSelection then work on that record alone. The
 * removals by primitive index go through the whole list instead, because a cleared primitive must
 * lose its partner in all records.
 */
#include "landmarks/CLandmarkData.h"

#include "landmarks/FileTitleKey.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace
{
using CCorrespondence = COneWayCurveCorrespondence;

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Removes, from the end down, every pair i of a kind for which drop(i) holds.
template <typename Count, typename Drop, typename Remove>
void RemovePairsWhere(Count count, Drop drop, Remove remove)
{
    // Pairs above i have already been tested, so removing i does not disturb what is left to
    // visit. With pairs 0 to 3 and drop true for 1 and 2, pair 3 is kept, 2 goes, and 1 is still
    // found at index 1.
    for (int i = count() - 1; i >= 0; --i)
    {
        if (drop(i))
            remove(i);
    }
}

template <typename T> void InsertComplete(const std::vector<T>& list, std::set<int>& indices)
{
    // The result replaces whatever the caller's set held. The values are positions in list, so
    // incomplete entries leave gaps.
    indices.clear();
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].IsComplete())
            indices.insert(static_cast<int>(i));
    }
}
} // namespace

bool CLandmarkData::IsOwnCorrespondence(int i) const
{
    // A set read without its model's name cannot tell whose a record is: every record counts, as it did
    // before records were told apart by name A.
    const CCorrespondence* c = GetCorrespondence(i);
    return c != nullptr && (m_modelName.empty() || c->GetTitleKeyA() == m_modelKey);
}

int CLandmarkData::FindCorrespondence(const std::string& name) const
{
    return FindCorrespondenceByKey(FileTitleKey(name));
}

// Returns the first record whose side B has the key and whose side A is this model, or -1. Side A
// is not checked while the model name is empty.
int CLandmarkData::FindCorrespondenceByKey(const std::string& key) const
{
    for (std::size_t i = 0; i < m_correspondences.size(); ++i)
    {
        const CCorrespondence& c = m_correspondences[i];
        if (c.GetTitleKeyB() == key && (m_modelName.empty() || c.GetTitleKeyA() == m_modelKey))
            return static_cast<int>(i);
    }
    return -1;
}

// Makes the record for name the active one. If none exists, a non-empty name gets a new record,
// while an empty name leaves m_active at -1, meaning that no record is in use.
void CLandmarkData::SelectCorrespondence(const std::string& name)
{
    m_active = FindCorrespondence(name);
    if (m_active >= 0 || name.empty())
        return;
    CCorrespondence correspondence;
    correspondence.SetNameA(m_modelName);
    correspondence.SetNameB(name);
    if (m_modelKey == FileTitleKey(name))
    {
        // A set paired with itself: every complete primitive is its own partner.
        correspondence.SetInvalid(true);
        for (int i = 0; i < GetNumberOfSinglePoints(); ++i)
        {
            if (m_singlePoints[static_cast<std::size_t>(i)].IsComplete())
                correspondence.SetSinglePointPair(i, i);
        }
        for (int i = 0; i < GetNumberOfCurves(); ++i)
        {
            if (m_curves[static_cast<std::size_t>(i)].IsComplete())
                correspondence.SetCurvePair(i, i, false);
        }
        for (int i = 0; i < GetNumberOfPatches(); ++i)
        {
            if (m_patches[static_cast<std::size_t>(i)].IsComplete())
                correspondence.SetPatchPair(i, i, false, 0);
        }
    }
    // The record goes in first, so the count already includes it: with three records before, the
    // count becomes 4 and m_active 3.
    m_correspondences.push_back(correspondence);
    m_active = GetNumberOfCorrespondences() - 1;
}

// Keeps the first count records. A negative count, or one not below the present number, changes
// nothing. With five records and count 3, an active index of 4 becomes -1, while 2 still names the
// same record and stays.
void CLandmarkData::RemoveCorrespondencesFrom(int count)
{
    if (count < 0 || count >= GetNumberOfCorrespondences())
        return;
    m_correspondences.resize(static_cast<std::size_t>(count));
    if (m_active >= count)
        m_active = -1;
    m_modified = true;
}

int CLandmarkData::MergeDuplicateCorrespondences()
{
    // One pass over the records by the keys of their partner names (an atlas holds a record per specimen,
    // thousands in a big study): each later record naming the same pair merges into the first, in order.
    std::map<std::pair<std::string, std::string>, std::size_t> first;
    std::vector<CCorrespondence> kept;
    kept.reserve(m_correspondences.size());
    int active = m_active;
    for (std::size_t j = 0; j < m_correspondences.size(); ++j)
    {
        CCorrespondence& record = m_correspondences[j];
        // kept.size() is the slot the record will take if its key pair is new. If the pair is
        // already in the map, emplace changes nothing and found gives the slot of the earlier
        // record.
        const auto [found, added] = first.emplace(
            std::make_pair(FileTitleKey(record.GetNameA()), FileTitleKey(record.GetNameB())), kept.size());
        // The active index has to follow its record into kept. With records X, Y, X and index 2
        // active, the third merges into slot 0 and active becomes 0.
        if (m_active == static_cast<int>(j))
            active = static_cast<int>(found->second);
        if (added)
            kept.push_back(std::move(record));
        else
            kept[found->second].MergeFrom(record);
    }
    // Moving records out does not shrink m_correspondences, so its size is still the original
    // number. This must be worked out before kept is moved into it: five records with three kept
    // give 2.
    const int removed = static_cast<int>(m_correspondences.size() - kept.size());
    m_correspondences = std::move(kept);
    m_active = active;
    if (removed > 0)
        m_modified = true;
    // The nested set sets its own m_modified; this set's flag depends on its own removals alone,
    // although the returned number covers both.
    int nestedRemoved = 0;
    if (CLandmarkData* nested = m_atlas.GetAtlasData())
        nestedRemoved = nested->MergeDuplicateCorrespondences();
    return removed + nestedRemoved;
}

// Drops the pairs whose side a is the given primitive, in all records and not just the active one.
// Pairs of other primitives need no renumbering, because ClearSinglePoint empties the slot without
// taking it out of the list.
void CLandmarkData::RemoveSinglePointPairs(int index)
{
    if (index < 0)
        return;
    for (CCorrespondence& c : m_correspondences)
        RemovePairsWhere([&] { return c.GetNumberOfSinglePointPairs(); },
                         [&](int i) { return c.GetSinglePointPair(i).a == index; },
                         [&](int i) { c.RemoveSinglePointPair(i); });
}

void CLandmarkData::RemoveCurvePairs(int index)
{
    if (index < 0)
        return;
    for (CCorrespondence& c : m_correspondences)
        RemovePairsWhere([&] { return c.GetNumberOfCurvePairs(); },
                         [&](int i) { return c.GetCurvePair(i).a == index; },
                         [&](int i) { c.RemoveCurvePair(i); });
}

void CLandmarkData::RemovePatchPairs(int index)
{
    if (index < 0)
        return;
    for (CCorrespondence& c : m_correspondences)
        RemovePairsWhere([&] { return c.GetNumberOfPatchPairs(); },
                         [&](int i) { return c.GetPatchPair(i).a == index; },
                         [&](int i) { c.RemovePatchPair(i); });
}

void CLandmarkData::RemoveFlexiblePatchPairs(int index)
{
    if (index < 0)
        return;
    for (CCorrespondence& c : m_correspondences)
        RemovePairsWhere([&] { return c.GetNumberOfFlexiblePatchPairs(); },
                         [&](int i) { return c.GetFlexiblePatchPair(i).a == index; },
                         [&](int i) { c.RemoveFlexiblePatchPair(i); });
}

// Keeps the active record's pairs whose chosen side is listed in selection. An empty list
// therefore removes all pairs of that kind, while a null selection or no active record changes
// nothing. Flexible patch pairs are not filtered.
void CLandmarkData::RestrictPairsToSelection(const CPrimitiveSelection* selection, bool sideA)
{
    CCorrespondence* c = GetActiveCorrespondence();
    if (!selection || !c)
        return;
    auto side = [sideA](const CCorrespondence::CPairing& p) { return sideA ? p.a : p.b; };
    RemovePairsWhere([&] { return c->GetNumberOfSinglePointPairs(); },
                     [&](int i)
                     { return !Contains(selection->singlePoints, side(c->GetSinglePointPair(i))); },
                     [&](int i) { c->RemoveSinglePointPair(i); });
    RemovePairsWhere([&] { return c->GetNumberOfCurvePairs(); },
                     [&](int i) { return !Contains(selection->curves, side(c->GetCurvePair(i))); },
                     [&](int i) { c->RemoveCurvePair(i); });
    RemovePairsWhere([&] { return c->GetNumberOfPatchPairs(); },
                     [&](int i) { return !Contains(selection->patches, side(c->GetPatchPair(i))); },
                     [&](int i) { c->RemovePatchPair(i); });
}

void CLandmarkData::GetPairedPrimitives(CPrimitiveSelection* selection) const
{
    if (!selection)
        return;
    // Clearing comes before the check for a record, so with none active the caller gets an empty
    // selection instead of old contents.
    selection->Clear();
    const CCorrespondence* c = GetActiveCorrespondence();
    if (!c)
        return;
    selection->singlePoints.reserve(static_cast<std::size_t>(c->GetNumberOfSinglePointPairs()));
    for (int i = 0; i < c->GetNumberOfSinglePointPairs(); ++i)
        selection->singlePoints.push_back(c->GetSinglePointPair(i).a);
    selection->curves.reserve(static_cast<std::size_t>(c->GetNumberOfCurvePairs()));
    for (int i = 0; i < c->GetNumberOfCurvePairs(); ++i)
        selection->curves.push_back(c->GetCurvePair(i).a);
    selection->patches.reserve(static_cast<std::size_t>(c->GetNumberOfPatchPairs()));
    for (int i = 0; i < c->GetNumberOfPatchPairs(); ++i)
        selection->patches.push_back(c->GetPatchPair(i).a);
    selection->flexiblePatches.reserve(static_cast<std::size_t>(c->GetNumberOfFlexiblePatchPairs()));
    for (int i = 0; i < c->GetNumberOfFlexiblePatchPairs(); ++i)
        selection->flexiblePatches.push_back(c->GetFlexiblePatchPair(i).a);
}

// Takes the complete primitives of the four kinds and strikes out those paired in the active
// record. With complete points 0, 1 and 3 and a pair on 1, the result is 0 and 3. With no active
// record, all complete primitives are reported.
void CLandmarkData::GetUnpairedPrimitives(std::set<int>& singlePoints, std::set<int>& curves,
                                          std::set<int>& patches, std::set<int>& flexiblePatches) const
{
    InsertComplete(m_singlePoints, singlePoints);
    InsertComplete(m_curves, curves);
    InsertComplete(m_patches, patches);
    InsertComplete(m_flexiblePatches, flexiblePatches);
    CPrimitiveSelection paired;
    GetPairedPrimitives(&paired);
    for (int i : paired.singlePoints)
        singlePoints.erase(i);
    for (int i : paired.curves)
        curves.erase(i);
    for (int i : paired.patches)
        patches.erase(i);
    for (int i : paired.flexiblePatches)
        flexiblePatches.erase(i);
}

// Without an active record the caller's list is left untouched, not cleared, unlike in
// GetPairedPrimitives. The three list getters below follow the same rule.
void CLandmarkData::GetSinglePointPairs(std::vector<CCorrespondence::CPairing>& pairs) const
{
    const CCorrespondence* c = GetActiveCorrespondence();
    if (!c)
        return;
    pairs.clear();
    pairs.reserve(static_cast<std::size_t>(c->GetNumberOfSinglePointPairs()));
    for (int i = 0; i < c->GetNumberOfSinglePointPairs(); ++i)
        pairs.push_back(c->GetSinglePointPair(i));
}

void CLandmarkData::GetCurvePairList(std::vector<CCorrespondence::CCurvePairing>& pairs) const
{
    const CCorrespondence* c = GetActiveCorrespondence();
    if (!c)
        return;
    pairs.clear();
    pairs.reserve(static_cast<std::size_t>(c->GetNumberOfCurvePairs()));
    for (int i = 0; i < c->GetNumberOfCurvePairs(); ++i)
        pairs.push_back(c->GetCurvePair(i));
}

void CLandmarkData::GetPatchPairList(std::vector<CCorrespondence::CPatchPairing>& pairs) const
{
    const CCorrespondence* c = GetActiveCorrespondence();
    if (!c)
        return;
    pairs.clear();
    pairs.reserve(static_cast<std::size_t>(c->GetNumberOfPatchPairs()));
    for (int i = 0; i < c->GetNumberOfPatchPairs(); ++i)
        pairs.push_back(c->GetPatchPair(i));
}

void CLandmarkData::GetFlexiblePatchPairList(std::vector<CCorrespondence::CPairing>& pairs) const
{
    const CCorrespondence* c = GetActiveCorrespondence();
    if (!c)
        return;
    pairs.clear();
    pairs.reserve(static_cast<std::size_t>(c->GetNumberOfFlexiblePatchPairs()));
    for (int i = 0; i < c->GetNumberOfFlexiblePatchPairs(); ++i)
        pairs.push_back(c->GetFlexiblePatchPair(i));
}
