// CLandmarkData: completing a correspondence directly or through a third specimen.

#include "landmarks/CLandmarkData.h"

#include "landmarks/ReconcileBothWays.h"
#include "landmarks/TurnPatchPairingRound.h"

#include <utility>

namespace
{
using CCorrespondence = COneWayCurveCorrespondence;

int Modulo4(int q)
{
    return ((q % 4) + 4) % 4;
}

// The quarter turns a stored rotation makes, as OrientPatchGrid reads it: modulo 4, none when negative.
int Turns(int rotation)
{
    return rotation < 0 ? 0 : rotation % 4;
}

// Sets in ca and cb the pairs of a's and b's primitives that s (a -> x) and t (b -> x) both pair with the
// same primitive of x. Returns the number of pairs set.
int ComposeThrough(const CCorrespondence& s, const CCorrespondence& t, CCorrespondence& ca,
                   CCorrespondence& cb)
{
    int composed = 0;
    for (int i = 0; i < s.GetNumberOfSinglePointPairs(); ++i)
    {
        const CCorrespondence::CPairing& pair = s.GetSinglePointPair(i);
        int b = -1;
        if (!t.FindA(pair.b, b))
            continue;
        ca.SetSinglePointPair(pair.a, b);
        cb.SetSinglePointPair(b, pair.a);
        ++composed;
    }
    for (int i = 0; i < s.GetNumberOfCurvePairs(); ++i)
    {
        const CCorrespondence::CCurvePairing& pair = s.GetCurvePair(i);
        int b = -1;
        bool reversed = false;
        if (!t.FindCurveA(pair.b, b, reversed))
            continue;
        ca.SetCurvePair(pair.a, b, pair.reversed != reversed);
        cb.SetCurvePair(b, pair.a, pair.reversed != reversed);
        ++composed;
    }
    for (int i = 0; i < s.GetNumberOfPatchPairs(); ++i)
    {
        const CCorrespondence::CPatchPairing& pair = s.GetPatchPair(i);
        int b = -1, q2 = 0;
        bool f2 = false;
        if (!t.FindPatchA(pair.b, b, f2, q2))
            continue;
        // A patch pair (a, b, flip, q) says that a's grid, mirrored (when flip) and then turned q quarter
        // turns, matches b's grid as stored. With a -> x as (f1, q1) and b -> x as (f2, q2), b is a
        // carried to x and back from x: flipped when exactly one of the two flips, turned by q1 - q2 when
        // b's pair has no flip and by q2 - q1 when it has. The pair back from b to a is its inverse: the
        // same when flipped, the opposite turn otherwise.
        const bool flip = pair.flip != f2;
        const int q1 = Turns(pair.rotation);
        const CCorrespondence::CPatchPairing there(pair.a, b, flip,
                                                   Modulo4(f2 ? Turns(q2) - q1 : q1 - Turns(q2)));
        const CCorrespondence::CPatchPairing back = TurnPatchPairingRound(there);
        ca.SetPatchPair(there.a, there.b, there.flip, there.rotation);
        cb.SetPatchPair(back.a, back.b, back.flip, back.rotation);
        ++composed;
    }
    return composed;
}
} // namespace

void CLandmarkData::CompleteCorrespondence(CLandmarkData& other, std::vector<std::string>* names)
{
    if (m_modelKey == other.m_modelKey)
    {
        if (names)
            names->push_back(m_modelName);
        return;
    }
    CCorrespondence* ca = GetActiveCorrespondence();
    CCorrespondence* cb = other.GetActiveCorrespondence();
    if (ReconcileBothWays(ca, cb))
    {
        if (names)
        {
            names->push_back(m_modelName);
            names->push_back(other.m_modelName);
        }
        return;
    }
    // Both are set here: a null correspondence always reconciles. The third specimen is the first that
    // both sets were paired with and through which at least one pair composes: a specimen both were
    // only shown beside (an empty correspondence) must not hide the atlas they share.
    for (int i = 0; i < GetNumberOfCorrespondences(); ++i)
    {
        const CCorrespondence& s = m_correspondences[static_cast<std::size_t>(i)];
        if (!IsOwnCorrespondence(i) || s.GetTitleKeyB() == ca->GetTitleKeyB())
            continue;
        const CCorrespondence* t = other.GetCorrespondence(other.FindCorrespondenceByKey(s.GetTitleKeyB()));
        if (!t)
            continue;
        CCorrespondence composedA = *ca;
        CCorrespondence composedB = *cb;
        if (ComposeThrough(s, *t, composedA, composedB) == 0)
            continue;
        if (names)
            names->push_back(s.GetNameB());
        *ca = std::move(composedA);
        *cb = std::move(composedB);
        ca->SetModified(true);
        cb->SetModified(true);
        return;
    }
}
