#include "landmarks/RankCommonAtlases.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/FileTitleKey.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace
{
using CCorrespondence = COneWayCurveCorrespondence;

// One set as the pairing sees it: its own records by the key of the partner they name.
struct CSetRecords
{
    const CLandmarkData* set = nullptr;
    std::string key;
    // The first own record naming each partner (the one a pairing selects), paired or not.
    std::unordered_map<std::string, const CCorrespondence*> first;
    // The own records that hold pairs, in the set's order, with their partners' keys.
    std::vector<std::pair<std::string, const CCorrespondence*>> paired;
};

CSetRecords Collect(const CLandmarkData& set)
{
    CSetRecords records;
    records.set = &set;
    records.key = FileTitleKey(set.GetModelName());
    for (int c = 0; c < set.GetNumberOfCorrespondences(); ++c)
    {
        if (!set.IsOwnCorrespondence(c))
            continue;
        const CCorrespondence* record = set.GetCorrespondence(c);
        std::string key = FileTitleKey(record->GetNameB());
        records.first.emplace(key, record);
        if (record->HasPairs())
            records.paired.emplace_back(std::move(key), record);
    }
    return records;
}

// The record of set naming key, or null.
const CCorrespondence* Find(const CSetRecords& set, const std::string& key)
{
    const auto found = set.first.find(key);
    return found == set.first.end() ? nullptr : found->second;
}

// Whether s (a -> x) and t (b -> x) pair a primitive of x of the same kind: composing them through x
// gives at least one pair.
bool Composes(const CCorrespondence& s, const CCorrespondence& t)
{
    int other = 0, turn = 0;
    bool flag = false;
    for (int i = 0; i < s.GetNumberOfSinglePointPairs(); ++i)
        if (t.FindA(s.GetSinglePointPair(i).b, other))
            return true;
    for (int i = 0; i < s.GetNumberOfCurvePairs(); ++i)
        if (t.FindCurveA(s.GetCurvePair(i).b, other, flag))
            return true;
    for (int i = 0; i < s.GetNumberOfPatchPairs(); ++i)
        if (t.FindPatchA(s.GetPatchPair(i).b, other, flag, turn))
            return true;
    return false;
}

// What pairing a (earlier) with b (later) reports, as CompleteCorrespondence does: both names when b's
// record of a holds pairs (the two reconcile), else the partner of a's first paired record through which
// a pair composes with b's record of that partner.
void ReportPair(const CSetRecords& a, const CSetRecords& b, std::map<std::string, int>& counts)
{
    if (const CCorrespondence* back = Find(b, a.key); back != nullptr && back->HasPairs())
    {
        ++counts[a.set->GetModelName()];
        ++counts[b.set->GetModelName()];
        return;
    }
    for (const auto& [key, s] : a.paired)
    {
        if (key == b.key)
            continue;
        const CCorrespondence* t = Find(b, key);
        if (t != nullptr && Composes(*s, *t))
        {
            ++counts[s->GetNameB()];
            return;
        }
    }
}
} // namespace

void RankCommonAtlases(const std::vector<const CLandmarkData*>& sets, std::vector<std::string>& names)
{
    std::vector<CSetRecords> records;
    for (const CLandmarkData* set : sets)
        if (set != nullptr)
            records.push_back(Collect(*set));
    const int n = static_cast<int>(records.size());
    std::map<std::string, int> counts;
    // The sets by their own key and by the partners their paired records name: only sets that meet in
    // one of these report anything when paired.
    std::unordered_map<std::string, std::vector<int>> byKey;
    std::unordered_map<std::string, std::vector<int>> byPartner;
    for (int i = 0; i < n; ++i)
    {
        byKey[records[static_cast<std::size_t>(i)].key].push_back(i);
        for (const auto& [key, record] : records[static_cast<std::size_t>(i)].paired)
            byPartner[key].push_back(i);
    }
    std::vector<int> seen(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i)
    {
        const CSetRecords& a = records[static_cast<std::size_t>(i)];
        // A set paired with itself, or with a later set of the same specimen, reports its own name.
        const std::vector<int>& same = byKey[a.key];
        counts[a.set->GetModelName()] +=
            1 + static_cast<int>(same.end() - std::upper_bound(same.begin(), same.end(), i));
        seen[static_cast<std::size_t>(i)] = i;
        for (const int j : same)
            seen[static_cast<std::size_t>(j)] = i;
        // The later sets this one meets: those its records name, those whose records name it, and those
        // whose records name a partner of its own.
        const auto visit = [&](const std::vector<int>& group)
        {
            for (const int j : group)
            {
                if (j <= i || seen[static_cast<std::size_t>(j)] == i)
                    continue;
                seen[static_cast<std::size_t>(j)] = i;
                ReportPair(a, records[static_cast<std::size_t>(j)], counts);
            }
        };
        for (const auto& [key, record] : a.paired)
        {
            if (const auto named = byKey.find(key); named != byKey.end())
                visit(named->second);
            if (const auto sharing = byPartner.find(key); sharing != byPartner.end())
                visit(sharing->second);
        }
        if (const auto naming = byPartner.find(a.key); naming != byPartner.end())
            visit(naming->second);
    }
    std::vector<std::pair<std::string, int>> ordered(counts.begin(), counts.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    names.clear();
    for (const auto& entry : ordered)
        names.push_back(entry.first);
}
