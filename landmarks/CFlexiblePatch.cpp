/*
 * Keeps a patch's grid of landmark point indices and its matching grid of set flags, and turns the
 * nine control cells into a patch control grid. SetSize creates both grids together, and Write and
 * Read take the cell count of both from the index grid, so the two must stay the same size. Point
 * bookkeeping and stream transfer treat a grid as one flat array starting at its first row.
 */
#include "landmarks/CFlexiblePatch.h"

#include "landmarks/CPatch.h"

#include "toolbox/CGenericFile.h"

bool CFlexiblePatch::IsValidGridSize(int columns, int rows)
{
    if (columns == 0 && rows == 0)
        return true;
    // An odd size has a true middle line: for 15 the middle is 7 and twice that is 14, the last
    // index.
    auto valid = [](int n) { return n >= 3 && n <= kMaxSize && n % 2 == 1; };
    return valid(columns) && valid(rows);
}

bool CFlexiblePatch::SetSize(int columns, int rows)
{
    if (!m_indices.Allocate(columns, rows) || !m_setFlags.Allocate(columns, rows))
    {
        // The index grid may already be allocated when the flag grid is refused, so both are freed
        // to keep their sizes equal.
        m_indices.Free();
        m_setFlags.Free();
        return false;
    }
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            m_indices.At(r, c) = -1;
            m_setFlags.At(r, c) = false;
        }
    }
    return true;
}

void CFlexiblePatch::ClearPointIndices()
{
    int* data = IndexData();
    for (int i = 0; i < CellCount(); ++i)
        data[i] = -1;
}

bool CFlexiblePatch::IsControlCell(int column, int row) const
{
    const int columns = GetColumns(), rows = GetRows();
    const bool controlColumn = column == 0 || column == columns / 2 || column == columns - 1;
    const bool controlRow = row == 0 || row == rows / 2 || row == rows - 1;
    return controlColumn && controlRow;
}

bool CFlexiblePatch::FindPointCell(int p, bool& set, bool& control) const
{
    set = false;
    control = false;
    for (int r = 0; r < GetRows(); ++r)
    {
        for (int c = 0; c < GetColumns(); ++c)
        {
            // The first match ends the search, so with a repeated point the later cells have no
            // say; p = -1 finds the first cell without a point.
            if (m_indices.At(r, c) == p)
            {
                set = m_setFlags.At(r, c);
                control = IsControlCell(c, r);
                return true;
            }
        }
    }
    return false;
}

bool CFlexiblePatch::BuildControlGrid(const std::vector<CLandmarkPoint>& points, CPatchControlGrid& grid) const
{
    if (CellCount() == 0)
        return false;
    const int rows[3] = {0, GetRows() / 2, 2 * (GetRows() / 2)};
    const int columns[3] = {0, GetColumns() / 2, 2 * (GetColumns() / 2)};
    std::array<Toolbox::CRay<float>, 9> rays;
    for (int k = 0; k < 9; ++k)
    {
        // The row varies fastest: in a 15 x 15 grid k = 5 gives row rows[2] = 14 and column
        // columns[1] = 7.
        const int row = rows[k % 3], column = columns[k / 3];
        // An even size fails here: 4 rows give 0, 2 and 4, and row 4 lies outside.
        if (!m_indices.IsInside(row, column))
            return false;
        const int index = m_indices.At(row, column);
        if (index < 0 || index >= static_cast<int>(points.size()))
            return false;
        rays[k] = Toolbox::CRay<float>(points[index].position, -points[index].normal);
    }
    grid = CPatch::ControlGridThrough(rays);
    return true;
}

bool CFlexiblePatch::UsesPoint(int point) const
{
    return ArrayUses(IndexData(), CellCount(), point);
}

void CFlexiblePatch::OnPointErased(int erased)
{
    ArrayOnPointErased(IndexData(), CellCount(), erased);
}

void CFlexiblePatch::ReplacePointIndex(int oldIndex, int newIndex)
{
    ArrayReplace(IndexData(), CellCount(), oldIndex, newIndex);
}

void CFlexiblePatch::CollectPointIndices(std::vector<int>& indices) const
{
    const int* data = IndexData();
    indices.insert(indices.end(), data, data + CellCount());
}

bool CFlexiblePatch::Write(Toolbox::CGenericFile& file) const
{
    const int columns = GetColumns(), rows = GetRows();
    const unsigned cells = static_cast<unsigned>(CellCount());
    if (!WriteHeader(file) || !file.WriteInt(&columns) || !file.WriteInt(&rows))
        return false;
    if (cells == 0)
        return true;
    return file.WriteIntArray(m_indices[0], cells) && file.WriteBoolArray(m_setFlags[0], cells);
}

bool CFlexiblePatch::Read(Toolbox::CGenericFile& file)
{
    int columns = 0, rows = 0;
    if (!ReadHeader(file) || !file.ReadInt(&columns) || !file.ReadInt(&rows))
        return false;
    // The size is checked before SetSize, so a damaged record cannot ask for more than 15 x 15
    // cells.
    if (!IsValidGridSize(columns, rows) || !SetSize(columns, rows))
        return false;
    const unsigned cells = static_cast<unsigned>(CellCount());
    if (cells == 0)
        return true;
    // If this fails, the new size stays and the cells may be only partly filled.
    return file.ReadIntArray(m_indices[0], cells) && file.ReadBoolArray(m_setFlags[0], cells);
}
