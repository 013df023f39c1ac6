#include "landmarks/PrimitiveSlots.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveLabel.h"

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
    const COneWayCurveCorrespondence* active = data.GetActiveCorrespondence();
    const std::string activeName = active != nullptr ? active->GetNameB() : std::string();
    const std::string modelName = data.GetModelName();
    data.SetModelName(like.GetNameA());
    data.SelectCorrespondence(like.GetNameB());
    data.SetModelName(modelName);
    data.SelectCorrespondence(activeName);
    const int made = FindSameCorrespondence(data, like);
    return made >= 0 ? data.GetCorrespondence(made) : nullptr;
}
