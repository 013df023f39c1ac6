/*
 * Runs GSL's decomposition on the program's own matrices and builds two helpers on it.
 * SingularValueDecomposition copies the input to GSL storage, decomposes it there and copies back
 * after its checks; InverseSquareRoot and SingularValues3x3 call it and read the diagonal of s.
 * Results are gathered in locals first, so a false return leaves the caller's outputs alone.
 */
#include "morphometrics/SingularValueDecomposition.h"

#include "morphometrics/GslMatrixBridge.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>

#include <cmath>
#include <limits>

bool SingularValueDecomposition(const MathMatrixBase<double>& a, MathMatrixBase<double>& u,
                                MathMatrixBase<double>& s, MathMatrixBase<double>& vt)
{
    const int m = a.GetRows();
    const int n = a.GetCols();
    if (n < 1 || m < n)
        return false;
    GslMatrixPtr work = ToGslMatrix(a);
    GslMatrixPtr v = MakeGslMatrix(n, n);
    GslVectorPtr values = MakeGslVector(n);
    GslVectorPtr scratch = MakeGslVector(n);
    if (!work || !v || !values || !scratch)
        return false;
    // GSL overwrites work with U, and v receives V itself rather than its transpose, hence the
    // Transpose below.
    if (gsl_linalg_SV_decomp(work.get(), v.get(), values.get(), scratch.get()) != GSL_SUCCESS)
        return false;
    MathMatrixBase<double> sOut(n, n);
    for (int i = 0; i < n; ++i)
    {
        sOut.SetValue(i, i, gsl_vector_get(values.get(), i));
        if (!std::isfinite(sOut.GetValue(i, i)))
            return false;
    }
    MathMatrixBase<double> vtOut;
    FromGslMatrix(*v, vtOut);
    vtOut.Transpose();
    FromGslMatrix(*work, u);
    s = sOut;
    vt = vtOut;
    return true;
}

bool InverseSquareRoot(const MathMatrixBase<double>& a, MathMatrixBase<double>& out)
{
    MathMatrixBase<double> u;
    MathMatrixBase<double> s;
    MathMatrixBase<double> vt;
    if (a.GetRows() != a.GetCols() || !SingularValueDecomposition(a, u, s, vt))
        return false;
    // Values below the rank tolerance n * eps * largest make a numerically singular matrix.
    const double tolerance = s.GetRows() * std::numeric_limits<double>::epsilon() * s.GetValue(0, 0);
    for (int i = 0; i < s.GetRows(); ++i)
    {
        // The comparison is strict, so a zero matrix, with value and tolerance both 0, is refused
        // before the division below. For n = 3 and a largest value of 2 the tolerance is about
        // 1.3e-15.
        if (!(s.GetValue(i, i) > tolerance))
            return false;
        // For a = diag(4, 9) the values 9 and 4 become 1/3 and 1/2, and the final product is
        // diag(1/2, 1/3).
        s.SetValue(i, i, 1 / std::sqrt(s.GetValue(i, i)));
    }
    // U S' scales the columns of U; only the product with Vt needs a full multiplication.
    for (int r = 0; r < u.GetRows(); ++r)
        for (int c = 0; c < u.GetCols(); ++c)
            u.At(r, c) *= s.GetValue(c, c);
    u.MultiplyInPlace(vt);
    for (int r = 0; r < u.GetRows(); ++r)
        for (int c = 0; c < u.GetCols(); ++c)
            if (!std::isfinite(u.GetValue(r, c)))
                return false;
    out = u;
    return true;
}

bool SingularValues3x3(const MathMatrixBase<float>& m, double values[3])
{
    // Reads a 3 x 3 block without checking the size of m, so m must have at least three rows and
    // columns.
    MathMatrixBase<double> d(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            d.SetValue(r, c, m.GetValue(r, c));
    MathMatrixBase<double> u;
    MathMatrixBase<double> s;
    MathMatrixBase<double> vt;
    if (!SingularValueDecomposition(d, u, s, vt))
        return false;
    for (int k = 0; k < 3; ++k)
        values[k] = s.GetValue(k, k);
    return true;
}
