#pragma once

#include "transfer/SparseMatrix.h"

#include <vector>

// Assembles the normal matrix A^T A of a least-squares system written row by row (SparseRows) straight
// into the compressed lower triangle the factorisation takes, without forming A, its transpose or a
// product. Every entry sums its products over the rows in ascending row order, as MultiplySparse(At, A)
// does, so both give the same bits. The pattern and the place of every product are kept: a next system
// whose rows name the same columns in the same places only recomputes the values.
class NormalAssembler
{
public:
    // The normal matrix of the rows (columns unknowns; flags kSparseSymmetricLower, rows ascending, every
    // pair of columns that share a row stored even when its sum is zero). Null when memory runs out or an
    // entry names a column outside 0..columns-1 or twice in one row. The matrix stays valid until the
    // next call, Release or destruction.
    const SparseMatrix* Assemble(const SparseRows& rows, int columns);

    // Forgets the pattern and the matrix.
    void Release();

private:
    bool HasPatternFor(const SparseRows& rows, int columns) const;
    bool BuildPattern(const SparseRows& rows, int columns);

    SparseMatrix m_normal;
    // The row structure the pattern was made for.
    std::vector<int> m_rowStarts;
    std::vector<int> m_columnIndices;
    // Per product of two entries of a row (rows in order; in a row, pairs (a, b) with b >= a by
    // position): the product's place among the matrix's values.
    std::vector<int> m_places;
    bool m_valid = false;
};
