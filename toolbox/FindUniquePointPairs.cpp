/*
 * Walks both sets in step, with one hash table per set remembering the points kept so far, and
 * gathers the pairs whose two points are both new. The pairs build up in local lists that are
 * moved out only at the end.
 */
#include "toolbox/FindUniquePointPairs.h"

#include "toolbox/CSimplePointSet.h"
#include "toolbox/Hash.h"
#include "toolbox/PointKey.h"

bool FindUniquePointPairs(const CSimplePointSet& a, const CSimplePointSet& b,
                          std::vector<Toolbox::CPoint<float>>& keptA,
                          std::vector<Toolbox::CPoint<float>>& keptB)
{
    const int count = a.GetCount();
    if (count < 3 || count != b.GetCount())
        return false;

    // Tables sized by the count: a fixed large table cost more to set up than small fits take.
    const int buckets = 2 * count + 1;
    Hash<PointKey, Toolbox::CPoint<float>> hashA(buckets);
    Hash<PointKey, Toolbox::CPoint<float>> hashB(buckets);
    std::vector<Toolbox::CPoint<float>> listA;
    std::vector<Toolbox::CPoint<float>> listB;
    for (int i = 0; i < count; ++i)
    {
        if (a.IsMissing(i) || b.IsMissing(i))
            continue;
        const Toolbox::CPoint<float>& pa = *a.GetPoint(i);
        const Toolbox::CPoint<float>& pb = *b.GetPoint(i);
        // Both lookups come before either insert, so a pair dropped for its b-point does not leave
        // its a-point behind to block a later pair.
        if (hashA.Find(pa) >= 0 || hashB.Find(pb) >= 0)
            continue;
        if (hashA.Insert(pa) < 0 || hashB.Insert(pb) < 0)
            return false;
        listA.push_back(pa);
        listB.push_back(pb);
    }
    keptA = std::move(listA);
    keptB = std::move(listB);
    // The minimum of 3 was tested before dropping, so fewer pairs can come back with true.
    return true;
}
