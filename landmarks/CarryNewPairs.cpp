#include "landmarks/CarryNewPairs.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveLabel.h"
#include "landmarks/PrimitiveSlots.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
using CCorrespondence = COneWayCurveCorrespondence;

// Whether primitive a of the kind is the same in base and held: present in both with the same points.
bool SameSingle(const CLandmarkData& base, const CLandmarkData& held, int a)
{
    return a >= 0 && a < base.GetNumberOfSinglePoints() && a < held.GetNumberOfSinglePoints() &&
           base.GetSinglePoint(a).GetPointIndex() == held.GetSinglePoint(a).GetPointIndex();
}

bool SameCurve(const CLandmarkData& base, const CLandmarkData& held, int a)
{
    if (a < 0 || a >= base.GetNumberOfCurves() || a >= held.GetNumberOfCurves())
        return false;
    for (int k = 0; k < 3; ++k)
        if (base.GetCurve(a).GetPointIndex(k) != held.GetCurve(a).GetPointIndex(k))
            return false;
    return true;
}

bool SamePatch(const CLandmarkData& base, const CLandmarkData& held, int a)
{
    return a >= 0 && a < base.GetNumberOfPatches() && a < held.GetNumberOfPatches() &&
           base.GetPatch(a).GetPointIndices() == held.GetPatch(a).GetPointIndices();
}

bool SameFlexible(const CLandmarkData& base, const CLandmarkData& held, int a)
{
    return a >= 0 && a < base.GetNumberOfFlexiblePatches() &&
           base.GetNumberOfFlexiblePatches() == held.GetNumberOfFlexiblePatches();
}

// The primitives stored added (a slot base lacks or holds empty) that joined held, by kind: stored's index
// to held's.
struct SAdded
{
    std::map<int, int> singles, curves, patches, flexibles;
};

// Held's index of the copy of a point of stored, made on first use (copies, stored index to held's): the
// primitives stored added share in held the points they share in stored, and none of held's own.
int CopyPoint(CLandmarkData& held, const CLandmarkData& stored, int point, std::map<int, int>& copies)
{
    const auto [it, isNew] = copies.try_emplace(point, -1);
    if (isNew)
        it->second = held.FindOrAddPoint(stored.GetPoint(point), -1.0f);
    return it->second;
}

// The three data one join reads: base (before the run), held (the pane's), stored (the run's).
struct SData
{
    const CLandmarkData& base;
    const CLandmarkData& held;
    const CLandmarkData& stored;
};

// The pairs (a, b) of one kind in c.
std::vector<std::pair<int, int>> PairsOfKind(const CCorrespondence& c, int kind)
{
    std::vector<std::pair<int, int>> pairs;
    const auto collect = [&](int count, auto get)
    {
        for (int i = 0; i < count; ++i)
            pairs.emplace_back(get(i).a, get(i).b);
    };
    switch (kind)
    {
    case CPrimitiveLabel::kSinglePoint:
        collect(c.GetNumberOfSinglePointPairs(), [&](int i) { return c.GetSinglePointPair(i); });
        break;
    case CPrimitiveLabel::kCurve:
        collect(c.GetNumberOfCurvePairs(), [&](int i) { return c.GetCurvePair(i); });
        break;
    case CPrimitiveLabel::kPatch:
        collect(c.GetNumberOfPatchPairs(), [&](int i) { return c.GetPatchPair(i); });
        break;
    default:
        collect(c.GetNumberOfFlexiblePatchPairs(), [&](int i) { return c.GetFlexiblePatchPair(i); });
    }
    return pairs;
}

// Whether c pairs its B side's primitive b of kind with any.
bool PairsB(const CCorrespondence& c, int kind, int b)
{
    const std::vector<std::pair<int, int>> pairs = PairsOfKind(c, kind);
    return std::any_of(pairs.begin(), pairs.end(), [b](const auto& pair) { return pair.second == b; });
}

// A primitive by its kind and its index in stored.
using CSlot = std::pair<int, int>;

