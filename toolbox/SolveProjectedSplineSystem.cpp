#include "toolbox/SolveProjectedSplineSystem.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

extern "C"
{
    void dgeqrf_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work,
                 const int* lwork, int* info);
    void dormqr_(const char* side, const char* trans, const int* m, const int* n, const int* k,
                 const double* a, const int* lda, const double* tau, double* c, const int* ldc, double* work,
                 const int* lwork, int* info);
    void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info);
    void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info);
    void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
                 const int* ldb, int* info);
    void dtrtrs_(const char* uplo, const char* trans, const char* diag, const int* n, const int* nrhs,
                 const double* a, const int* lda, double* b, const int* ldb, int* info);
    void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
                const double* beta, double* c, const int* ldc);
    void dlarft_(const char* direct, const char* storev, const int* n, const int* k, const double* v,
                 const int* ldv, const double* tau, double* t, const int* ldt);
    void dsymm_(const char* side, const char* uplo, const int* m, const int* n, const double* alpha,
                const double* a, const int* lda, const double* b, const int* ldb, const double* beta,
                double* c, const int* ldc);
    void dtrmm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m,
                const int* n, const double* alpha, const double* a, const int* lda, double* b,
                const int* ldb);
    void dsyr2k_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
                 const double* a, const int* lda, const double* b, const int* ldb, const double* beta,
                 double* c, const int* ldc);
}

namespace
{

// Column-major copy of a row-major GSL matrix.
std::vector<double> ColumnMajor(const gsl_matrix& m)
{
    std::vector<double> out(m.size1 * m.size2);
    for (std::size_t r = 0; r < m.size1; ++r)
        for (std::size_t c = 0; c < m.size2; ++c)
            out[c * m.size1 + r] = gsl_matrix_get(&m, r, c);
    return out;
}

// The Householder reflectors of P (n x m) and the products with them.
class CAffineQr
{
public:
    CAffineQr(const gsl_matrix& affine)
        : m_n(int(affine.size1)), m_m(int(affine.size2)), m_qr(ColumnMajor(affine)), m_tau(m_m)
    {
        int info = 0;
        double size = 0;
        const int query = -1;
        dgeqrf_(&m_n, &m_m, m_qr.data(), &m_n, m_tau.data(), &size, &query, &info);
        std::vector<double> work(std::max<std::size_t>(1, std::size_t(size)));
        const int lwork = int(work.size());
        dgeqrf_(&m_n, &m_m, m_qr.data(), &m_n, m_tau.data(), work.data(), &lwork, &info);
        m_ok = info == 0;
    }

    bool IsOk() const { return m_ok; }

    // C (rows x cols, leading dimension ldc) := Q' C or Q C (side 'L'), C Q (side 'R', trans 'N').
    bool Apply(char side, char trans, int rows, int cols, double* c, int ldc) const
    {
        int info = 0;
        double size = 0;
        const int query = -1;
        dormqr_(&side, &trans, &rows, &cols, &m_m, m_qr.data(), &m_n, m_tau.data(), c, &ldc, &size, &query,
                &info);
        std::vector<double> work(std::max<std::size_t>(1, std::size_t(size)));
        const int lwork = int(work.size());
        dormqr_(&side, &trans, &rows, &cols, &m_m, m_qr.data(), &m_n, m_tau.data(), c, &ldc, work.data(),
                &lwork, &info);
        return info == 0;
    }

    // The reflectors as one block, Q = I - V T V': V (n x m, unit lower trapezoidal, column-major) and
    // T (m x m, upper triangular).
    void BlockReflector(std::vector<double>& v, std::vector<double>& t) const
    {
        v.assign(std::size_t(m_n) * m_m, 0.0);
        for (int c = 0; c < m_m; ++c)
        {
            v[std::size_t(c) * m_n + c] = 1.0;
            for (int r = c + 1; r < m_n; ++r)
                v[std::size_t(c) * m_n + r] = m_qr[std::size_t(c) * m_n + r];
        }
        t.assign(std::size_t(m_m) * m_m, 0.0);
        dlarft_("F", "C", &m_n, &m_m, v.data(), &m_n, m_tau.data(), t.data(), &m_m);
    }

