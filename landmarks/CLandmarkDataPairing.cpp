// CLandmarkData: completing a correspondence directly or through a third specimen.

#include "landmarks/CLandmarkData.h"

#include "landmarks/ReconcileBothWays.h"
#include "landmarks/SameFileTitle.h"

namespace
{
using CCorrespondence = COneWayCurveCorrespondence;

int Modulo4(int q)
{
    return ((q % 4) + 4) % 4;
}

// Sets in ca and cb the pairs of a's and b's primitives that s (a -> x) and t (b -> x) both pair with the
// same primitive of x.
void ComposeThrough(const CCorrespondence& s, const CCorrespondence& t, CCorrespondence& ca,
                    CCorrespondence& cb)
{
    for (int i = 0; i < s.GetNumberOfSinglePointPairs(); ++i)
    {
        const CCorrespondence::CPairing& pair = s.GetSinglePointPair(i);
        int b = -1;
        if (!t.FindA(pair.b, b))
            continue;
        ca.SetSinglePointPair(pair.a, b);
        cb.SetSinglePointPair(b, pair.a);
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
    }
    for (int i = 0; i < s.GetNumberOfPatchPairs(); ++i)
    {
        const CCorrespondence::CPatchPairing& pair = s.GetPatchPair(i);
        int b = -1, q2 = 0;
        bool f2 = false;
        if (!t.FindPatchA(pair.b, b, f2, q2))
            continue;
        const int q1 = pair.rotation;
        if (pair.flip == f2)
        {
            ca.SetPatchPair(pair.a, b, false, Modulo4(q2 - q1));
            cb.SetPatchPair(b, pair.a, false, Modulo4(q1 - q2));
        }
        else
        {
            ca.SetPatchPair(pair.a, b, true, Modulo4(-q1 - q2));
            cb.SetPatchPair(b, pair.a, true, Modulo4(q1 + q2));
        }
    }
}
} // namespace

void CLandmarkData::CompleteCorrespondence(CLandmarkData& other, std::vector<std::string>* names)
{
    if (SameFileTitle(m_modelName, other.m_modelName))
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
    // Both are set here: a null correspondence always reconciles.
    for (const CCorrespondence& s : m_correspondences)
    {
        if (SameFileTitle(s.GetNameB(), ca->GetNameB()))
            continue;
        const CCorrespondence* t = other.GetCorrespondence(other.FindCorrespondence(s.GetNameB()));
        if (!t)
            continue;
        if (names)
            names->push_back(s.GetNameB());
        ComposeThrough(s, *t, *ca, *cb);
        ca->SetModified(true);
        cb->SetModified(true);
        return;
    }
}
