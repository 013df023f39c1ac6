/*
 * Brings a partner specimen's pair record into line with the kept specimen's, one primitive kind
 * at a time. The records are first read into plain pair lists, and comparing those lists yields
 * the partner slots to revisit. For each slot the kept record is settled first, because the
 * partner's pair is then derived from it. A record holds its own specimen's primitive in a and the
 * other's in b, so one pairing has its ends swapped between the two records.
 */
#include "landmarks/AlignKeptPairs.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveLabel.h"
#include "landmarks/PrimitiveSlots.h"
#include "landmarks/TurnPatchPairingRound.h"

#include <algorithm>
#include <optional>
#include <set>

namespace
{
using CCorrespondence = COneWayCurveCorrespondence;

using SPair = CSlotPair;

std::vector<SPair> PairsOf(const CCorrespondence* c, int kind)
{
    return GetPairsOfKind(c, kind);
}

// Compares the two indices alone: flag and rotation are left out, so (2, 5) flipped and (2, 5)
// unflipped count as the same pair.
bool SameEnds(const SPair& x, const SPair& y)
{
    return x.a == y.a && x.b == y.b;
}

void SetPair(CCorrespondence& c, int kind, const SPair& p)
{
    switch (kind)
    {
    case CPrimitiveLabel::kSinglePoint:
        c.SetSinglePointPair(p.a, p.b);
        break;
    case CPrimitiveLabel::kCurve:
        c.SetCurvePair(p.a, p.b, p.flag);
        break;
    case CPrimitiveLabel::kPatch:
        c.SetPatchPair(p.a, p.b, p.flag, p.rotation);
        break;
    default:
        c.SetFlexiblePatchPair(p.a, p.b);
    }
}

// The pair as the other specimen holds it: the ends exchanged, a patch's turns turned round.
SPair TurnRound(const SPair& p)
{
    const COneWayCurveCorrespondence::CPatchPairing back =
        TurnPatchPairingRound({p.a, p.b, p.flag, p.rotation});
    return {p.b, p.a, p.flag, back.rotation};
}

// Removes every pair of kind for which drop answers true.
template <class Drop> void RemovePairs(CCorrespondence& c, int kind, Drop drop)
{
    const std::vector<SPair> pairs = PairsOf(&c, kind);
    // Runs from the last pair to the first, because removing an index shifts those after it: with
    // 1 and 3 to go, taking out 3 first leaves 1 where the copied list has it.
    for (int i = static_cast<int>(pairs.size()) - 1; i >= 0; --i)
    {
        if (!drop(pairs[static_cast<std::size_t>(i)]))
            continue;
        switch (kind)
        {
        case CPrimitiveLabel::kSinglePoint:
            c.RemoveSinglePointPair(i);
            break;
        case CPrimitiveLabel::kCurve:
            c.RemoveCurvePair(i);
            break;
        case CPrimitiveLabel::kPatch:
            c.RemovePatchPair(i);
            break;
        default:
            c.RemoveFlexiblePatchPair(i);
        }
    }
}

// The pair whose side (b when onB, else a) is slot.
std::optional<SPair> PairWith(const std::vector<SPair>& pairs, int slot, bool onB)
{
    for (const SPair& p : pairs)
        if ((onB ? p.b : p.a) == slot)
            return p;
    return std::nullopt;
}

bool Holds(const std::vector<SPair>& pairs, const SPair& pair)
{
    return std::any_of(pairs.begin(), pairs.end(), [&](const SPair& p) { return SameEnds(p, pair); });
}

// The pairs of one kind of each record read: kept's to the partner and the partner's to kept.
struct SRecords
{
    std::vector<SPair> keptNow, keptBefore, keptAfter, partnerBefore, partnerAfter;
};

// The partner's primitives whose pairing the task or kept's edits touched.
std::set<int> Touched(const SRecords& r)
{
    std::set<int> touched;
    for (const SPair& p : r.partnerAfter)
        if (!Holds(r.partnerBefore, p))
            touched.insert(p.a);
    for (const SPair& p : r.keptNow)
        if (!Holds(r.keptBefore, p))
            touched.insert(p.b);
    // With the loop above, this catches a re-pairing on both of its slots: (1, 4) changed to (1,
    // 6) touches 6 as new and 4 as given up.
    for (const SPair& p : r.keptBefore)
        if (!Holds(r.keptNow, p))
            touched.insert(p.b);
    for (const SPair& p : r.keptAfter)
        if (!Holds(r.keptBefore, p))
            touched.insert(p.b);
    return touched;
}

// The own correspondence of data to name, data read as the landmarks of specimen (a record read or
// written by a task may not carry its specimen's name).
const CCorrespondence* Find(const CLandmarkData& data, const std::string& specimen, const std::string& name)
{
    for (int i = 0; i < data.GetNumberOfCorrespondences(); ++i)
    {
        const CCorrespondence* c = data.GetCorrespondence(i);
        if (c->GetNameA() == specimen && c->GetNameB() == name)
            return c;
    }
    if (data.GetModelName() == specimen)
        return data.GetCorrespondence(data.FindCorrespondence(name));
    // data is const, so a copy takes the name for the search. The index found is then used on data
    // itself, since a pointer into the copy would dangle after the return.
    CLandmarkData named(data);
    named.SetModelName(specimen);
    const int found = named.FindCorrespondence(name);
    return found >= 0 ? data.GetCorrespondence(found) : nullptr;
}
} // namespace

