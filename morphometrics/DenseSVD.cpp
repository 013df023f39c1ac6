#include "morphometrics/DenseSVD.h"

#include "morphometrics/CDenseMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{

constexpr int kMaxSweeps = 30;

struct Rotation
{
    double c = 1;
    double s = 0;
    double r = 0;
};

// The rotation that turns (a, b) into (r, 0); the identity for (0, 0).
Rotation MakeRotation(double a, double b)
{
    const double r = std::sqrt(a * a + b * b);
    if (r == 0)
        return {};
    return {a / r, b / r, r};
}

// Two doubles in one register (the compilers' vector extension; SSE2 on x86-64), loaded and stored
// unaligned.
typedef double Double2 __attribute__((vector_size(16)));

Double2 Load2(const double* p)
{
    Double2 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store2(double* p, Double2 v)
{
    std::memcpy(p, &v, sizeof v);
}

// x' = c x + s y, y' = c y - s x over n elements.
void RotatePair(double* x, double* y, std::size_t n, const Rotation& g)
{
    const Double2 c = {g.c, g.c};
    const Double2 s = {g.s, g.s};
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const Double2 xi = Load2(x + i);
        const Double2 yi = Load2(y + i);
        Store2(x + i, c * xi + s * yi);
        Store2(y + i, c * yi - s * xi);
    }
    for (; i < n; ++i)
    {
        const double xi = x[i];
        const double yi = y[i];
        x[i] = g.c * xi + g.s * yi;
        y[i] = g.c * yi - g.s * xi;
    }
}

// y += a x over n elements.
void AddScaled(double* y, const double* x, double a, std::size_t n)
{
    const Double2 a2 = {a, a};
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2)
        Store2(y + i, Load2(y + i) + a2 * Load2(x + i));
    for (; i < n; ++i)
        y[i] += a * x[i];
}

// x . y over n elements, summed in two interleaved partial sums.
double DotProduct(const double* x, const double* y, std::size_t n)
{
    Double2 sums = {0, 0};
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2)
        sums += Load2(x + i) * Load2(y + i);
    double sum = sums[0] + sums[1];
    for (; i < n; ++i)
        sum += x[i] * y[i];
    return sum;
}

// The decomposition of a tall (m >= n) row-major matrix. ut holds the columns of U as rows (n x m), vt the
// rows of Vt (n x n); d and e are the diagonal and the superdiagonal (e[i] between columns i - 1 and i).
class CGolubKahan
{
public:
    CGolubKahan(const double* a, std::size_t m, std::size_t n)
        : m_m(m), m_n(n), m_w(a, a + m * n), m_ut(n * m, 0.0), m_vt(n * n, 0.0), m_d(n), m_e(n, 0.0),
          m_hLeft(n, 0.0), m_hRight(n, 0.0)
    {
    }

    bool Run()
    {
        Bidiagonalise();
        AccumulateV();
        AccumulateU();
        m_norm = 0;
        for (std::size_t i = 0; i < m_n; ++i)
            m_norm = std::max(m_norm, std::abs(m_d[i]) + std::abs(m_e[i]));
        for (std::size_t j = m_n; j-- > 0;)
            if (!Converge(j))
                return false;
        for (double v : m_d)
            if (!std::isfinite(v))
                return false;
        SortDecreasing();
        return true;
    }

    const std::vector<double>& Values() const { return m_d; }
    const std::vector<double>& UTransposed() const { return m_ut; }
    const std::vector<double>& Vt() const { return m_vt; }

private:
    double& W(std::size_t r, std::size_t c) { return m_w[r * m_n + c]; }

    // Householder vector of x (scaled in place by 1/scale, x[0] shifted by -beta); answers h = x0 beta -
    // sigma^2 with H = I + v v^T / h, and the new leading element beta * scale; h is 0 when x is zero.
    template <typename Get> double Reflect(std::size_t count, Get element, double& leading)
    {
        double scale = 0;
        for (std::size_t k = 0; k < count; ++k)
            scale += std::abs(element(k));
        if (scale == 0)
        {
            leading = 0;
            return 0;
        }
        double sigma2 = 0;
        for (std::size_t k = 0; k < count; ++k)
        {
            element(k) /= scale;
            sigma2 += element(k) * element(k);
        }
        const double f = element(0);
        const double beta = f > 0 ? -std::sqrt(sigma2) : std::sqrt(sigma2);
        element(0) = f - beta;
        leading = beta * scale;
        return f * beta - sigma2;
    }

    void Bidiagonalise()
    {
        std::vector<double> dots(m_n);
        for (std::size_t i = 0; i < m_n; ++i)
        {
            m_hLeft[i] = Reflect(
                m_m - i, [&](std::size_t k) -> double& { return W(i + k, i); }, m_d[i]);
            if (m_hLeft[i] != 0)
                ApplyLeft(i, dots);
            if (i + 1 < m_n)
            {
                m_hRight[i] = Reflect(
                    m_n - i - 1, [&](std::size_t k) -> double& { return W(i, i + 1 + k); }, m_e[i + 1]);
                if (m_hRight[i] != 0)
                    ApplyRight(i);
            }
        }
    }

