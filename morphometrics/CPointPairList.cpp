/*
 * Shifts stored point pairs and accumulates 3 x 3 outer-product sums over them, building each sum
 * in a local matrix before copying it to out, so an empty list gives zeros.
 */
#include "morphometrics/CPointPairList.h"

#include "morphometrics/CMatrix3x3.h"

void CPointPairList::Translate(const CVector3d& v)
{
    for (CPointPair& pair : m_pairs)
        pair.Translate(v);
}

CMatrix3x3& CPointPairList::SumOfSelfOuterProducts(CMatrix3x3& out) const
{
    CMatrix3x3 sum;
    CMatrix3x3 term;
    for (const CPointPair& pair : m_pairs)
    {
        const CVector3d p0 = pair.Get(0);
        const CVector3d p1 = pair.Get(1);
        sum.AddInPlace(p0.Outer(term, p0));
        sum.AddInPlace(p1.Outer(term, p1));
    }
    return out = sum;
}

CMatrix3x3& CPointPairList::SumOfCrossOuterProducts(CMatrix3x3& out) const
{
    CMatrix3x3 sum;
    CMatrix3x3 term;
    for (const CPointPair& pair : m_pairs)
    {
        const CVector3d p0 = pair.Get(0);
        const CVector3d p1 = pair.Get(1);
        // Adding both orders keeps the sum symmetric: (1, 0, 0) with (0, 2, 0) puts 2 at (0, 1)
        // and (1, 0).
        sum.AddInPlace(p0.Outer(term, p1));
        sum.AddInPlace(p1.Outer(term, p0));
    }
    return out = sum;
}
