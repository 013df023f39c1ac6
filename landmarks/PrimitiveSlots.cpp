/*
 * Lets callers treat the four paired kinds of primitive alike: a kind code picks the slot in a set
 * or the pair list in a record, and the pairs of each kind come back in one struct. Records are
 * looked up by both their names, and making a missing one ends with the same lookup.
 */
#include "landmarks/PrimitiveSlots.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveLabel.h"

// The header spells these codes as plain numbers; this stops the build when they drift from
// CPrimitiveLabel's.
static_assert(kPairedKinds[0] == CPrimitiveLabel::kSinglePoint &&
              kPairedKinds[1] == CPrimitiveLabel::kCurve && kPairedKinds[2] == CPrimitiveLabel::kPatch &&
              kPairedKinds[3] == CPrimitiveLabel::kFlexiblePatch);

const CLandmarkElement& GetPrimitiveSlot(const CLandmarkData& data, int kind, int a)
{
    switch (kind)
    {
    case CPrimitiveLabel::kSinglePoint:
        return data.GetSinglePoint(a);
    case CPrimitiveLabel::kCurve:
        return data.GetCurve(a);
    case CPrimitiveLabel::kPatch:
        return data.GetPatch(a);
    // Every code but the first three lands here, not just kFlexiblePatch; GetPairsOfKind falls
    // back the same way.
    default:
        return data.GetFlexiblePatch(a);
    }
}

bool IsAddedSlot(const CLandmarkElement& stored, const CLandmarkElement& base)
{
    return stored.IsComplete() && !base.IsComplete();
}

int FindSameCorrespondence(const CLandmarkData& data, const COneWayCurveCorrespondence& like)
{
    for (int i = 0; i < data.GetNumberOfCorrespondences(); ++i)
    {
        const COneWayCurveCorrespondence* c = data.GetCorrespondence(i);
        // Both names are compared as they stand, not by file title as ReconcileCorrespondences
        // does.
        if (c->GetNameA() == like.GetNameA() && c->GetNameB() == like.GetNameB())
            return i;
    }
    return -1;
}

COneWayCurveCorrespondence* FindOrMakeCorrespondence(CLandmarkData& data,
                                                     const COneWayCurveCorrespondence& like)
{
    if (const int i = FindSameCorrespondence(data, like); i >= 0)
        return data.GetCorrespondence(i);
    // The active record is put back by selecting its name again, so the name is copied before the
    // selection changes; it is empty when none is active.
    const COneWayCurveCorrespondence* active = data.GetActiveCorrespondence();
    const std::string activeName = active != nullptr ? active->GetNameB() : std::string();
    const std::string modelName = data.GetModelName();
    // Selecting takes only name B, so the set bears like's name A while the record is made. Its
    // own name must be back before the earlier active record is selected, or that selection would
    // run under the wrong name.
    data.SetModelName(like.GetNameA());
    data.SelectCorrespondence(like.GetNameB());
    data.SetModelName(modelName);
    data.SelectCorrespondence(activeName);
    // Searching again gives null when the selection left no record with both names.
    const int made = FindSameCorrespondence(data, like);
    return made >= 0 ? data.GetCorrespondence(made) : nullptr;
}

std::vector<CSlotPair> GetPairsOfKind(const COneWayCurveCorrespondence* c, int kind)
{
    std::vector<CSlotPair> pairs;
    if (c == nullptr)
        return pairs;
    switch (kind)
    {
    case CPrimitiveLabel::kSinglePoint:
        for (int i = 0; i < c->GetNumberOfSinglePointPairs(); ++i)
            pairs.push_back({c->GetSinglePointPair(i).a, c->GetSinglePointPair(i).b});
        break;
    case CPrimitiveLabel::kCurve:
        for (int i = 0; i < c->GetNumberOfCurvePairs(); ++i)
            pairs.push_back({c->GetCurvePair(i).a, c->GetCurvePair(i).b, c->GetCurvePair(i).reversed});
        break;
    case CPrimitiveLabel::kPatch:
        for (int i = 0; i < c->GetNumberOfPatchPairs(); ++i)
        {
            const auto& p = c->GetPatchPair(i);
            pairs.push_back({p.a, p.b, p.flip, p.rotation});
        }
        break;
    default:
        for (int i = 0; i < c->GetNumberOfFlexiblePatchPairs(); ++i)
            pairs.push_back({c->GetFlexiblePatchPair(i).a, c->GetFlexiblePatchPair(i).b});
    }
    return pairs;
}