// The primitives stored added whose new pairs (those base lacks) are all with partners held pairs with
// primitives of its own: copies of landmarks the pane paired itself. Each is named in withheld.
std::set<CSlot> FindWithheld(const SData& data, std::vector<CCarriedPairs::CWithheld>& withheld)
{
    std::map<CSlot, bool> allTaken; // every new pair's partner taken in held
    std::map<CSlot, CCarriedPairs::CWithheld> named;
    for (int i = 0; i < data.stored.GetNumberOfCorrespondences(); ++i)
    {
        const CCorrespondence& theirs = *data.stored.GetCorrespondence(i);
        if (theirs.IsInvalid())
            continue;
        const int inBase = FindSameCorrespondence(data.base, theirs);
        const int inHeld = FindSameCorrespondence(data.held, theirs);
        for (const int kind : kPairedKinds)
        {
            const std::vector<std::pair<int, int>> before =
                inBase >= 0 ? PairsOfKind(*data.base.GetCorrespondence(inBase), kind)
                            : std::vector<std::pair<int, int>>();
            for (const std::pair<int, int>& pair : PairsOfKind(theirs, kind))
            {
                const auto [a, b] = pair;
                if (!IsAddedSlot(GetPrimitiveSlot(data.stored, kind, a),
                                 GetPrimitiveSlot(data.base, kind, a)) ||
                    std::find(before.begin(), before.end(), pair) != before.end())
                    continue;
                const bool taken = inHeld >= 0 && PairsB(*data.held.GetCorrespondence(inHeld), kind, b);
                const auto [it, isNew] = allTaken.try_emplace({kind, a}, taken);
                it->second = it->second && taken;
                if (isNew)
                    named[{kind, a}] = {CPrimitiveLabel::Format(kind, a), theirs.GetNameB(),
                                        CPrimitiveLabel::Format(kind, b), kind, a};
            }
        }
    }
    std::set<CSlot> result;
    for (const auto& [slot, taken] : allTaken)
        if (taken)
        {
            result.insert(slot);
            withheld.push_back(named[slot]);
        }
    return result;
}

// Joins into held the primitives of one kind (kind, count slots in stored) that stored added, recording in
// joined stored's index to held's, and in moved each that took another slot than stored's (held filled that
// slot itself meanwhile: it joins after the others, or held freed an earlier one); those in withheld stay
// out. get(data, a) reads a slot; add copies stored's primitive into held (into its first free slot) and
// returns its index there.
template <class Get, class Add>
void JoinKind(std::map<int, int>& joined, int kind, int count, const SData& data,
              const std::set<CSlot>& withheld, std::vector<CCarriedPairs::CMoved>& moved, Get get, Add add)
{
    auto join = [&](int a)
    {
        const int to = joined[a] = add(get(data.stored, a));
        if (to >= 0 && to != a)
            moved.push_back(
                {CPrimitiveLabel::Format(kind, a), CPrimitiveLabel::Format(kind, to), kind, a, to});
    };
    // Those whose slot held filled itself come last: the others keep their slots rather than each moving
    // up by one.
    std::vector<int> clashing;
    for (int a = 0; a < count; ++a)
    {
        if (withheld.count({kind, a}) > 0 || !IsAddedSlot(get(data.stored, a), get(data.base, a)))
            continue;
        if (get(data.held, a).IsComplete())
            clashing.push_back(a);
        else
            join(a);
    }
    for (const int a : clashing)
        join(a);
}