    // Columns i + 1.. of rows i.. of W become H W, H from the vector stored in column i.
    void ApplyLeft(std::size_t i, std::vector<double>& dots)
    {
        std::fill(dots.begin() + i + 1, dots.end(), 0.0);
        const std::size_t count = m_n - i - 1;
        for (std::size_t r = i; r < m_m; ++r)
            AddScaled(&dots[i + 1], &W(r, i + 1), W(r, i), count);
        for (std::size_t j = i + 1; j < m_n; ++j)
            dots[j] /= m_hLeft[i];
        for (std::size_t r = i; r < m_m; ++r)
            AddScaled(&W(r, i + 1), &dots[i + 1], W(r, i), count);
    }

    // Rows i + 1.. of W become W H', H' from the vector stored in row i from column i + 1 on.
    void ApplyRight(std::size_t i)
    {
        const double* v = &W(i, i + 1);
        for (std::size_t r = i + 1; r < m_m; ++r)
            ApplyReflectionToRow(&W(r, i + 1), v, m_n - i - 1, m_hRight[i]);
    }

    // Vt = H'_(n-2) ... H'_0, multiplied from the last reflection back.
    void AccumulateV()
    {
        for (std::size_t i = 0; i < m_n; ++i)
            m_vt[i * m_n + i] = 1;
        for (std::size_t i = m_n - 1; i-- > 0;)
        {
            if (m_hRight[i] == 0)
                continue;
            const double* v = &W(i, i + 1);
            for (std::size_t q = i + 1; q < m_n; ++q)
                ApplyReflectionToRow(&m_vt[q * m_n + i + 1], v, m_n - i - 1, m_hRight[i]);
        }
    }

    // U^T = [I 0] H_(n-1) ... H_0, multiplied from the last reflection back.
    void AccumulateU()
    {
        for (std::size_t i = 0; i < m_n; ++i)
            m_ut[i * m_m + i] = 1;
        std::vector<double> v(m_m);
        for (std::size_t i = m_n; i-- > 0;)
        {
            if (m_hLeft[i] == 0)
                continue;
            for (std::size_t r = i; r < m_m; ++r)
                v[r] = W(r, i);
            for (std::size_t q = i; q < m_n; ++q)
                ApplyReflectionToRow(&m_ut[q * m_m + i], &v[i], m_m - i, m_hLeft[i]);
        }
    }

    static void ApplyReflectionToRow(double* row, const double* v, std::size_t count, double h)
    {
        AddScaled(row, v, DotProduct(row, v, count) / h, count);
    }

    bool IsZero(double value) const { return m_norm + std::abs(value) == m_norm; }

    double* VtRow(std::size_t k) { return &m_vt[k * m_n]; }
    double* UtRow(std::size_t k) { return &m_ut[k * m_m]; }

    // Drives singular value j to convergence; false after kMaxSweeps sweeps.
    bool Converge(std::size_t j)
    {
        for (int sweep = 0;; ++sweep)
        {
            std::size_t l = j;
            for (; l >= 1; --l)
            {
                if (IsZero(m_e[l]))
                {
                    m_e[l] = 0;
                    break;
                }
            }
            if (l == j)
                break;
            if (sweep == kMaxSweeps)
                return false;
            std::size_t q = j + 1;
            for (std::size_t t = j + 1; t-- > l;)
            {
                if (IsZero(m_d[t]))
                {
                    q = t;
                    break;
                }
            }
            if (q == j)
                ChaseUp(l, j);
            else if (q <= j)
                ChaseRight(q, j);
            else
                ShiftSweep(l, j);
        }
        if (m_d[j] < 0)
        {
            m_d[j] = -m_d[j];
            double* row = VtRow(j);
            for (std::size_t c = 0; c < m_n; ++c)
                row[c] = -row[c];
        }
        return true;
    }

    // d[j] is zero: rotations of columns t and j carry e[j] up and out of the block.
    void ChaseUp(std::size_t l, std::size_t j)
    {
        m_d[j] = 0;
        double f = m_e[j];
        m_e[j] = 0;
        for (std::size_t t = j; t-- > l;)
        {
            const Rotation g = MakeRotation(m_d[t], f);
            m_d[t] = g.r;
            if (t > l)
            {
                f = -g.s * m_e[t];
                m_e[t] = g.c * m_e[t];
            }
            RotatePair(VtRow(t), VtRow(j), m_n, g);
        }
    }

    // d[q] is zero: rotations of rows t and q carry e[q + 1] right and out of the block.
    void ChaseRight(std::size_t q, std::size_t j)
    {
        m_d[q] = 0;
        double f = m_e[q + 1];
        m_e[q + 1] = 0;
        for (std::size_t t = q + 1; t <= j; ++t)
        {
            const Rotation g = MakeRotation(m_d[t], f);
            m_d[t] = g.r;
            if (t < j)
            {
                f = -g.s * m_e[t + 1];
                m_e[t + 1] = g.c * m_e[t + 1];
            }
            RotatePair(UtRow(t), UtRow(q), m_m, g);
        }
    }

