/*
 * Copies the matrix into a CDenseMatrix for DenseSVD, then corrects signs and sorts on local
 * copies, so u, s and v are written only after the decomposition has succeeded.
 */
#include "morphometrics/SVD3x3.h"

#include "morphometrics/CDenseMatrix.h"
#include "morphometrics/CMatrix3x3.h"
#include "morphometrics/DenseSVD.h"

#include <algorithm>
#include <array>

bool SVD3x3(const CMatrix3x3& a, CMatrix3x3& u, CVector3d& s, CMatrix3x3& v)
{
    CDenseMatrix dense(3, 3);
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t c = 0; c < 3; ++c)
            dense.At(r, c) = a.At(r, c);
    CDenseMatrix du;
    CDenseMatrix ds;
    CDenseMatrix dvt;
    if (!DenseSVD(dense, du, ds, dvt))
        return false;

    CMatrix3x3 uRaw;
    CMatrix3x3 vRaw;
    CVector3d sRaw;
    for (std::uint32_t r = 0; r < 3; ++r)
    {
        sRaw[r] = ds.At(r, 0);
        for (std::uint32_t c = 0; c < 3; ++c)
        {
            uRaw.At(r, c) = du.At(r, c);
            vRaw.At(r, c) = dvt.At(r, c);
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        const double agreement =
            uRaw.At(0, k) * vRaw.At(k, 0) + uRaw.At(1, k) * vRaw.At(k, 1) + uRaw.At(2, k) * vRaw.At(k, 2);
        if (agreement < 0)
        {
            // Negating both the value and its row leaves the product U diag(s) V unchanged. For
            // diag(3, 1, -2) the raw values 3, 2, 1 become 3, -2, 1.
            sRaw[k] = -sRaw[k];
            for (int c = 0; c < 3; ++c)
                vRaw.At(k, c) = -vRaw.At(k, c);
        }
    }
    std::array<int, 3> order = {0, 1, 2};
    // The sign step can break the decreasing order: 3, -2, 1 gives order = {0, 2, 1}. The columns
    // of u and the rows of v must follow the same permutation as the values.
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) { return sRaw[i] > sRaw[j]; });
    for (int l = 0; l < 3; ++l)
    {
        s[l] = sRaw[order[l]];
        for (int r = 0; r < 3; ++r)
        {
            u.At(r, l) = uRaw.At(r, order[l]);
            v.At(l, r) = vRaw.At(order[l], r);
        }
    }
    return true;
}
