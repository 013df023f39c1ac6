#pragma once

#include <cassert>
#include <vector>

// A float matrix addressed as m[r][c] with rows firstRow..lastRow and columns firstCol..lastCol (both
// inclusive), kept in one contiguous block. Rows and columns below the first ones are allocated but unused,
// so that every row pointer points into the block. Movable; not copyable, since the row table points into
// its own block.
class COneBasedMatrix
{
public:
    COneBasedMatrix() = default;
    COneBasedMatrix(int firstRow, int lastRow, int firstCol, int lastCol)
        : m_firstRow(firstRow), m_lastRow(lastRow), m_firstCol(firstCol), m_lastCol(lastCol)
    {
        assert(firstRow >= 0 && firstCol >= 0 && "first indices must not be negative");
        const int rowCount = lastRow >= 0 ? lastRow + 1 : 0;
        const int rowLength = lastCol >= 0 ? lastCol + 1 : 0;
        m_block.assign(static_cast<std::size_t>(rowCount) * rowLength, 0.0f);
        m_rows.resize(rowCount);
        for (int r = 0; r < rowCount; ++r)
            m_rows[r] = m_block.data() + static_cast<std::size_t>(r) * rowLength;
    }
    COneBasedMatrix(const COneBasedMatrix&) = delete;
    COneBasedMatrix& operator=(const COneBasedMatrix&) = delete;
    COneBasedMatrix(COneBasedMatrix&&) = default;
    COneBasedMatrix& operator=(COneBasedMatrix&&) = default;

    // Row r, for firstRow <= r <= lastRow; index it with firstCol <= c <= lastCol.
    float* operator[](int r)
    {
        assert(r >= m_firstRow && r <= m_lastRow && "row index out of range");
        return m_rows[r];
    }
    const float* operator[](int r) const
    {
        assert(r >= m_firstRow && r <= m_lastRow && "row index out of range");
        return m_rows[r];
    }

    int GetFirstRow() const { return m_firstRow; }
    int GetLastRow() const { return m_lastRow; }
    int GetFirstCol() const { return m_firstCol; }
    int GetLastCol() const { return m_lastCol; }

private:
    int m_firstRow = 1;
    int m_lastRow = 0;
    int m_firstCol = 1;
    int m_lastCol = 0;
    std::vector<float> m_block;
    std::vector<float*> m_rows;
};
