#include "landmarks/RankCommonAtlases.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/FileTitleKey.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace
{
using CCorrespondence = COneWayCurveCorrespondence;

// Small numbers standing for texts (names, keys) and for what a record pairs of its partner, so that the
// pairing of thousands of sets compares numbers.
class CInterned
{
public:
    int Name(const std::string& name) { return Intern(m_names, name, m_nameTexts); }
    int Key(const std::string& path) { return Intern(m_keys, FileTitleKey(path), m_keyTexts); }
    const std::string& NameText(int id) const { return m_nameTexts[static_cast<std::size_t>(id)]; }
    std::size_t NameCount() const { return m_nameTexts.size(); }

    // The primitives of its partner (single points, curves, patches) record pairs with, as a number:
    // records with the same number compose alike.
    int Partners(const CCorrespondence& record)
    {
        std::vector<int> partners;
        AddKind(partners, record.GetNumberOfSinglePointPairs(),
                [&](int i) { return record.GetSinglePointPair(i).b; });
        AddKind(partners, record.GetNumberOfCurvePairs(), [&](int i) { return record.GetCurvePair(i).b; });
        AddKind(partners, record.GetNumberOfPatchPairs(), [&](int i) { return record.GetPatchPair(i).b; });
        const auto [found, added] = m_partnerIds.emplace(partners, static_cast<int>(m_partners.size()));
        if (added)
            m_partners.push_back(std::move(partners));
        return found->second;
    }

    // Whether records of partners s and t pair a primitive of their common partner of the same kind:
    // composing them gives at least one pair.
    bool Composes(int s, int t)
    {
        const auto [found, added] =
            m_composes.emplace((std::uint64_t(unsigned(s)) << 32) | unsigned(t), false);
        if (added)
            found->second =
                Meet(m_partners[static_cast<std::size_t>(s)], m_partners[static_cast<std::size_t>(t)]);
        return found->second;
    }

private:
    static int Intern(std::unordered_map<std::string, int>& ids, const std::string& text,
                      std::vector<std::string>& texts)
    {
        const auto [found, added] = ids.emplace(text, static_cast<int>(texts.size()));
        if (added)
            texts.push_back(text);
        return found->second;
    }

    // Appends count, then the sorted distinct indices of one kind.
    template <typename IndexOf> static void AddKind(std::vector<int>& partners, int count, IndexOf indexOf)
    {
        std::vector<int> kind;
        for (int i = 0; i < count; ++i)
            kind.push_back(indexOf(i));
        std::sort(kind.begin(), kind.end());
        kind.erase(std::unique(kind.begin(), kind.end()), kind.end());
        partners.push_back(static_cast<int>(kind.size()));
        partners.insert(partners.end(), kind.begin(), kind.end());
    }

    // Whether two partner lists (three kinds each, as AddKind lays them out) share an index of one kind.
    static bool Meet(const std::vector<int>& s, const std::vector<int>& t)
    {
        std::size_t i = 0, j = 0;
        for (int kind = 0; kind < 3; ++kind)
        {
            const std::size_t si = i + 1, sEnd = si + std::size_t(s[i]), tj = j + 1,
                              tEnd = tj + std::size_t(t[j]);
            std::size_t x = si, y = tj;
            while (x < sEnd && y < tEnd)
            {
                if (s[x] == t[y])
                    return true;
                s[x] < t[y] ? ++x : ++y;
            }
            i = sEnd;
            j = tEnd;
        }
        return false;
    }

    std::unordered_map<std::string, int> m_names, m_keys;
    std::vector<std::string> m_nameTexts, m_keyTexts;
    std::map<std::vector<int>, int> m_partnerIds;
    std::vector<std::vector<int>> m_partners;
    std::unordered_map<std::uint64_t, bool> m_composes;
};

// A record as the pairing sees it: its partner's key, whether it holds pairs, what it pairs of the partner
// and the partner's name as the record gives it.
struct CRecord
{
    int partner = 0;
    bool hasPairs = false;
    int partners = 0;
    int partnerName = 0;
};

// One set as the pairing sees it: its own records by the key of the partner they name.
struct CSetRecords
{
    int key = 0;
    int name = 0;
    // The first own record naming each partner (the one a pairing selects), paired or not, by partner.
    std::unordered_map<int, CRecord> first;
    // The own records that hold pairs, in the set's order.
    std::vector<CRecord> paired;
};

CSetRecords Collect(const CLandmarkData& set, CInterned& interned)
{
    CSetRecords records;
    records.key = interned.Key(set.GetModelName());
    records.name = interned.Name(set.GetModelName());
    for (int c = 0; c < set.GetNumberOfCorrespondences(); ++c)
    {
        if (!set.IsOwnCorrespondence(c))
            continue;
        const CCorrespondence* source = set.GetCorrespondence(c);
        CRecord record{interned.Key(source->GetNameB()), source->HasPairs(), 0, 0};
        if (record.hasPairs)
        {
            record.partners = interned.Partners(*source);
            record.partnerName = interned.Name(source->GetNameB());
        }
        records.first.emplace(record.partner, record);
        if (record.hasPairs)
            records.paired.push_back(record);
    }
    return records;
}

// The record of set naming key, or null.
const CRecord* Find(const CSetRecords& set, int key)
{
    const auto found = set.first.find(key);
    return found == set.first.end() ? nullptr : &found->second;
}

// What pairing a (earlier) with b (later) reports, as CompleteCorrespondence does: both names when b's
// record of a holds pairs (the two reconcile), else the partner of a's first paired record through which
// a pair composes with b's record of that partner.
void ReportPair(const CSetRecords& a, const CSetRecords& b, CInterned& interned, std::vector<int>& counts)
{
    if (const CRecord* back = Find(b, a.key); back != nullptr && back->hasPairs)
    {
        ++counts[static_cast<std::size_t>(a.name)];
        ++counts[static_cast<std::size_t>(b.name)];
        return;
    }
    for (const CRecord& s : a.paired)
    {
        if (s.partner == b.key)
            continue;
        const CRecord* t = Find(b, s.partner);
        if (t != nullptr && t->hasPairs && interned.Composes(s.partners, t->partners))
        {
            ++counts[static_cast<std::size_t>(s.partnerName)];
            return;
        }
    }
}

// Reports how far the pairing is after set i of n: set i meets the n - i - 1 sets after it.
bool Step(const CProgressManager& progress, int i, int n)
{
    const double left = double(n - i) / n;
    constexpr int kSteps = 1000;
    return progress.SetProgress(static_cast<int>(kSteps * (1.0 - left * left)), kSteps);
}
} // namespace

