#pragma once

#include <map>
#include <memory>
#include <vector>

// A sparse matrix in compressed-column form, 0-based. Column j's entries occupy positions
// [columnStarts[j], columnStarts[j + 1]) of rowIndices and values, rows ascending in every matrix the
// operations below make. A symmetric matrix stores its lower triangle only.
struct SparseMatrix
{
    int columns = 0;
    int rows = 0;
    int flags = 0;
    std::vector<int> columnStarts; // columns + 1 entries
    std::vector<int> rowIndices;
    std::vector<double> values;

    int GetEntryCount() const { return columnStarts.empty() ? 0 : columnStarts.back(); }
};

// Flag bits: double values, symmetric, lower triangle stored.
inline constexpr int kSparseDouble = 2048;
inline constexpr int kSparseSymmetric = 8;
inline constexpr int kSparseLower = 1;
// An equation matrix (general) and a normal matrix (symmetric, lower triangle).
inline constexpr int kSparseGeneral = kSparseDouble;
inline constexpr int kSparseSymmetricLower = kSparseDouble | kSparseSymmetric | kSparseLower;

// The assembly form: one ordered map per column from row index to value.
using SparseColumnMaps = std::vector<std::map<int, double>>;

// y = A x over the stored entries (a symmetric matrix contributes its stored entries only).
// In: x - A.columns values. Out: y - A.rows values, zeroed first.
void SparseTimesVector(const SparseMatrix& a, const double* x, double* y);

// A copy of A; null when memory runs out.
std::unique_ptr<SparseMatrix> CopySparseMatrix(const SparseMatrix& a);

// A matrix with one column per map, rows ascending, `rows` rows and the given flags; null when memory
// runs out or a map holds a row outside 0..rows-1.
std::unique_ptr<SparseMatrix> SparseFromColumnMaps(const SparseColumnMaps& maps, int rows, int flags);

// One entry for SparseFromTriplets.
struct SparseTriplet
{
    int row;
    int column;
    double value;
};

// A matrix of the given size and flags from entries in any order; of entries at the same place the last
// given wins, as when each is stored into a column map in turn. Null when memory runs out or an entry
// lies outside the matrix. Cost: O(entries log entries).
std::unique_ptr<SparseMatrix> SparseFromTriplets(std::vector<SparseTriplet>& triplets, int rows, int columns,
                                                 int flags);

// A matrix given row by row, as a least-squares system is written down: row r's entries are positions
// [rowStarts[r], rowStarts[r + 1]) of columnIndices and values. A column may appear once in a row.
struct SparseRows
{
    std::vector<int> rowStarts{0};
    std::vector<int> columnIndices;
    std::vector<double> values;

    void Add(int column, double value)
    {
        columnIndices.push_back(column);
        values.push_back(value);
    }
    void EndRow() { rowStarts.push_back(static_cast<int>(columnIndices.size())); }
    // Makes room for this many more rows and entries, so that a large system is written without regrowth.
    void Reserve(std::size_t moreRows, std::size_t moreEntries)
    {
        rowStarts.reserve(rowStarts.size() + moreRows);
        columnIndices.reserve(columnIndices.size() + moreEntries);
        values.reserve(values.size() + moreEntries);
    }
    int GetRowCount() const { return static_cast<int>(rowStarts.size()) - 1; }
};

// The transpose of the rows' matrix (columns columns) in compressed-column form, general flags: the
// matrix's rows become its columns, entries by ascending row, as TransposeSparse gives. Costs a copy,
// no sort. Null when memory runs out or an entry names a column outside 0..columns-1.
std::unique_ptr<SparseMatrix> TransposeFromRows(const SparseRows& rows, int columns);

// The transpose of A with the same flags and ascending rows; a symmetric A is returned as a copy. Null
// when memory runs out. Cost: O(entries + rows + columns).
std::unique_ptr<SparseMatrix> TransposeSparse(const SparseMatrix& a);

// C = A B as a symmetric matrix (flags 2057) storing the entries on or below the diagonal; called as
// MultiplySparse(At, A) for the normal matrix. Null, computing nothing, unless A.rows = B.columns,
// A.columns = B.rows, A is not flagged symmetric and B not flagged lower; null when memory runs out.
std::unique_ptr<SparseMatrix> MultiplySparse(const SparseMatrix& a, const SparseMatrix& b);
