/*
 * Builds, transposes and multiplies compressed-column matrices, mainly to turn a least-squares
 * system into its normal matrix. Entries arrive as column maps, triplets or rows, and each builder
 * leaves the rows within a column ascending. The functions that return a matrix hand over
 * ownership and report a refused input or exhausted memory as null, so callers test the pointer
 * and need not catch. A general matrix stores every entry given, while a product stores its lower
 * triangle only.
 */
#include "transfer/SparseMatrix.h"

#include <algorithm>
#include <new>

namespace
{

// The column starts begin at zero so that callers can count entries into them. Callers that append
// pass 0 entries. Allocation may throw, so this is called inside their try blocks.
std::unique_ptr<SparseMatrix> MakeMatrix(int rows, int columns, int entries, int flags)
{
    auto matrix = std::make_unique<SparseMatrix>();
    matrix->rows = rows;
    matrix->columns = columns;
    matrix->flags = flags;
    matrix->columnStarts.assign(static_cast<std::size_t>(columns) + 1, 0);
    matrix->rowIndices.resize(entries);
    matrix->values.resize(entries);
    return matrix;
}

} // namespace

void SparseTimesVector(const SparseMatrix& a, const double* x, double* y)
{
    // y is cleared before x is read, so the two must not overlap. Each x value is then spread over
    // the rows of its column.
    std::fill(y, y + a.rows, 0.0);
    for (int j = 0; j < a.columns; ++j)
    {
        const double xj = x[j];
        for (int p = a.columnStarts[j]; p < a.columnStarts[j + 1]; ++p)
            y[a.rowIndices[p]] += a.values[p] * xj;
    }
}