    // Solves R1 X = B in place (B: m x cols, leading dimension ldb).
    bool SolveR(int cols, double* b, int ldb) const
    {
        int info = 0;
        dtrtrs_("U", "N", "N", &m_m, &cols, m_qr.data(), &m_n, b, &ldb, &info);
        return info == 0;
    }

private:
    int m_n, m_m;
    std::vector<double> m_qr, m_tau;
    bool m_ok = false;
};

// The lower triangle of kernel := Q' K Q, reading only the lower triangle of K. With Q = I - V T V' and
// Y = K V T, Z = T' V' Y: Q' K Q = K - Y2 V' - V Y2' where Y2 = Y - V Z / 2, one symmetric rank-2m update
// of the triangle (the two products with Q applied one after the other pass the whole square four times).
void Project(const CAffineQr& qr, gsl_matrix& kernel, int m)
{
    const int n = int(kernel.size1), lda = int(kernel.tda);
    std::vector<double> v, t;
    qr.BlockReflector(v, t);
    std::vector<double> y(std::size_t(n) * m), z(std::size_t(m) * m);
    const double one = 1.0, zero = 0.0, minusOne = -1.0, minusHalf = -0.5;
    dsymm_("L", "L", &n, &m, &one, kernel.data, &lda, v.data(), &n, &zero, y.data(), &n);
    dtrmm_("R", "U", "N", "N", &n, &m, &one, t.data(), &m, y.data(), &n);
    dgemm_("T", "N", &m, &m, &n, &one, v.data(), &n, y.data(), &n, &zero, z.data(), &m);
    dtrmm_("L", "U", "T", "N", &m, &m, &one, t.data(), &m, z.data(), &m);
    dgemm_("N", "N", &n, &m, &m, &minusHalf, v.data(), &n, z.data(), &m, &one, y.data(), &n);
    dsyr2k_("L", "N", &n, &m, &minusOne, v.data(), &n, y.data(), &n, &one, kernel.data, &lda);
}

// The lower triangle of kernel := Q' K Q, then that of its trailing (n - m)-square block := the Cholesky
// factor of sign times that block. False when a LAPACK call fails or the block is not definite.
bool ProjectAndFactorise(const CAffineQr& qr, gsl_matrix& kernel, int m, double sign)
{
    const int n = int(kernel.size1), s = n - m, lda = int(kernel.tda);
    double* k = kernel.data; // symmetric: its row-major storage is also its column-major storage
    if (!qr.IsOk())
        return false;
    Project(qr, kernel, m);
    double* block = k + std::size_t(m) * lda + m;
    for (int c = 0; c < s; ++c)
        for (int r = c; r < s; ++r)
            block[std::size_t(c) * lda + r] *= sign;
    int info = 0;
    dpotrf_("L", &s, block, &lda, &info);
    return info == 0;
}

GslMatrixPtr Solve(gsl_matrix& kernel, const gsl_matrix& affine, const gsl_matrix& targets, double sign)
{
    const int n = int(kernel.size1), m = int(affine.size2), d = int(targets.size2), s = n - m;
    const int lda = int(kernel.tda);
    const double* k = kernel.data;
    const CAffineQr qr(affine);
    if (!ProjectAndFactorise(qr, kernel, m, sign))
        return nullptr;
    std::vector<double> z = ColumnMajor(targets); // Q' Y
    if (!qr.Apply('L', 'T', n, d, z.data(), n))
        return nullptr;

    // sign * Q2' K Q2 c = sign * Q2' Y through the factor.
    const double* block = k + std::size_t(m) * lda + m;
    std::vector<double> w(std::size_t(n) * d, 0.0);
    for (int c = 0; c < d; ++c)
        for (int r = 0; r < s; ++r)
            w[std::size_t(c) * n + m + r] = sign * z[std::size_t(c) * n + m + r];
    int info = 0;
    dpotrs_("L", &s, &d, block, &lda, w.data() + m, &n, &info);
    if (info != 0)
        return nullptr;

    // Q1' K W = (Q' K Q)(m..n-1, 0..m-1)' c, the lower block left by the factorisation; then
    // R1 A = Q1' Y - Q1' K W.
    const double minusOne = -1.0, one = 1.0;
    dgemm_("T", "N", &m, &d, &s, &minusOne, k + m, &lda, w.data() + m, &n, &one, z.data(), &n);
    if (!qr.SolveR(d, z.data(), n) || !qr.Apply('L', 'N', n, d, w.data(), n))
        return nullptr;

    GslMatrixPtr coefficients = MakeGslMatrix(std::size_t(n + m), std::size_t(d));
    if (!coefficients)
        return nullptr;
    for (int c = 0; c < d; ++c)
    {
        for (int r = 0; r < n; ++r)
            gsl_matrix_set(coefficients.get(), r, c, w[std::size_t(c) * n + r]);
        for (int r = 0; r < m; ++r)
            gsl_matrix_set(coefficients.get(), n + r, c, z[std::size_t(c) * n + r]);
    }
    for (std::size_t i = 0; i < coefficients->size1 * coefficients->size2; ++i)
        if (!std::isfinite(coefficients->data[i]))
            return nullptr;
    return coefficients;
}

GslMatrixPtr Bending(gsl_matrix& kernel, const gsl_matrix& affine, double sign)
{
    const int n = int(kernel.size1), m = int(affine.size2), s = n - m, lda = int(kernel.tda);
    const CAffineQr qr(affine);
    if (!ProjectAndFactorise(qr, kernel, m, sign))
        return nullptr;
    double* block = kernel.data + std::size_t(m) * lda + m;
    int info = 0;
    dpotri_("L", &s, block, &lda, &info);
    if (info != 0)
        return nullptr;
    // Q [0 0; 0 (Q2' K Q2)^-1] Q', the inverse's lower triangle mirrored.
    GslMatrixPtr bending = MakeGslMatrix(std::size_t(n), std::size_t(n));
    if (!bending)
        return nullptr;
    double* b = bending->data;
    for (int c = 0; c < s; ++c)
        for (int r = c; r < s; ++r)
        {
            const double value = sign * block[std::size_t(c) * lda + r];
            b[std::size_t(m + c) * n + m + r] = value;
            b[std::size_t(m + r) * n + m + c] = value;
        }
    if (!qr.Apply('L', 'N', n, n, b, n) || !qr.Apply('R', 'T', n, n, b, n))
        return nullptr;
    for (std::size_t i = 0; i < std::size_t(n) * n; ++i)
        if (!std::isfinite(b[i]))
            return nullptr;
    return bending;
}

} // namespace

GslMatrixPtr ProjectedBendingMatrix(gsl_matrix& kernel, const gsl_matrix& affine, double sign)
{
    if (kernel.size1 != kernel.size2 || affine.size1 != kernel.size1 || affine.size2 >= affine.size1)
        return nullptr;
    try
    {
        return Bending(kernel, affine, sign);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

GslMatrixPtr SolveProjectedSplineSystem(gsl_matrix& kernel, const gsl_matrix& affine,
                                        const gsl_matrix& targets, double sign)
{
    if (kernel.size1 != kernel.size2 || affine.size1 != kernel.size1 || targets.size1 != kernel.size1 ||
        affine.size2 >= affine.size1)
        return nullptr;
    try
    {
        return Solve(kernel, affine, targets, sign);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
