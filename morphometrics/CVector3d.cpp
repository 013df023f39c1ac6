/*
 * Fills the caller's 3 x 3 matrix with the products of two vectors' components.
 */
#include "morphometrics/CVector3d.h"

#include "morphometrics/CMatrix3x3.h"

CMatrix3x3& CVector3d::Outer(CMatrix3x3& out, const CVector3d& v) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.At(r, c) = (*this)[r] * v[c];
    return out;
}
