#pragma once

#include <cassert>
#include <concepts>

template <typename T> class MathMatrixBase;

// Defined in SymmetricEigen.h; declared here for MathMatrixBase<float>::SymmetricEigen.
bool SymmetricEigen(const MathMatrixBase<float>& matrix, MathMatrixBase<float>& eigenvectors,
                    MathMatrixBase<float>& eigenvalues);

// A small dense matrix of T stored row by row: a table of row pointers, each row its own array of
// GetCols() elements. Copies are deep. Element (r, c) is row r, column c with 0 <= r < rows and
// 0 <= c < cols; a column vector is an n x 1 matrix. Nothing checks indices or shapes at run time: callers
// pass compatible shapes. A failed allocation throws std::bad_alloc.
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