SAdded JoinAdded(CLandmarkData& held, const CLandmarkData& base, const CLandmarkData& stored,
                 const std::set<CSlot>& withheld, std::vector<CCarriedPairs::CMoved>& moved)
{
    SAdded added;
    std::map<int, int> copies;
    const SData data{base, held, stored};
    const auto copy = [&](int point) { return CopyPoint(held, stored, point, copies); };
    JoinKind(
        added.singles, CPrimitiveLabel::kSinglePoint, stored.GetNumberOfSinglePoints(), data, withheld, moved,
        [](const CLandmarkData& d, int a) -> const auto& { return d.GetSinglePoint(a); },
        [&](const auto& s)
        {
            const int to = held.AddSinglePoint(copy(s.GetPointIndex()));
            held.SetSinglePointName(to, s.GetName());
            return to;
        });
    JoinKind(
        added.curves, CPrimitiveLabel::kCurve, stored.GetNumberOfCurves(), data, withheld, moved,
        [](const CLandmarkData& d, int a) -> const auto& { return d.GetCurve(a); },
        [&](const auto& c)
        {
            const int endA = copy(c.GetPointIndex(0));
            const int middle = copy(c.GetPointIndex(1));
            const int to = held.AddCurve(endA, middle, copy(c.GetPointIndex(2)));
            held.SetCurveName(to, c.GetName());
            return to;
        });
    JoinKind(
        added.patches, CPrimitiveLabel::kPatch, stored.GetNumberOfPatches(), data, withheld, moved,
        [](const CLandmarkData& d, int a) -> const auto& { return d.GetPatch(a); },
        [&](const auto& p)
        {
            CPatch::CIndexGrid grid = p.GetPointIndices();
            for (int& k : grid)
                k = copy(k);
            const int to = held.AddPatch(grid);
            held.SetPatchName(to, p.GetName());
            return to;
        });
    JoinKind(
        added.flexibles, CPrimitiveLabel::kFlexiblePatch, stored.GetNumberOfFlexiblePatches(), data, withheld,
        moved, [](const CLandmarkData& d, int a) -> const auto& { return d.GetFlexiblePatch(a); },
        [&](const CFlexiblePatch& f)
        {
            CFlexiblePatch cells = f;
            for (int row = 0; row < f.GetRows(); ++row)
                for (int column = 0; column < f.GetColumns(); ++column)
                    cells.SetPointIndex(row, column, copy(f.GetPointIndex(row, column)));
            return held.AddFlexiblePatchCells(cells);
        });
    return added;
}

// The index in held of the primitive stored holds at a: where it joined held when stored added it (then
// same becomes true), else a itself with same unchanged.
int Mapped(const std::map<int, int>& joined, int a, bool& same)
{
    const auto it = joined.find(a);
    if (it == joined.end())
        return a;
    same = true;
    return it->second;
}

// Carries the pairs of one correspondence of stored that its base lacks (null: all of them) into mine.
// Returns how many were carried, and the labels (on stored) of the primitives whose pairs could not be.
struct SCarried
{
    int carried = 0;
    std::vector<std::string> dropped;
};

void AddName(std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// What one pass over a correspondence sees: the data on each side and the primitives stored added.
struct SSides
{
    const CLandmarkData& base;
    const CLandmarkData& held;
    const CLandmarkData& stored;
    const SAdded& added;
    const std::set<CSlot>& withheld;

    bool Withheld(int kind, int a) const { return withheld.count({kind, a}) > 0; }
};

SCarried CarryCorrespondence(const CCorrespondence& theirs, const CCorrespondence* before,
                             CCorrespondence& mine, const SSides& sides)
{
    SCarried result;
    // isNew: the pair is not in base; a: held's index (-1: none); same: held may take it; free: held pairs
    // neither the primitive nor its partner yet (the pane's own pairing wins); name: the primitive's label
    // on stored.
    auto take = [&](bool isNew, int a, bool same, auto free, auto has, auto set, const std::string& name)
    {
        if (!isNew || (a >= 0 && has(a)))
            return;
        if (a >= 0 && same && free(a))
        {
            set(a);
            ++result.carried;
        }
        else
            AddName(result.dropped, name);
    };
    for (int i = 0; i < theirs.GetNumberOfSinglePointPairs(); ++i)
    {
        const auto& p = theirs.GetSinglePointPair(i);
        if (sides.Withheld(CPrimitiveLabel::kSinglePoint, p.a))
            continue;
        bool same = SameSingle(sides.base, sides.held, p.a);
        const int a = Mapped(sides.added.singles, p.a, same);
        int b = -1;
        take((before == nullptr || before->FindSinglePointPair(p.a, p.b) < 0), a, same,
             [&](int x) { return !mine.FindB(x, b) && !mine.FindA(p.b, b); },
             [&](int x) { return mine.FindSinglePointPair(x, p.b) >= 0; },
             [&](int x) { mine.SetSinglePointPair(x, p.b); },
             CPrimitiveLabel::Format(CPrimitiveLabel::kSinglePoint, p.a));
    }
    for (int i = 0; i < theirs.GetNumberOfCurvePairs(); ++i)
    {
        const auto& p = theirs.GetCurvePair(i);
        if (sides.Withheld(CPrimitiveLabel::kCurve, p.a))
            continue;
        bool same = SameCurve(sides.base, sides.held, p.a);
        const int a = Mapped(sides.added.curves, p.a, same);
        int b = -1;
        bool reversed = false;
        take((before == nullptr || before->FindCurvePair(p.a, p.b) < 0), a, same,
             [&](int x) { return !mine.FindCurveB(x, b, reversed) && !mine.FindCurveA(p.b, b, reversed); },
             [&](int x) { return mine.FindCurvePair(x, p.b) >= 0; },
             [&](int x) { mine.SetCurvePair(x, p.b, p.reversed); },
             CPrimitiveLabel::Format(CPrimitiveLabel::kCurve, p.a));
    }
    for (int i = 0; i < theirs.GetNumberOfPatchPairs(); ++i)
    {
        const auto& p = theirs.GetPatchPair(i);
        if (sides.Withheld(CPrimitiveLabel::kPatch, p.a))
            continue;
        bool same = SamePatch(sides.base, sides.held, p.a);
        const int a = Mapped(sides.added.patches, p.a, same);
        int b = -1, rotation = 0;
        bool flip = false;
        take((before == nullptr || before->FindPatchPair(p.a, p.b) < 0), a, same,
             [&](int x)
             { return !mine.FindPatchB(x, b, flip, rotation) && !mine.FindPatchA(p.b, b, flip, rotation); },
             [&](int x) { return mine.FindPatchPair(x, p.b) >= 0; },
             [&](int x) { mine.SetPatchPair(x, p.b, p.flip, p.rotation); },
             CPrimitiveLabel::Format(CPrimitiveLabel::kPatch, p.a));
    }
    for (int i = 0; i < theirs.GetNumberOfFlexiblePatchPairs(); ++i)
    {
        const auto& p = theirs.GetFlexiblePatchPair(i);
        if (sides.Withheld(CPrimitiveLabel::kFlexiblePatch, p.a))
            continue;
        bool same = SameFlexible(sides.base, sides.held, p.a);
        const int a = Mapped(sides.added.flexibles, p.a, same);
        int b = -1;
        take((before == nullptr || before->FindFlexiblePatchPair(p.a, p.b) < 0), a, same,
             [&](int x) {
                 return !mine.FindFlexiblePatchB(x, b) && !PairsB(mine, CPrimitiveLabel::kFlexiblePatch, p.b);
             },
             [&](int x) { return mine.FindFlexiblePatchPair(x, p.b) >= 0; },
             [&](int x) { mine.SetFlexiblePatchPair(x, p.b); },
             CPrimitiveLabel::Format(CPrimitiveLabel::kFlexiblePatch, p.a));
    }
    return result;
}
} // namespace