CAlignedPairs AlignKeptPairs(const CAlignSide& kept, const CAlignSide& partner)
{
    CAlignedPairs result;
    const std::string keptName = kept.data.GetModelName();
    const std::string partnerName = partner.data.GetModelName();
    CCorrespondence* mine = kept.data.GetCorrespondence(kept.data.FindCorrespondence(partnerName));
    CCorrespondence* theirs = partner.data.GetCorrespondence(partner.data.FindCorrespondence(keptName));
    const CCorrespondence* written = Find(partner.after, partnerName, keptName);
    if (theirs == nullptr && written != nullptr)
        theirs = FindOrMakeCorrespondence(partner.data, *written);
    if (theirs == nullptr)
        return result;
    for (const int kind : kPairedKinds)
    {
        SRecords r{PairsOf(mine, kind), PairsOf(Find(kept.before, keptName, partnerName), kind),
                   PairsOf(Find(kept.after, keptName, partnerName), kind),
                   PairsOf(Find(partner.before, partnerName, keptName), kind), PairsOf(written, kind)};
        const std::vector<SPair> theirsBefore = PairsOf(theirs, kind);
        // The slots are collected before any edit, so refreshing r.keptNow inside the loop does
        // not change which ones are visited.
        for (const int slot : Touched(r))
        {
            std::optional<SPair> own = PairWith(r.keptNow, slot, true);
            const bool filledByTask =
                !partner.kept && IsAddedSlot(GetPrimitiveSlot(partner.after, kind, slot),
                                             GetPrimitiveSlot(partner.before, kind, slot));
            // A pair that the task also wrote for kept stays, even if the task filled the slot.
            if (own && filledByTask && !Holds(r.keptAfter, *own))
            {
                RemovePairs(*mine, kind, [&](const SPair& p) { return SameEnds(p, *own); });
                result.dropped.push_back(
                    {CPrimitiveLabel::Format(kind, own->a), CPrimitiveLabel::Format(kind, slot)});
                result.keptChanged = true;
                own.reset();
                const std::optional<SPair> task = PairWith(r.keptAfter, slot, true);
                // The task's pair comes in only if its kept primitive is unpaired and complete in
                // kept.data. With user pair (2, 7) and task pair (5, 7), slot 7 loses 2 and goes
                // to 5 when 5 passes both tests.
                if (task && !PairWith(PairsOf(mine, kind), task->a, false) &&
                    GetPrimitiveSlot(kept.data, kind, task->a).IsComplete())
                {
                    SetPair(*mine, kind, *task);
                    own = task;
                }
                r.keptNow = PairsOf(mine, kind);
            }
            // Clears both ends before setting, so that neither primitive ends up in two pairs: if
            // kept pairs 2 with slot 4, then (4, 1) and (6, 2) both go before (4, 2) is set.
            RemovePairs(*theirs, kind, [&](const SPair& p) { return p.a == slot || (own && p.b == own->a); });
            if (own)
            {
                const std::optional<SPair> same = PairWith(r.partnerAfter, slot, false);
                const bool fromTask = same && same->b == own->a;
                // The task's own pair brings its flag and rotation along when it joins the same
                // two primitives; otherwise they come from kept's pair.
                SetPair(*theirs, kind, fromTask ? *same : TurnRound(*own));
            }
        }
        const std::vector<SPair> theirsNow = PairsOf(theirs, kind);
        // Equal counts do not prove equality, as (4, 1) may have become (4, 2), so the present
        // pairs are also looked up among the old ones.
        result.partnerChanged = result.partnerChanged || theirsNow.size() != theirsBefore.size() ||
                                !std::all_of(theirsNow.begin(), theirsNow.end(),
                                             [&](const SPair& p) { return Holds(theirsBefore, p); });
    }
    return result;
}