    // One implicit-shift QR sweep over the block l..j.
    void ShiftSweep(std::size_t l, std::size_t j)
    {
        const double t22 = m_d[j] * m_d[j] + m_e[j] * m_e[j];
        const double t11 = m_d[j - 1] * m_d[j - 1] + (j >= 2 ? m_e[j - 1] * m_e[j - 1] : 0.0);
        const double t12 = m_d[j - 1] * m_e[j];
        const double g = (t11 - t22) / 2;
        const double r = std::sqrt(g * g + t12 * t12);
        const double mu = g > 0 ? t22 + g - r : t22 + g + r;
        double y = m_d[l] * m_d[l] - mu;
        double z = m_d[l] * m_e[l + 1];
        for (std::size_t t = l; t < j; ++t)
        {
            Rotation rot = MakeRotation(y, z);
            if (t > l)
                m_e[t] = rot.r;
            const double dt = m_d[t];
            m_d[t] = rot.c * dt + rot.s * m_e[t + 1];
            m_e[t + 1] = rot.c * m_e[t + 1] - rot.s * dt;
            const double bulge = rot.s * m_d[t + 1];
            m_d[t + 1] = rot.c * m_d[t + 1];
            RotatePair(VtRow(t), VtRow(t + 1), m_n, rot);

            rot = MakeRotation(m_d[t], bulge);
            m_d[t] = rot.r;
            const double et = m_e[t + 1];
            m_e[t + 1] = rot.c * et + rot.s * m_d[t + 1];
            m_d[t + 1] = rot.c * m_d[t + 1] - rot.s * et;
            if (t + 1 < j)
            {
                z = rot.s * m_e[t + 2];
                m_e[t + 2] = rot.c * m_e[t + 2];
                y = m_e[t + 1];
            }
            RotatePair(UtRow(t), UtRow(t + 1), m_m, rot);
        }
    }

    // Insertion sort into decreasing order, carrying rows of ut and vt; a value moves only past strictly
    // smaller ones.
    void SortDecreasing()
    {
        for (std::size_t i = 1; i < m_n; ++i)
        {
            for (std::size_t k = i; k > 0 && m_d[k - 1] < m_d[k]; --k)
            {
                std::swap(m_d[k - 1], m_d[k]);
                std::swap_ranges(UtRow(k - 1), UtRow(k - 1) + m_m, UtRow(k));
                std::swap_ranges(VtRow(k - 1), VtRow(k - 1) + m_n, VtRow(k));
            }
        }
    }

    std::size_t m_m;
    std::size_t m_n;
    std::vector<double> m_w;
    std::vector<double> m_ut;
    std::vector<double> m_vt;
    std::vector<double> m_d;
    std::vector<double> m_e;
    std::vector<double> m_hLeft;
    std::vector<double> m_hRight;
    double m_norm = 0;
};

std::vector<double> Transposed(const double* a, std::size_t rows, std::size_t cols)
{
    std::vector<double> t(rows * cols);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c)
            t[c * rows + r] = a[r * cols + c];
    return t;
}

// target (rows x cols) = source (rows x cols), or its transpose when source is cols x rows.
void Fill(CDenseMatrix& target, const std::vector<double>& source, std::size_t rows, std::size_t cols,
          bool transpose)
{
    target.Resize(static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(cols), 0.0);
    if (rows * cols == 0)
        return;
    const std::vector<double> values = transpose ? Transposed(source.data(), cols, rows) : source;
    std::copy(values.begin(), values.end(), target.Data());
}

} // namespace

bool DenseSVD(const CDenseMatrix& a, CDenseMatrix& u, CDenseMatrix& s, CDenseMatrix& vt)
{
    const std::size_t m = a.GetRows();
    const std::size_t n = a.GetCols();
    const std::size_t k = std::min(m, n);
    CDenseMatrix uOut;
    CDenseMatrix sOut;
    CDenseMatrix vtOut;
    if (k == 0)
    {
        uOut.Resize(static_cast<std::uint32_t>(m), 0, 0.0);
        sOut.Resize(0, 1, 0.0);
        vtOut.Resize(0, static_cast<std::uint32_t>(n), 0.0);
    }
    else
    {
        const bool wide = m < n;
        const std::vector<double> tall = wide ? Transposed(a.Data(), m, n) : std::vector<double>();
        CGolubKahan svd(wide ? tall.data() : a.Data(), wide ? n : m, k);
        if (!svd.Run())
            return false;
        // Tall: U = ut^T, Vt = vt. Wide (A^T = U' S Vt'): U = Vt'^T, Vt = U'^T = ut'.
        Fill(uOut, wide ? svd.Vt() : svd.UTransposed(), m, k, true);
        Fill(vtOut, wide ? svd.UTransposed() : svd.Vt(), k, n, false);
        sOut.Resize(static_cast<std::uint32_t>(k), 1, 0.0);
        std::copy(svd.Values().begin(), svd.Values().end(), sOut.Data());
    }
    u = std::move(uOut);
    s = std::move(sOut);
    vt = std::move(vtOut);
    return true;
}