std::unique_ptr<SparseMatrix> CopySparseMatrix(const SparseMatrix& a)
{
    try
    {
        return std::make_unique<SparseMatrix>(a);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

std::unique_ptr<SparseMatrix> SparseFromColumnMaps(const SparseColumnMaps& maps, int rows, int flags)
{
    try
    {
        std::size_t entries = 0;
        for (const auto& column : maps)
        {
            // The map is ordered, so its first and last keys bound all the others.
            if (!column.empty() && (column.begin()->first < 0 || column.rbegin()->first >= rows))
                return nullptr;
            entries += column.size();
        }
        auto matrix = MakeMatrix(rows, static_cast<int>(maps.size()), static_cast<int>(entries), flags);
        int position = 0;
        for (std::size_t j = 0; j < maps.size(); ++j)
        {
            // An empty column gets the same start as the column after it.
            matrix->columnStarts[j] = position;
            for (const auto& [row, value] : maps[j])
            {
                matrix->rowIndices[position] = row;
                matrix->values[position] = value;
                ++position;
            }
        }
        matrix->columnStarts[maps.size()] = position;
        return matrix;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

std::unique_ptr<SparseMatrix> SparseFromTriplets(std::vector<SparseTriplet>& triplets, int rows, int columns,
                                                 int flags)
{
    // The check comes before the sort, so a refused list keeps its order; an accepted one is left
    // sorted for the caller.
    for (const SparseTriplet& t : triplets)
        if (t.row < 0 || t.row >= rows || t.column < 0 || t.column >= columns)
            return nullptr;
    try
    {
        // The sort must be stable: entries at one place stay in the order given, and the loop
        // below keeps the last of them. Values 5 then 7 at row 2, column 1 store 7.
        std::stable_sort(triplets.begin(), triplets.end(),
                         [](const SparseTriplet& a, const SparseTriplet& b)
                         { return a.column < b.column || (a.column == b.column && a.row < b.row); });
        auto matrix = MakeMatrix(rows, columns, 0, flags);
        matrix->rowIndices.reserve(triplets.size());
        matrix->values.reserve(triplets.size());
        for (std::size_t p = 0; p < triplets.size(); ++p)
        {
            const SparseTriplet& t = triplets[p];
            if (p + 1 < triplets.size() && triplets[p + 1].row == t.row && triplets[p + 1].column == t.column)
                continue; // a later entry at the same place replaces this one
            matrix->rowIndices.push_back(t.row);
            matrix->values.push_back(t.value);
            // Counts go one slot late so that the running sum below turns them into starts:
            // columns of 2, 0 and 1 entries give 0, 2, 0, 1 and then 0, 2, 2, 3.
            ++matrix->columnStarts[t.column + 1];
        }
        for (int j = 0; j < columns; ++j)
            matrix->columnStarts[j + 1] += matrix->columnStarts[j];
        return matrix;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

std::unique_ptr<SparseMatrix> TransposeFromRows(const SparseRows& rows, int columns)
{
    try
    {
        const int count = rows.GetRowCount();
        auto t = MakeMatrix(columns, count, static_cast<int>(rows.columnIndices.size()), kSparseGeneral);
        // The rows become columns, so their starts serve unchanged. Entries not yet closed by
        // EndRow belong to no row and would be left outside every column.
        t->columnStarts = rows.rowStarts;
        for (int r = 0; r < count; ++r)
        {
            // Rows hold a handful of entries: an insertion sort puts them in ascending order.
            for (int p = rows.rowStarts[r]; p < rows.rowStarts[r + 1]; ++p)
            {
                const int column = rows.columnIndices[p];
                if (column < 0 || column >= columns)
                    return nullptr;
                // Slots before p are sorted and slot p is still unwritten, so shifting larger
                // columns up by one loses nothing. Columns 4, 1, 3 become 1, 4 and then 1, 3, 4.
                int q = p;
                for (; q > rows.rowStarts[r] && t->rowIndices[q - 1] > column; --q)
                {
                    t->rowIndices[q] = t->rowIndices[q - 1];
                    t->values[q] = t->values[q - 1];
                }
                t->rowIndices[q] = column;
                t->values[q] = rows.values[p];
            }
        }
        return t;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

std::unique_ptr<SparseMatrix> TransposeSparse(const SparseMatrix& a)
{
    // Such a matrix equals its transpose. Transposing the stored half would turn the lower
    // triangle into an upper one and contradict the flags.
    if (a.flags & kSparseSymmetric)
        return CopySparseMatrix(a);
    try
    {
        auto t = MakeMatrix(a.columns, a.rows, a.GetEntryCount(), a.flags);
        // Count the entries of every row of A, which become the columns of the transpose.
        for (int p = 0; p < a.GetEntryCount(); ++p)
            ++t->columnStarts[a.rowIndices[p] + 1];
        for (int r = 0; r < a.rows; ++r)
            t->columnStarts[r + 1] += t->columnStarts[r];
        // One write position per result column, advanced as entries arrive; it is a separate copy
        // so that the column starts stay intact. The last start is only an end mark and is left
        // out.
        std::vector<int> next(t->columnStarts.begin(), t->columnStarts.end() - 1);
        // Walking A's columns in ascending order keeps the rows of every result column ascending.
        for (int j = 0; j < a.columns; ++j)
        {
            for (int p = a.columnStarts[j]; p < a.columnStarts[j + 1]; ++p)
            {
                const int q = next[a.rowIndices[p]]++;
                t->rowIndices[q] = j;
                t->values[q] = a.values[p];
            }
        }
        return t;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// Result column q is the sum of A's columns t, each scaled by B's entry (t, q). The product must
// really be symmetric, as At A is, because the part above the diagonal is dropped without a check.
// For A with rows (1, 2) and (3, 4), column 0 stores 10 and 14 and column 1 stores 20.
std::unique_ptr<SparseMatrix> MultiplySparse(const SparseMatrix& a, const SparseMatrix& b)
{
    if (a.rows != b.columns || a.columns != b.rows || (a.flags & kSparseSymmetric) ||
        (b.flags & kSparseLower))
        return nullptr;
    try
    {
        auto c = MakeMatrix(a.rows, b.columns, 0, kSparseSymmetricLower);
        // A dense accumulator for one result column, with the list of rows it touched.
        std::vector<double> accumulator(a.rows, 0.0);
        // mark[r] equal to q means that accumulator[r] already belongs to column q. Stale sums are
        // reset on first touch, so the whole accumulator need not be cleared for each column.
        std::vector<int> mark(a.rows, -1);
        std::vector<int> touched;
        for (int q = 0; q < b.columns; ++q)
        {
            touched.clear();
            for (int pb = b.columnStarts[q]; pb < b.columnStarts[q + 1]; ++pb)
            {
                const int t = b.rowIndices[pb];
                const double beta = b.values[pb];
                for (int pa = a.columnStarts[t]; pa < a.columnStarts[t + 1]; ++pa)
                {
                    const int r = a.rowIndices[pa];
                    // Entries above the diagonal are the mirror of ones stored in an earlier
                    // column.
                    if (r < q)
                        continue;
                    if (mark[r] != q)
                    {
                        mark[r] = q;
                        accumulator[r] = 0.0;
                        touched.push_back(r);
                    }
                    accumulator[r] += a.values[pa] * beta;
                }
            }
            // Rows were touched in the order A's columns brought them, so they are sorted to keep
            // the ascending rule. A sum that cancels to zero is still stored.
            std::sort(touched.begin(), touched.end());
            for (int r : touched)
            {
                c->rowIndices.push_back(r);
                c->values.push_back(accumulator[r]);
            }
            c->columnStarts[q + 1] = static_cast<int>(c->rowIndices.size());
        }
        return c;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