bool RankCommonAtlases(const std::vector<const CLandmarkData*>& sets, std::vector<std::string>& names,
                       const CProgressManager& progress)
{
    names.clear();
    CInterned interned;
    std::vector<CSetRecords> records;
    for (const CLandmarkData* set : sets)
        if (set != nullptr)
            records.push_back(Collect(*set, interned));
    const int n = static_cast<int>(records.size());
    std::vector<int> counts(interned.NameCount(), 0);
    // The sets by their own key and by the partners their paired records name: only sets that meet in
    // one of these report anything when paired.
    std::unordered_map<int, std::vector<int>> byKey;
    std::unordered_map<int, std::vector<int>> byPartner;
    for (int i = 0; i < n; ++i)
    {
        byKey[records[static_cast<std::size_t>(i)].key].push_back(i);
        for (const CRecord& record : records[static_cast<std::size_t>(i)].paired)
            byPartner[record.partner].push_back(i);
    }
    std::vector<int> seen(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i)
    {
        if (!Step(progress, i, n))
        {
            names.clear();
            return false;
        }
        const CSetRecords& a = records[static_cast<std::size_t>(i)];
        // A set paired with itself, or with a later set of the same specimen, reports its own name.
        const std::vector<int>& same = byKey[a.key];
        counts[static_cast<std::size_t>(a.name)] +=
            1 + static_cast<int>(same.end() - std::upper_bound(same.begin(), same.end(), i));
        seen[static_cast<std::size_t>(i)] = i;
        for (const int j : same)
            seen[static_cast<std::size_t>(j)] = i;
        // The later sets this one meets: those its records name, those whose records name it, and those
        // whose records name a partner of its own.
        const auto visit = [&](const std::vector<int>& group)
        {
            for (auto j = std::upper_bound(group.begin(), group.end(), i); j != group.end(); ++j)
            {
                if (seen[static_cast<std::size_t>(*j)] == i)
                    continue;
                seen[static_cast<std::size_t>(*j)] = i;
                ReportPair(a, records[static_cast<std::size_t>(*j)], interned, counts);
            }
        };
        for (const CRecord& record : a.paired)
        {
            if (const auto named = byKey.find(record.partner); named != byKey.end())
                visit(named->second);
            if (const auto sharing = byPartner.find(record.partner); sharing != byPartner.end())
                visit(sharing->second);
        }
        if (const auto naming = byPartner.find(a.key); naming != byPartner.end())
            visit(naming->second);
    }
    // Most often reported first, equal counts by rising name.
    std::map<std::string, int> byName;
    for (std::size_t id = 0; id < counts.size(); ++id)
        if (counts[id] > 0)
            byName[interned.NameText(static_cast<int>(id))] += counts[id];
    std::vector<std::pair<std::string, int>> ordered(byName.begin(), byName.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    for (const auto& entry : ordered)
        names.push_back(entry.first);
    return true;
}
