#include "landmarks/CarryNewPairs.h"

#include "landmarks/CLandmarkData.h"

#include <algorithm>

namespace
{
using CCorrespondence = COneWayCurveCorrespondence;

// Index of the correspondence of data with the names of like; -1 when there is none.
int FindSame(const CLandmarkData& data, const CCorrespondence& like)
{
    for (int i = 0; i < data.GetNumberOfCorrespondences(); ++i)
    {
        const CCorrespondence* c = data.GetCorrespondence(i);
        if (c->GetNameA() == like.GetNameA() && c->GetNameB() == like.GetNameB())
            return i;
    }
    return -1;
}

// The correspondence of held with the names of like, made when held has none; the active one stays.
CCorrespondence* FindOrMake(CLandmarkData& held, const CCorrespondence& like)
{
    if (const int i = FindSame(held, like); i >= 0)
        return held.GetCorrespondence(i);
    const CCorrespondence* active = held.GetActiveCorrespondence();
    const std::string activeName = active != nullptr ? active->GetNameB() : std::string();
    const std::string modelName = held.GetModelName();
    held.SetModelName(like.GetNameA());
    held.SelectCorrespondence(like.GetNameB());
    held.SetModelName(modelName);
    held.SelectCorrespondence(activeName);
    const int made = FindSame(held, like);
    return made >= 0 ? held.GetCorrespondence(made) : nullptr;
}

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

// Carries the pairs of one correspondence of stored that its base lacks (null: all of them) into mine.
// Returns how many were carried and how many could not be.
struct SCarried
{
    int carried = 0;
    int dropped = 0;
};

SCarried CarryCorrespondence(const CCorrespondence& stored, const CCorrespondence* base,
                             CCorrespondence& mine, const CLandmarkData& baseData, const CLandmarkData& held)
{
    SCarried result;
    auto take = [&](bool isNew, bool same, bool free, auto set)
    {
        if (!isNew)
            return;
        if (same && free)
        {
            set();
            ++result.carried;
        }
        else
            ++result.dropped;
    };
    for (int i = 0; i < stored.GetNumberOfSinglePointPairs(); ++i)
    {
        const auto& p = stored.GetSinglePointPair(i);
        int b = -1;
        const bool isNew = (base == nullptr || base->FindSinglePointPair(p.a, p.b) < 0) &&
                           mine.FindSinglePointPair(p.a, p.b) < 0;
        take(isNew, SameSingle(baseData, held, p.a), !mine.FindB(p.a, b),
             [&] { mine.SetSinglePointPair(p.a, p.b); });
    }
    for (int i = 0; i < stored.GetNumberOfCurvePairs(); ++i)
    {
        const auto& p = stored.GetCurvePair(i);
        int b = -1;
        bool reversed = false;
        const bool isNew =
            (base == nullptr || base->FindCurvePair(p.a, p.b) < 0) && mine.FindCurvePair(p.a, p.b) < 0;
        take(isNew, SameCurve(baseData, held, p.a), !mine.FindCurveB(p.a, b, reversed),
             [&] { mine.SetCurvePair(p.a, p.b, p.reversed); });
    }
    for (int i = 0; i < stored.GetNumberOfPatchPairs(); ++i)
    {
        const auto& p = stored.GetPatchPair(i);
        int b = -1, rotation = 0;
        bool flip = false;
        const bool isNew =
            (base == nullptr || base->FindPatchPair(p.a, p.b) < 0) && mine.FindPatchPair(p.a, p.b) < 0;
        take(isNew, SamePatch(baseData, held, p.a), !mine.FindPatchB(p.a, b, flip, rotation),
             [&] { mine.SetPatchPair(p.a, p.b, p.flip, p.rotation); });
    }
    for (int i = 0; i < stored.GetNumberOfFlexiblePatchPairs(); ++i)
    {
        const auto& p = stored.GetFlexiblePatchPair(i);
        int b = -1;
        const bool isNew = (base == nullptr || base->FindFlexiblePatchPair(p.a, p.b) < 0) &&
                           mine.FindFlexiblePatchPair(p.a, p.b) < 0;
        take(isNew, SameFlexible(baseData, held, p.a), !mine.FindFlexiblePatchB(p.a, b),
             [&] { mine.SetFlexiblePatchPair(p.a, p.b); });
    }
    return result;
}

void AddName(std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}
} // namespace

CCarriedPairs CarryNewPairs(CLandmarkData& held, const CLandmarkData& base, const CLandmarkData& stored)
{
    CCarriedPairs result;
    for (int i = 0; i < stored.GetNumberOfCorrespondences(); ++i)
    {
        const CCorrespondence& theirs = *stored.GetCorrespondence(i);
        if (theirs.IsInvalid() || !theirs.HasPairs())
            continue;
        const int inBase = FindSame(base, theirs);
        const CCorrespondence* before = inBase >= 0 ? base.GetCorrespondence(inBase) : nullptr;
        // Tried on a copy first: a correspondence is made in held only when a pair joins it.
        CCorrespondence trial =
            FindSame(held, theirs) >= 0 ? *held.GetCorrespondence(FindSame(held, theirs)) : CCorrespondence();
        const SCarried tried = CarryCorrespondence(theirs, before, trial, base, held);
        if (tried.dropped > 0)
            AddName(result.dropped, theirs.GetNameB());
        if (tried.carried == 0)
            continue;
        if (CCorrespondence* mine = FindOrMake(held, theirs))
        {
            CarryCorrespondence(theirs, before, *mine, base, held);
            AddName(result.carried, theirs.GetNameB());
        }
        else
            AddName(result.dropped, theirs.GetNameB());
    }
    return result;
}
