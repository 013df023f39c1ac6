#pragma once

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

// Gaussian elimination with partial pivoting of a square n x n matrix augmented by k right-hand sides, the
// working storage of MathMatrixBase's Solve, Invert and Determinant. The pivot row is normalised so that
// its pivot becomes 1, then subtracted from the rows below; back substitution follows per right-hand side.
// Rows are swapped by exchanging row pointers.
template <typename T> class MatrixElimination
{
public:
    // Copies the n x n matrix given by its row pointers; every right-hand side starts at 0.
    MatrixElimination(const T* const* rows, int n, int rhsCount)
        : m_n(n), m_width(n + rhsCount), m_store(static_cast<size_t>(n) * (n + rhsCount)), m_rows(n)
    {
        for (int r = 0; r < n; ++r)
        {
            m_rows[r] = m_store.data() + static_cast<size_t>(r) * m_width;
            for (int c = 0; c < n; ++c)
                m_rows[r][c] = rows[r][c];
        }
    }

    // Right-hand side k becomes the n values of b.
    void SetRightHandSide(int k, const T* b)
    {
        for (int r = 0; r < m_n; ++r)
            m_rows[r][m_n + k] = b[r];
    }

    // Runs the elimination and answers the signed determinant, accumulated in T. Stops at a zero pivot and
    // answers exactly 0 (the matrix is singular); the state is then unusable for back substitution.
    T Eliminate()
    {
        T det = T(1);
        int swaps = 0;
        for (int i = 0; i < m_n; ++i)
        {
            swaps += SelectPivot(i);
            const T d = m_rows[i][i];
            if (d == T(0))
                return T(0);
            det *= d;
            EliminateBelow(i, d, m_width);
        }
        return det * static_cast<T>(swaps % 2 == 0 ? 1 : -1);
    }

    // Eliminates with the n unit columns as right-hand sides (rhsCount n), kept in pivot order: right-hand
    // side k is the unit column of the row chosen as pivot k. Until its row becomes a pivot, a unit column
    // is zero outside that row, so step k touches right-hand sides 0..k only; the operations skipped are
    // exact (x - g * 0), so every element gets the arithmetic of one elimination per column.
    // Answers false at the first zero or non-finite pivot.
    bool EliminateForInverse()
    {
        m_origin.resize(m_n);
        for (int r = 0; r < m_n; ++r)
            m_origin[r] = r;
        for (int i = 0; i < m_n; ++i)
        {
            SelectPivot(i);
            const T d = m_rows[i][i];
            if (d == T(0) || !std::isfinite(d))
                return false;
            m_rows[i][m_n + i] = T(1);
            EliminateBelow(i, d, m_n + i + 1);
        }
        return true;
    }

    // After a successful elimination: x = the solution of right-hand side k (n values).
    void BackSubstitute(int k, T* x)
    {
        const int col = m_n + k;
        for (int j = m_n - 1; j >= 0; --j)
        {
            T* row = m_rows[j];
            x[j] = T(0);
            for (int q = j + 1; q < m_n; ++q)
                row[col] -= row[q] * x[q];
            x[j] = row[col] / row[j];
        }
    }

    // After EliminateForInverse: out (n rows of n) = the inverse, each element with the arithmetic of
    // BackSubstitute. Returns false when an element is not finite.
    bool BackSubstituteInverse(T* const* out)
    {
        std::vector<T> store(static_cast<size_t>(m_n) * m_n);
        std::vector<T*> x(m_n);
        bool finite = true;
        for (int j = m_n - 1; j >= 0; --j)
        {
            const T* row = m_rows[j];
            x[j] = store.data() + static_cast<size_t>(j) * m_n;
            T* xj = x[j];
            for (int c = 0; c < m_n; ++c)
                xj[c] = row[m_n + c];
            for (int q = j + 1; q < m_n; ++q)
            {
                SubtractScaled(xj, x[q], row[q], m_n);
            }
            const T pivot = row[j];
            for (int c = 0; c < m_n; ++c)
            {
                xj[c] /= pivot;
                finite = finite && std::isfinite(xj[c]);
            }
        }
        for (int j = 0; j < m_n; ++j)
            for (int k = 0; k < m_n; ++k)
                out[j][m_origin[k]] = x[j][k];
        return finite;
    }

private:
    // y -= a x over n elements, several at a time in one register (the compilers' vector extension);
    // every element gets the same single operation as in a plain loop.
    static void SubtractScaled(T* y, const T* x, T a, int n)
    {
        typedef T Vector __attribute__((vector_size(16)));
        constexpr int width = static_cast<int>(sizeof(Vector) / sizeof(T));
        Vector a4;
        for (int k = 0; k < width; ++k)
            a4[k] = a;
        int i = 0;
        for (; i + width <= n; i += width)
        {
            Vector xv;
            Vector yv;
            std::memcpy(&xv, x + i, sizeof xv);
            std::memcpy(&yv, y + i, sizeof yv);
            yv -= a4 * xv;
            std::memcpy(y + i, &yv, sizeof yv);
        }
        for (; i < n; ++i)
            y[i] -= a * x[i];
    }

    // Brings the row of the largest |W(j, i)|, j >= i, to row i (the earliest row among equal magnitudes);
    // answers 1 when rows were exchanged.
    int SelectPivot(int i)
    {
        int candidate = i;
        T best = std::abs(m_rows[i][i]);
        for (int j = i + 1; j < m_n; ++j)
        {
            const T value = std::abs(m_rows[j][i]);
            if (best < value && value != T(0))
            {
                candidate = j;
                best = value;
            }
        }
        if (candidate == i)
            return 0;
        std::swap(m_rows[i], m_rows[candidate]);
        if (!m_origin.empty())
            std::swap(m_origin[i], m_origin[candidate]);
        return 1;
    }

    // Divides row i from column i up to column end by the pivot d, then removes column i from every row
    // below over the same columns.
    void EliminateBelow(int i, T d, int end)
    {
        T* pivotRow = m_rows[i];
        for (int c = i; c < end; ++c)
            pivotRow[c] /= d;
        for (int j = i + 1; j < m_n; ++j)
        {
            T* row = m_rows[j];
            const T g = row[i];
            row[i] = T(0);
            if (g == T(0))
                continue;
            SubtractScaled(row + i + 1, pivotRow + i + 1, g, end - i - 1);
        }
    }

    int m_n;
    int m_width;
    std::vector<T> m_store;
    std::vector<T*> m_rows;
    // Original row index of each current row; kept only by EliminateForInverse.
    std::vector<int> m_origin;
};
