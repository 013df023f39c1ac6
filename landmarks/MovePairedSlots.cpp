#include "landmarks/MovePairedSlots.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveLabel.h"

#include <map>

namespace
{
// The moves of one kind: old slot to new.
std::map<int, int> MovesOf(const std::vector<CCarriedPairs::CMoved>& moved, int kind)
{
    std::map<int, int> slots;
    for (const CCarriedPairs::CMoved& one : moved)
        if (one.kind == kind)
            slots[one.fromIndex] = one.toIndex;
    return slots;
}

// Re-pairs every pair of one kind (count pairs, pair(i) read) whose B is an old slot with the new one, or
// removes it (remove(i)) where the new slot is -1; set(pair, b) writes the pair of the same A with B b.
// Returns the number changed.
template <class Pair, class Set, class Remove>
int MoveKind(const std::map<int, int>& slots, int count, Pair pair, Set set, Remove remove)
{
    std::vector<std::pair<int, int>> changes; // (pair index, new B), applied once all are read
    for (int i = 0; i < count; ++i)
        if (const auto it = slots.find(pair(i).b); it != slots.end())
            changes.emplace_back(i, it->second);
    // Setting keeps every pair at its index; removals then go from the last.
    for (const auto& [i, b] : changes)
        if (b >= 0)
            set(pair(i), b);
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        if (it->second < 0)
            remove(it->first);
    return static_cast<int>(changes.size());
}
} // namespace

int MovePairedSlots(CLandmarkData& partner, const std::string& specimen,
                    const std::vector<CCarriedPairs::CMoved>& moved)
{
    COneWayCurveCorrespondence* c = partner.GetCorrespondence(partner.FindCorrespondence(specimen));
    if (c == nullptr || moved.empty())
        return 0;
    // Each setter overwrites the pair of the same A, so the copies read before it stay valid.
    int changed = MoveKind(
        MovesOf(moved, CPrimitiveLabel::kSinglePoint), c->GetNumberOfSinglePointPairs(),
        [&](int i) { return c->GetSinglePointPair(i); },
        [&](const auto& p, int b) { c->SetSinglePointPair(p.a, b); },
        [&](int i) { c->RemoveSinglePointPair(i); });
    changed += MoveKind(
        MovesOf(moved, CPrimitiveLabel::kCurve), c->GetNumberOfCurvePairs(),
        [&](int i) { return c->GetCurvePair(i); },
        [&](const auto& p, int b) { c->SetCurvePair(p.a, b, p.reversed); },
        [&](int i) { c->RemoveCurvePair(i); });
    changed += MoveKind(
        MovesOf(moved, CPrimitiveLabel::kPatch), c->GetNumberOfPatchPairs(),
        [&](int i) { return c->GetPatchPair(i); },
        [&](const auto& p, int b) { c->SetPatchPair(p.a, b, p.flip, p.rotation); },
        [&](int i) { c->RemovePatchPair(i); });
    changed += MoveKind(
        MovesOf(moved, CPrimitiveLabel::kFlexiblePatch), c->GetNumberOfFlexiblePatchPairs(),
        [&](int i) { return c->GetFlexiblePatchPair(i); },
        [&](const auto& p, int b) { c->SetFlexiblePatchPair(p.a, b); },
        [&](int i) { c->RemoveFlexiblePatchPair(i); });
    return changed;
}
