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

// Re-pairs every pair of one kind (count pairs, pair(i) read) whose B is an old slot with the new one;
// set(pair, b) writes the pair of the same A with B b. Returns the number changed.
template <class Pair, class Set> int MoveKind(const std::map<int, int>& slots, int count, Pair pair, Set set)
{
    std::vector<std::pair<int, int>> changes; // (pair index, new B), applied once all are read
    for (int i = 0; i < count; ++i)
        if (const auto it = slots.find(pair(i).b); it != slots.end())
            changes.emplace_back(i, it->second);
    for (const auto& [i, b] : changes)
        set(pair(i), b);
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
        [&](const auto& p, int b) { c->SetSinglePointPair(p.a, b); });
    changed += MoveKind(
        MovesOf(moved, CPrimitiveLabel::kCurve), c->GetNumberOfCurvePairs(),
        [&](int i) { return c->GetCurvePair(i); },
        [&](const auto& p, int b) { c->SetCurvePair(p.a, b, p.reversed); });
    changed += MoveKind(
        MovesOf(moved, CPrimitiveLabel::kPatch), c->GetNumberOfPatchPairs(),
        [&](int i) { return c->GetPatchPair(i); },
        [&](const auto& p, int b) { c->SetPatchPair(p.a, b, p.flip, p.rotation); });
    changed += MoveKind(
        MovesOf(moved, CPrimitiveLabel::kFlexiblePatch), c->GetNumberOfFlexiblePatchPairs(),
        [&](int i) { return c->GetFlexiblePatchPair(i); },
        [&](const auto& p, int b) { c->SetFlexiblePatchPair(p.a, b); });
    return changed;
}
