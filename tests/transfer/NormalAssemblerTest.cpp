#include "transfer/NormalAssembler.h"
#include "transfer/SparseMatrix.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// Rows of 1 to 4 entries in distinct random columns with random values; the seed picks both.
SparseRows RandomRows(int count, int columns, unsigned seed)
{
    Platform::CRandom15 random(seed);
    SparseRows rows;
    for (int r = 0; r < count; ++r)
    {
        const int entries = 1 + static_cast<int>(random.Next() % 4);
        std::vector<int> used;
        while (static_cast<int>(used.size()) < entries)
        {
            const int column = static_cast<int>(random.Next() % columns);
            if (std::find(used.begin(), used.end(), column) != used.end())
                continue;
            used.push_back(column);
            rows.Add(column, random.Next() / 3000.0 - 5.0);
        }
        rows.EndRow();
    }
    return rows;
}

// The normal matrix the fit formed before: the rows' transpose times the matrix.
std::unique_ptr<SparseMatrix> ByMultiplying(const SparseRows& rows, int columns)
{
    const auto at = TransposeFromRows(rows, columns);
    const auto a = TransposeSparse(*at);
    return MultiplySparse(*at, *a);
}

void ExpectSameBits(const SparseMatrix& expected, const SparseMatrix* actual)
{
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(expected.flags, actual->flags);
    EXPECT_EQ(expected.rows, actual->rows);
    EXPECT_EQ(expected.columnStarts, actual->columnStarts);
    EXPECT_EQ(expected.rowIndices, actual->rowIndices);
    EXPECT_EQ(expected.values, actual->values); // exact: the sums take their terms in the same order
}

TEST(NormalAssemblerTest, GivesTheProductsBitsAndFollowsNewValuesAndNewPatterns)
{
    NormalAssembler assembler;
    const SparseRows first = RandomRows(400, 60, 3);
    ExpectSameBits(*ByMultiplying(first, 60), assembler.Assemble(first, 60));

    // Same structure, new values: the kept pattern takes them.
    SparseRows revalued = first;
    for (double& value : revalued.values)
        value = value * 0.37 + 1.25;
    ExpectSameBits(*ByMultiplying(revalued, 60), assembler.Assemble(revalued, 60));

    // A new structure, and the same structure with more unknowns than it names.
    const SparseRows other = RandomRows(250, 40, 8);
    ExpectSameBits(*ByMultiplying(other, 40), assembler.Assemble(other, 40));
    ExpectSameBits(*ByMultiplying(other, 45), assembler.Assemble(other, 45));
}

TEST(NormalAssemblerTest, RefusesColumnsOutsideTheSystemOrTwiceInARow)
{
    NormalAssembler assembler;
    SparseRows outside;
    outside.Add(0, 1.0);
    outside.Add(3, 2.0);
    outside.EndRow();
    EXPECT_EQ(assembler.Assemble(outside, 3), nullptr);
    outside.columnIndices[1] = -1;
    EXPECT_EQ(assembler.Assemble(outside, 3), nullptr);

    SparseRows twice;
    twice.Add(1, 1.0);
    twice.Add(1, 2.0);
    twice.EndRow();
    EXPECT_EQ(assembler.Assemble(twice, 3), nullptr);
    // A refusal leaves nothing behind: a sound system is assembled afterwards.
    outside.columnIndices[1] = 2;
    ExpectSameBits(*ByMultiplying(outside, 3), assembler.Assemble(outside, 3));
}

} // namespace
