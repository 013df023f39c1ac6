#pragma once

#include <cmath>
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

    // Right-hand side k becomes unit column k, for k < n.
    void SetIdentityRightHandSide()
    {
        for (int r = 0; r < m_n; ++r)
            m_rows[r][m_n + r] = T(1);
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
            EliminateBelow(i, d);
        }
        return det * static_cast<T>(swaps % 2 == 0 ? 1 : -1);
    }

    // As Eliminate; answers false at the first zero or non-finite pivot.
    bool EliminateChecked()
    {
        for (int i = 0; i < m_n; ++i)
        {
            SelectPivot(i);
            const T d = m_rows[i][i];
            if (d == T(0) || !std::isfinite(d))
                return false;
            EliminateBelow(i, d);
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

    // After a successful elimination: out[j][c] = element j of the solution of right-hand side c, for every
    // right-hand side at once, with the same arithmetic per element as BackSubstitute. out has n rows of
    // (width - n) elements. Returns false when an element is not finite.
    bool BackSubstituteAll(T* const* out)
    {
        const int k = m_width - m_n;
        bool finite = true;
        for (int j = m_n - 1; j >= 0; --j)
        {
            const T* row = m_rows[j];
            T* x = out[j];
            for (int c = 0; c < k; ++c)
                x[c] = row[m_n + c];
            for (int q = j + 1; q < m_n; ++q)
            {
                const T w = row[q];
                const T* xq = out[q];
                for (int c = 0; c < k; ++c)
                    x[c] -= w * xq[c];
            }
            const T pivot = row[j];
            for (int c = 0; c < k; ++c)
            {
                x[c] /= pivot;
                finite = finite && std::isfinite(x[c]);
            }
        }
        return finite;
    }

private:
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
        return 1;
    }

    // Divides row i from column i on by the pivot d, then removes column i from every row below.
    void EliminateBelow(int i, T d)
    {
        T* pivotRow = m_rows[i];
        for (int c = i; c < m_width; ++c)
            pivotRow[c] /= d;
        for (int j = i + 1; j < m_n; ++j)
        {
            T* row = m_rows[j];
            const T g = row[i];
            row[i] = T(0);
            if (g == T(0))
                continue;
            for (int c = i + 1; c < m_width; ++c)
                row[c] -= g * pivotRow[c];
        }
    }

    int m_n;
    int m_width;
    std::vector<T> m_store;
    std::vector<T*> m_rows;
};
