#pragma once

#include <cassert>
#include <cstddef>
#include <limits>
#include <new>

// A rows-by-columns array in one block, row after row. Element (row, column) is element column of row
// row. An empty array has both sizes 0 and no block. Elements of plain types are left uninitialised by
// Allocate; CTwoDimensionalArray<T> sets them to zero.
template <typename T> class CTwoDimensionalArrayNoInit
{
public:
    CTwoDimensionalArrayNoInit() = default;

    CTwoDimensionalArrayNoInit(const CTwoDimensionalArrayNoInit& other) { CopyFrom(other); }

    CTwoDimensionalArrayNoInit& operator=(const CTwoDimensionalArrayNoInit& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    CTwoDimensionalArrayNoInit(CTwoDimensionalArrayNoInit&& other) noexcept { TakeFrom(other); }

    CTwoDimensionalArrayNoInit& operator=(CTwoDimensionalArrayNoInit&& other) noexcept
    {
        if (this != &other)
        {
            Free();
            TakeFrom(other);
        }
        return *this;
    }

    virtual ~CTwoDimensionalArrayNoInit() { Free(); }

    // Frees the array, then allocates columns x rows elements.
    // In:  columns, rows - each 0 or more; their product must not exceed kMaxElements.
    // Returns false, leaving the array empty, when a size is negative, the product is too large or the
    // memory cannot be had. Allocate(0, 0) succeeds and leaves an empty array.
    virtual bool Allocate(int columns, int rows)
    {
        Free();
        if (columns < 0 || rows < 0)
            return false;
        const long long count = static_cast<long long>(columns) * rows;
        if (count > kMaxElements)
            return false;
        if (count > 0)
        {
            m_block = new (std::nothrow) T[static_cast<std::size_t>(count)];
            if (!m_block)
                return false;
        }
        m_columns = columns;
        m_rows = rows;
        return true;
    }

    // Releases the block; both sizes become 0.
    virtual void Free()
    {
        delete[] m_block;
        m_block = nullptr;
        m_columns = 0;
        m_rows = 0;
    }

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    bool IsEmpty() const { return m_block == nullptr; }

    // Element (row, column). Precondition: 0 <= row < rows and 0 <= column < columns.
    T& At(int row, int column)
    {
        assert(IsInside(row, column) && "two-dimensional array index out of range");
        return m_block[static_cast<std::size_t>(row) * m_columns + column];
    }
    const T& At(int row, int column) const
    {
        assert(IsInside(row, column) && "two-dimensional array index out of range");
        return m_block[static_cast<std::size_t>(row) * m_columns + column];
    }

    // First element of row row (columns elements follow). Precondition: 0 <= row < rows.
    T* operator[](int row)
    {
        assert(row >= 0 && row < m_rows && "two-dimensional array row out of range");
        return m_block + static_cast<std::size_t>(row) * m_columns;
    }
    const T* operator[](int row) const
    {
        assert(row >= 0 && row < m_rows && "two-dimensional array row out of range");
        return m_block + static_cast<std::size_t>(row) * m_columns;
    }

    bool IsInside(int row, int column) const { return row >= 0 && row < m_rows && column >= 0 && column < m_columns; }

    // The largest number of elements Allocate accepts.
    static constexpr long long kMaxElements = std::numeric_limits<int>::max();

protected:
    T* m_block = nullptr;
    int m_columns = 0;
    int m_rows = 0;

private:
    void CopyFrom(const CTwoDimensionalArrayNoInit& other)
    {
        if (!CTwoDimensionalArrayNoInit::Allocate(other.m_columns, other.m_rows))
            return;
        const std::size_t count = static_cast<std::size_t>(m_columns) * m_rows;
        for (std::size_t i = 0; i < count; ++i)
            m_block[i] = other.m_block[i];
    }

    void TakeFrom(CTwoDimensionalArrayNoInit& other)
    {
        m_block = other.m_block;
        m_columns = other.m_columns;
        m_rows = other.m_rows;
        other.m_block = nullptr;
        other.m_columns = 0;
        other.m_rows = 0;
    }
};
