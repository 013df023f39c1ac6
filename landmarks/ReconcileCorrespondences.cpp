/*
 * Prunes one record against its opposite with a single walk shared by the four kinds of pair: each
 * kind hands the walk small functions that count, read, check and remove its pairs. Only p is
 * changed, q is just searched. The tests for null, names and emptiness come before the first walk,
 * so a refused call leaves p as it was.
 */
#include "landmarks/ReconcileCorrespondences.h"

#include "landmarks/COneWayCurveCorrespondence.h"
#include "landmarks/SameFileTitle.h"

namespace
{
// Walks one kind of p: count, pair i's (a, b), whether q maps b back to a, and the removal of pair i.
template <typename Count, typename Pair, typename MapsBack, typename Remove>
void KeepPairsMappedBack(Count count, Pair pair, MapsBack mapsBack, Remove remove)
{
    // i moves on only when a pair stays, because removing pair i brings the next one to the same
    // index, and the count is asked anew each round. With three pairs of which the second fails, i
    // runs 0, 1, 1, and the old third pair is tested at 1.
    int i = 0;
    while (i < count())
    {
        const auto [a, b] = pair(i);
        if (mapsBack(a, b))
            ++i;
        else
            remove(i);
    }
}
} // namespace

bool ReconcileCorrespondences(COneWayCurveCorrespondence* p, const COneWayCurveCorrespondence* q)
{
    if (!p || !q)
        return true;
    if (!SameFileTitle(p->GetNameB(), q->GetNameA()) || !SameFileTitle(p->GetNameA(), q->GetNameB()))
        return false;
    // One empty side is not refused: when only q is empty, nothing maps back and p loses all its
    // pairs.
    if (!p->HasPairs() && !q->HasPairs())
        return false;
    using C = COneWayCurveCorrespondence;
    // The pair (2, 5) of p stays only if q takes 5 to 2; it goes when q takes 5 to 3 or has no
    // pair for 5.
    KeepPairsMappedBack([&] { return p->GetNumberOfSinglePointPairs(); },
                        [&](int i) { return std::pair(p->GetSinglePointPair(i).a, p->GetSinglePointPair(i).b); },
                        [&](int a, int b) {
                            int back = 0;
                            return q->FindB(b, back) && back == a;
                        },
                        [&](int i) { p->RemoveSinglePointPair(i); });
    KeepPairsMappedBack([&] { return p->GetNumberOfCurvePairs(); },
                        [&](int i) { return std::pair(p->GetCurvePair(i).a, p->GetCurvePair(i).b); },
                        [&](int a, int b) {
                            // The lookup fills reversed, but only back is compared; the same holds
                            // for a patch's flip and rotation below.
                            int back = 0;
                            bool reversed = false;
                            return q->FindCurveB(b, back, reversed) && back == a;
                        },
                        [&](int i) { p->RemoveCurvePair(i); });
    KeepPairsMappedBack([&] { return p->GetNumberOfPatchPairs(); },
                        [&](int i) { return std::pair(p->GetPatchPair(i).a, p->GetPatchPair(i).b); },
                        [&](int a, int b) {
                            int back = 0, rotation = 0;
                            bool flip = false;
                            return q->FindPatchB(b, back, flip, rotation) && back == a;
                        },
                        [&](int i) { p->RemovePatchPair(i); });
    KeepPairsMappedBack([&] { return p->GetNumberOfFlexiblePatchPairs(); },
                        [&](int i) {
                            const C::CPairing& pair = p->GetFlexiblePatchPair(i);
                            return std::pair(pair.a, pair.b);
                        },
                        [&](int a, int b) {
                            int back = 0;
                            return q->FindFlexiblePatchB(b, back) && back == a;
                        },
                        [&](int i) { p->RemoveFlexiblePatchPair(i); });
    return true;
}
