#pragma once

#include "landmarks/CLandmarkElement.h"
#include "landmarks/CLandmarkPoint.h"
#include "landmarks/CPatchControlGrid.h"
#include "landmarks/CTwoDimensionalArrayNoInit.h"

#include <vector>

// A patch over a grid of landmark points of any size: a grid of point indices (-1 for a cell without a
// point) and a grid of set flags of the same size. A cell is set when the user placed its point; the
// points of unset cells follow the surface through the set ones. The nine cells at rows 0, rows / 2,
// rows - 1 and columns 0, columns / 2, columns - 1 are the control cells.
class CFlexiblePatch : public CLandmarkElement
{
public:
    static constexpr int kDefaultSize = 15;
    // Largest number of rows or columns a grid may have.
    static constexpr int kMaxSize = 15;

    // A 15 x 15 grid, every index -1 and every flag false.
    CFlexiblePatch() { SetSize(kDefaultSize, kDefaultSize); }

    // True for the sizes the program makes and reads: 0 x 0, or odd sizes from 3 to kMaxSize each.
    static bool IsValidGridSize(int columns, int rows);

    // Allocates both grids; every index becomes -1 and every flag false.
    // Returns false, leaving both grids empty, when Allocate refuses the sizes.
    bool SetSize(int columns, int rows);
    int GetColumns() const { return m_indices.GetColumns(); }
    int GetRows() const { return m_indices.GetRows(); }

    // Cell accessors. Precondition: 0 <= row < rows, 0 <= column < columns.
    int GetPointIndex(int row, int column) const { return m_indices.At(row, column); }
    void SetPointIndex(int row, int column, int point) { m_indices.At(row, column) = point; }
    bool IsCellSet(int row, int column) const { return m_setFlags.At(row, column); }
    void SetCellSet(int row, int column, bool set) { m_setFlags.At(row, column) = set; }
    const CTwoDimensionalArrayNoInit<int>& GetPointIndices() const { return m_indices; }
    const CTwoDimensionalArrayNoInit<bool>& GetSetFlags() const { return m_setFlags; }

    // Sets every cell's point index to -1; the flags and the size stay.
    void ClearPointIndices();

    // True for the nine control cells (columns 0, columns / 2, columns - 1; rows likewise).
    bool IsControlCell(int column, int row) const;

    // For the first cell, row by row, that holds point p: set receives its set flag, control whether it
    // is a control cell. Both outputs become false first. Returns false when no cell holds p.
    bool FindPointCell(int p, bool& set, bool& control) const;

    // The patch control grid through the points of the nine control cells (positions and negated
    // normals), as CPatch::BuildControlGrid builds it for a patch: patch index 3r + c is the cell at row
    // (0, rows / 2, 2 (rows / 2))[c] and column (0, columns / 2, 2 (columns / 2))[r].
    // Out: grid - unchanged on failure.
    // Returns false when the grid is empty or a control cell holds no point of the list.
    bool BuildControlGrid(const std::vector<CLandmarkPoint>& points, CPatchControlGrid& grid) const;

    bool UsesPoint(int point) const override;
    void OnPointErased(int erased) override;
    void ReplacePointIndex(int oldIndex, int newIndex) override;
    // True when no cell holds -1 (an empty grid is complete).
    bool IsComplete() const override { return !UsesPoint(-1); }
    void CollectPointIndices(std::vector<int>& indices) const override;

    // Record: header, columns, rows, the indices row by row, then the set flags row by row (one byte
    // each). Read fails on a grid size IsValidGridSize refuses.
    bool Write(Toolbox::CGenericFile& file) const override;
    bool Read(Toolbox::CGenericFile& file) override;

    // Smallest size in bytes of a record of the given stream version.
    static unsigned MinimumRecordSize(unsigned version) { return MinimumHeaderSize(version) + 8; }

private:
    int CellCount() const { return GetColumns() * GetRows(); }
    int* IndexData() { return CellCount() > 0 ? m_indices[0] : nullptr; }
    const int* IndexData() const { return CellCount() > 0 ? m_indices[0] : nullptr; }

    CTwoDimensionalArrayNoInit<int> m_indices;
    CTwoDimensionalArrayNoInit<bool> m_setFlags;
};