CCarriedPairs CarryNewPairs(CLandmarkData& held, const CLandmarkData& base, const CLandmarkData& stored)
{
    CCarriedPairs result;
    const std::set<CSlot> withheld = FindWithheld({base, held, stored}, result.withheld);
    const SAdded added = JoinAdded(held, base, stored, withheld, result.moved);
    for (const auto* kind : {&added.singles, &added.curves, &added.patches, &added.flexibles})
        result.joined += static_cast<int>(
            std::count_if(kind->begin(), kind->end(), [](const auto& joined) { return joined.second >= 0; }));
    const SSides sides{base, held, stored, added, withheld};
    for (int i = 0; i < stored.GetNumberOfCorrespondences(); ++i)
    {
        const CCorrespondence& theirs = *stored.GetCorrespondence(i);
        if (theirs.IsInvalid() || !theirs.HasPairs())
            continue;
        const int inBase = FindSameCorrespondence(base, theirs);
        const CCorrespondence* before = inBase >= 0 ? base.GetCorrespondence(inBase) : nullptr;
        // Tried on a copy first: a correspondence is made in held only when a pair joins it.
        CCorrespondence trial = FindSameCorrespondence(held, theirs) >= 0
                                    ? *held.GetCorrespondence(FindSameCorrespondence(held, theirs))
                                    : CCorrespondence();
        const SCarried tried = CarryCorrespondence(theirs, before, trial, sides);
        if (!tried.dropped.empty())
        {
            AddName(result.dropped, theirs.GetNameB());
            for (const std::string& name : tried.dropped)
                AddName(result.droppedLandmarks, name);
        }
        if (tried.carried == 0)
            continue;
        if (CCorrespondence* mine = FindOrMakeCorrespondence(held, theirs))
        {
            CarryCorrespondence(theirs, before, *mine, sides);
            AddName(result.carried, theirs.GetNameB());
        }
        else
            AddName(result.dropped, theirs.GetNameB());
    }
    return result;
}
