/*
 * Computes A^T A from sparse rows in two stages: BuildPattern finds which entries exist and where
 * each product belongs, and Assemble adds up the values. Products are visited in one fixed loop
 * order (row, then p, then q from p on), so the list of places can be read in step with the loops;
 * a change to one loop must be made in the others. A system of the same structure skips the first
 * stage, and a failure leaves the object released.
 */
#include "transfer/NormalAssembler.h"

#include <algorithm>
#include <new>

void NormalAssembler::Release()
{
    m_normal = SparseMatrix();
    m_rowStarts.clear();
    m_columnIndices.clear();
    m_places.clear();
    m_valid = false;
}

// Compares the whole index arrays and not just their sizes, because m_places holds only for the
// same columns at the same positions. The values of the rows play no part.
bool NormalAssembler::HasPatternFor(const SparseRows& rows, int columns) const
{
    return m_valid && m_normal.columns == columns && rows.rowStarts == m_rowStarts &&
           rows.columnIndices == m_columnIndices;
}

bool NormalAssembler::BuildPattern(const SparseRows& rows, int columns)
{
    Release();
    const int count = rows.GetRowCount();
    // Has to come before the counting, which uses the columns as indices into starts.
    for (const int column : rows.columnIndices)
        if (column < 0 || column >= columns)
            return false;
    // Every product lands in column min(a, b) at row max(a, b): gather the rows of every column, then
    // sort them and drop repeats.
    std::vector<int> starts(static_cast<std::size_t>(columns) + 1, 0);
    std::size_t products = 0;
    for (int r = 0; r < count; ++r)
        for (int p = rows.rowStarts[r]; p < rows.rowStarts[r + 1]; ++p)
            for (int q = p; q < rows.rowStarts[r + 1]; ++q)
            {
                // Counted one slot higher, so that the running sum below turns starts[j] into the
                // beginning of column j: counts 2, 0, 3 become starts 0, 2, 2, 5.
                ++starts[std::min(rows.columnIndices[p], rows.columnIndices[q]) + 1];
                ++products;
            }
    for (int j = 0; j < columns; ++j)
        starts[j + 1] += starts[j];
    std::vector<int> gathered(products);
    // Write positions that advance per column; starts itself must stay unchanged for the sort
    // below.
    std::vector<int> next(starts.begin(), starts.end() - 1);
    for (int r = 0; r < count; ++r)
        for (int p = rows.rowStarts[r]; p < rows.rowStarts[r + 1]; ++p)
            for (int q = p; q < rows.rowStarts[r + 1]; ++q)
            {
                const int a = rows.columnIndices[p], b = rows.columnIndices[q];
                // A repeated column would put its mixed product on the diagonal once, where the
                // square of the sum needs it twice: values 2 and 3 would give 4 + 6 + 9 = 19
                // instead of 25.
                if (q > p && a == b)
                    return false;
                gathered[next[std::min(a, b)]++] = std::max(a, b);
            }
    SparseMatrix& normal = m_normal;
    normal.rows = normal.columns = columns;
    normal.flags = kSparseSymmetricLower;
    normal.columnStarts.assign(static_cast<std::size_t>(columns) + 1, 0);
    normal.rowIndices.reserve(products);
    for (int j = 0; j < columns; ++j)
    {
        const auto first = gathered.begin() + starts[j], last = gathered.begin() + starts[j + 1];
        std::sort(first, last);
        // Rows that share a column pair gather the same entry repeatedly; 2, 5, 5 is stored as 2,
        // 5.
        normal.rowIndices.insert(normal.rowIndices.end(), first, std::unique(first, last));
        normal.columnStarts[j + 1] = static_cast<int>(normal.rowIndices.size());
    }
    normal.rowIndices.shrink_to_fit();
    normal.values.assign(normal.rowIndices.size(), 0.0);
    m_places.reserve(products);
    for (int r = 0; r < count; ++r)
        for (int p = rows.rowStarts[r]; p < rows.rowStarts[r + 1]; ++p)
            for (int q = p; q < rows.rowStarts[r + 1]; ++q)
            {
                const int a = rows.columnIndices[p], b = rows.columnIndices[q];
                const int column = std::min(a, b);
                const auto first = normal.rowIndices.begin() + normal.columnStarts[column];
                const auto last = normal.rowIndices.begin() + normal.columnStarts[column + 1];
                // The search always hits, since the same loops gathered this row index. The place
                // counts from the start of rowIndices, so it indexes values directly.
                m_places.push_back(static_cast<int>(std::lower_bound(first, last, std::max(a, b)) -
                                                    normal.rowIndices.begin()));
            }
    m_rowStarts = rows.rowStarts;
    m_columnIndices = rows.columnIndices;
    // Set last, so that an allocation failure earlier on leaves the pattern marked invalid.
    m_valid = true;
    return true;
}

const SparseMatrix* NormalAssembler::Assemble(const SparseRows& rows, int columns)
{
    try
    {
        if (!HasPatternFor(rows, columns) && !BuildPattern(rows, columns))
        {
            Release();
            return nullptr;
        }
        std::vector<double>& values = m_normal.values;
        // A reused matrix still holds the sums of the previous system.
        std::fill(values.begin(), values.end(), 0.0);
        // Rows in ascending order: each entry's sum takes its products in the order of the rows.
        const int* place = m_places.data();
        const int count = rows.GetRowCount();
        for (int r = 0; r < count; ++r)
            for (int p = rows.rowStarts[r]; p < rows.rowStarts[r + 1]; ++p)
                for (int q = p; q < rows.rowStarts[r + 1]; ++q)
                    values[*place++] += rows.values[q] * rows.values[p];
        return &m_normal;
    }
    catch (const std::bad_alloc&)
    {
        // Memory can run out with the pattern half built, so everything is dropped and the next
        // call starts afresh.
        Release();
        return nullptr;
    }
}
