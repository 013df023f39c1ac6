#pragma once

#include "toolbox/MatrixElimination.h"

#include <cassert>
#include <concepts>
#include <utility>

template <typename T> class MathMatrixBase;

// Defined in SymmetricEigen.h; declared here for MathMatrixBase<float>::SymmetricEigen.
bool SymmetricEigen(const MathMatrixBase<float>& matrix, MathMatrixBase<float>& eigenvectors,
                    MathMatrixBase<float>& eigenvalues);

// A small dense matrix of T stored row by row: a table of row pointers, each row its own array of
// GetCols() elements. Copies are deep. Element (r, c) is row r, column c with 0 <= r < rows and
// 0 <= c < cols; a column vector is an n x 1 matrix. Nothing checks indices or shapes at run time: callers
// pass compatible shapes. A failed allocation throws std::bad_alloc; nothing else throws.
template <typename T> class MathMatrixBase
{
public:
    // A 0 x 0 matrix with no storage.
    MathMatrixBase() = default;

    // A rows x cols matrix of zeros. rows, cols >= 0.
    MathMatrixBase(int rows, int cols) : m_rows(rows), m_cols(cols)
    {
        Allocate();
        SetZero();
    }

    // A rows x cols matrix whose element (r, c) is values[r * cols + c] (row-major order).
    // In: values - rows * cols elements.
    MathMatrixBase(int rows, int cols, const T* values) : m_rows(rows), m_cols(cols)
    {
        Allocate();
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                m_data[r][c] = values[r * m_cols + c];
    }

    MathMatrixBase(const MathMatrixBase& other) { CopyFrom(other); }

    // Frees this matrix's storage and copies other's dimensions and elements. A source with no rows or no
    // columns leaves this 0 x 0 without storage. Self-assignment changes nothing.
    MathMatrixBase& operator=(const MathMatrixBase& other)
    {
        if (this != &other)
        {
            FreeRows();
            CopyFrom(other);
        }
        return *this;
    }

    virtual ~MathMatrixBase() { FreeRows(); }

    int GetRows() const { return m_rows; }
    int GetCols() const { return m_cols; }

    // Element (row, col).
    T& At(int row, int col) { return m_data[row][col]; }
    const T& At(int row, int col) const { return m_data[row][col]; }
    T GetValue(int row, int col) const { return m_data[row][col]; }
    void SetValue(int row, int col, T value) { m_data[row][col] = value; }

    // Replaces this rows x cols matrix by its cols x rows transpose.
    void Transpose()
    {
        MathMatrixBase result(m_cols, m_rows);
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                result.m_data[c][r] = m_data[r][c];
        Swap(result);
    }

    // this = this * other. Each element is summed from 0 over k = 0..GetCols()-1 in that order, in T.
    // In: other - GetCols() x p (its row count is not checked). Cost: rows * cols * p.
    void MultiplyInPlace(const MathMatrixBase& other)
    {
        MathMatrixBase result(m_rows, other.m_cols);
        for (int i = 0; i < m_rows; ++i)
        {
            T* out = result.m_data[i];
            for (int k = 0; k < m_cols; ++k)
            {
                const T a = m_data[i][k];
                const T* b = other.m_data[k];
                for (int j = 0; j < other.m_cols; ++j)
                    out[j] += a * b[j];
            }
        }
        Swap(result);
    }

    // A new matrix this * other, summed as MultiplyInPlace; this is unchanged.
    MathMatrixBase Multiply(const MathMatrixBase& other) const
    {
        MathMatrixBase product(*this);
        product.MultiplyInPlace(other);
        return product;
    }

    // Solves this * x = b by Gaussian elimination with partial pivoting (a row replaces the pivot candidate
    // only when its magnitude is strictly larger, so the earliest of equal rows wins); this is unchanged.
    // In:  this - square n x n; b - n values.
    // Out: x - n values; written only when the answer is nonzero.
    // Returns the signed determinant of this; exactly 0 when a pivot column is zero (the matrix is singular
    // and x is left as it was). Cost: n^3 / 3.
    T Solve(const T* b, T* x) const
    {
        MatrixElimination<T> elimination(m_data, m_rows, 1);
        elimination.SetRightHandSide(0, b);
        const T det = elimination.Eliminate();
        if (det != T(0))
            elimination.BackSubstitute(0, x);
        return det;
    }

    // Replaces this square matrix by its inverse: one elimination with partial pivoting (as Solve) carries
    // every unit column at once, then one back substitution for all columns; each element gets the same
    // arithmetic as a Solve of its unit column.
    // Returns false, leaving the matrix unchanged, when a pivot is zero or not finite or the inverse is not
    // finite. Cost: n^3.
    bool Invert() requires std::same_as<T, float>
    {
        const int n = m_rows;
        MatrixElimination<T> elimination(m_data, n, n);
        if (!elimination.EliminateForInverse())
            return false;
        MathMatrixBase inverse(n, n);
        if (!elimination.BackSubstituteInverse(inverse.m_data))
            return false;
        Swap(inverse);
        return true;
    }

    // The determinant of this square matrix (Solve's answer; 0 for a singular matrix). Cost: n^3 / 3.
    double Determinant() const requires std::same_as<T, double>
    {
        MatrixElimination<T> elimination(m_data, m_rows, 0);
        return elimination.Eliminate();
    }

    // A new matrix this + other, element by element. In: other - the same dimensions as this.
    MathMatrixBase Add(const MathMatrixBase& other) const requires std::same_as<T, double>
    {
        return Combine(other, [](T a, T b) { return a + b; });
    }

    // A new matrix this - other, element by element. In: other - the same dimensions as this.
    MathMatrixBase Subtract(const MathMatrixBase& other) const requires std::same_as<T, float>
    {
        return Combine(other, [](T a, T b) { return a - b; });
    }

    // Eigenvalues and eigenvectors of this symmetric n x n float matrix by cyclic Jacobi rotations; see
    // SymmetricEigen.h. this is not changed.
    // Out: eigenvectors - n x n, column k the unit eigenvector of eigenvalue k;
    //      eigenvalues - n x 1, unsorted. Both unchanged on failure.
    // Returns false when the matrix is not square or the rotations do not converge within 50 sweeps.
    bool SymmetricEigen(MathMatrixBase& eigenvectors,
                        MathMatrixBase& eigenvalues) const requires std::same_as<T, float>
    {
        return ::SymmetricEigen(*this, eigenvectors, eigenvalues);
    }

protected:
    // Takes other's dimensions and a deep copy of its elements; 0 x 0 without storage when other has no
    // rows or no columns. The caller has freed this matrix's rows.
    void CopyFrom(const MathMatrixBase& other)
    {
        delete[] m_data;
        m_data = nullptr;
        if (other.m_rows == 0 || other.m_cols == 0)
        {
            m_rows = 0;
            m_cols = 0;
            return;
        }
        m_rows = other.m_rows;
        m_cols = other.m_cols;
        Allocate();
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                m_data[r][c] = other.m_data[r][c];
    }

    // Frees every row and the table; the dimensions keep their values until new storage is installed.
    void FreeRows()
    {
        if (!m_data)
            return;
        for (int r = 0; r < m_rows; ++r)
            delete[] m_data[r];
        delete[] m_data;
        m_data = nullptr;
    }

    void SetZero()
    {
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                m_data[r][c] = T(0);
    }

    // Exchanges dimensions and storage with other.
    void Swap(MathMatrixBase& other)
    {
        std::swap(m_rows, other.m_rows);
        std::swap(m_cols, other.m_cols);
        std::swap(m_data, other.m_data);
    }

    template <typename Op> MathMatrixBase Combine(const MathMatrixBase& other, Op op) const
    {
        MathMatrixBase result(m_rows, m_cols);
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                result.m_data[r][c] = op(m_data[r][c], other.m_data[r][c]);
        return result;
    }

    // Allocates the table and rows for the current dimensions; elements are left uninitialised.
    void Allocate()
    {
        assert(m_rows >= 0 && m_cols >= 0 && "matrix dimensions must not be negative");
        m_data = new T*[m_rows]();
        try
        {
            for (int r = 0; r < m_rows; ++r)
                m_data[r] = new T[m_cols];
        }
        catch (...)
        {
            FreeRows();
            throw;
        }
    }

    int m_rows = 0;
    int m_cols = 0;
    T** m_data = nullptr;
};

// A rows x cols float matrix with every element 1.
inline MathMatrixBase<float> CreateOnesMatrix(int rows, int cols)
{
    MathMatrixBase<float> ones(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            ones.SetValue(r, c, 1.0f);
    return ones;
}
