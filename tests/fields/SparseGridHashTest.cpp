/*
 * Tests of a sparse grid that keeps its nodes in blocks of 4 by 4 by 4 cells, each cell with a
 * value and a flag byte. The tests set nodes through references, then check them by direct reads,
 * by walks over the set cells, by copies and by interpolation. For the stream format, a grid is
 * written to a memory file, its bytes are taken out, and a second file made from them is read into
 * another grid; some streams are built by hand instead, to pin the layout or to be refused. Writer
 * and reader must agree on the byte order, since the stream itself does not record it.
 */
#include "fields/SparseGridHash.h"
#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{

// The bytes written to a memory file (its size may exceed them).
std::vector<unsigned char> Written(const Toolbox::CMemoryFile& file)
{
    // The write position serves as the length, so this must be called while the file still stands
    // at the end of what was written.
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// The byte order has to be the one the bytes were written in: the header holds just sizes, corners
// and block count, nothing that would tell the reader which order it is.
std::unique_ptr<Toolbox::CMemoryFile> ReadBack(const std::vector<unsigned char>& bytes, bool littleEndian)
{
    auto file = std::make_unique<Toolbox::CMemoryFile>();
    file->Assign(bytes.data(), bytes.size());
    file->SetLittleEndian(littleEndian);
    return file;
}

template <typename T> std::vector<unsigned char> Stream(const T& grid, bool littleEndian)
{
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(littleEndian);
    // EXPECT rather than ASSERT, because the fatal macros return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(grid.Write(file));
    return Written(file);
}

} // namespace

TEST(SparseGridHashTest, AllocateClampsSizesAndCountsBlocks)
{
    SparseGridHash<float> grid;
    // Blocks are counted by rounding up: 5 nodes along x need 2 blocks of 4, while 4 nodes and 1
    // node need one each.
    ASSERT_TRUE(grid.Allocate(5, 4, 1));
    EXPECT_EQ(grid.GetBlocks(0), 2);
    EXPECT_EQ(grid.GetBlocks(1), 1);
    EXPECT_EQ(grid.GetBlocks(2), 1);
    // Sizes are clamped to 0..2048 and the call still succeeds: -3 becomes 0 and 4000 becomes
    // 2048. One axis of zero is enough to leave the block table empty.
    ASSERT_TRUE(grid.Allocate(-3, 0, 4000));
    EXPECT_EQ(grid.GetSizeX(), 0);
    EXPECT_EQ(grid.GetSizeZ(), 2048);
    EXPECT_EQ(grid.GetBlockTableSize(), 0);
}

TEST(SparseGridHashTest, GetReadsZeroOrDefaultWhereNothingWasSet)
{
    SparseGridHash<float> plain;
    SparseGridHashWithDefault<float> withDefault(1e30f);
    plain.Allocate(8, 8, 8);
    withDefault.Allocate(8, 8, 8);
    EXPECT_EQ(plain.Get(5, 6, 7), 0.0f);
    EXPECT_EQ(withDefault.Get(5, 6, 7), 1e30f);
    // Creating a block must not make its other 63 cells look set: (5, 6, 7) now lies in a present
    // block, yet has to go on reading the default.
    withDefault.GetRef(4, 4, 4) = 2.0f; // same block as (5, 6, 7)
    plain.GetRef(5, 6, 7) = 3.0f;
    EXPECT_EQ(withDefault.Get(5, 6, 7), 1e30f);
    EXPECT_EQ(withDefault.Get(4, 4, 4), 2.0f);
    EXPECT_EQ(plain.Get(5, 6, 7), 3.0f);
    EXPECT_TRUE(plain.IsSet(5, 6, 7));
    EXPECT_FALSE(plain.IsSet(4, 6, 7));
    EXPECT_EQ(plain.GetPresentBlockCount(), 1);
}

TEST(SparseGridHashTest, NodeFiveSixSevenLiesInCellFiftySevenOfBlockOneOneOne)
{
    SparseGridHash<int> grid;
    grid.Allocate(8, 8, 8);
    grid.GetRef(5, 6, 7) = 42;
    std::vector<unsigned char> bytes = Stream(grid, true);
    // Header 40 bytes, block index at 40, values from 44.
    int index = 0, value = 0;
    // With 2 blocks along each axis, the index counts x fastest, then y, then z, so block (1, 1,
    // 1) is 7. Inside it the node sits at (1, 2, 3), which gives cell 1 + 2 * 4 + 3 * 16 = 57.
    std::memcpy(&index, &bytes[40], 4);
    std::memcpy(&value, &bytes[44 + 57 * 4], 4);
    EXPECT_EQ(index, (1 * 2 + 1) * 2 + 1);
    EXPECT_EQ(value, 42);
    // A block's 64 flag bytes follow its 64 values, so this flag is at 44 + 256 + 57 = 357.
    EXPECT_EQ(bytes[44 + 64 * 4 + 57], 1); // the flag
}

// A node's block and cell found once (as grids of one lattice share them) address what GetRef does, on a
// lattice whose sizes are not multiples of the block's: the same value and flag, the same block.
TEST(SparseGridHashTest, BlockIndexAndCellAddressTheNodeGetRefWrites)
{
    SparseGridHashWithDefault<int> grid(-1);
    grid.Allocate(9, 6, 7);
    // The lattice has 3 by 2 by 2 blocks, the last ones only partly covered by nodes. The four
    // nodes fall in blocks (0, 0, 0), (1, 1, 1), (2, 0, 1) and (0, 1, 0), all different, hence the
    // count of 4 below.
    const int nodes[][3] = {{0, 0, 0}, {5, 5, 6}, {8, 1, 4}, {3, 4, 2}};
    for (const auto& n : nodes)
        grid.GetRefAt(grid.BlockIndexOf(n[0], n[1], n[2]), SparseGridHash<int>::CellOf(n[0], n[1], n[2])) =
            n[0] + 10 * n[1] + 100 * n[2];
    EXPECT_EQ(grid.GetPresentBlockCount(), 4);
    for (const auto& n : nodes)
    {
        ASSERT_TRUE(grid.IsSet(n[0], n[1], n[2]));
        EXPECT_EQ(grid.Get(n[0], n[1], n[2]), n[0] + 10 * n[1] + 100 * n[2]);
        const auto* block = grid.FindBlockOfIndex(grid.BlockIndexOf(n[0], n[1], n[2]));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->values[SparseGridHash<int>::CellOf(n[0], n[1], n[2])], grid.Get(n[0], n[1], n[2]));
    }
    EXPECT_EQ(grid.Get(1, 0, 0), -1); // a cell of a present block left unset
    // Node (8, 5, 6) is in block (2, 1, 1), the last of the table, where nothing was set. Looking
    // a block up gives null and does not create it.
    EXPECT_EQ(grid.FindBlockOfIndex(grid.BlockIndexOf(8, 5, 6)), nullptr);
}

// The walks of the set cells: blocks in increasing index, cells in cell order, the unset cells of a present
// block passed over; a false answer before a block ends the walk there.
TEST(SparseGridHashTest, SetCellsAreWalkedInBlockOrderUntilAStopAnswer)
{
    SparseGridHash<int> grid;
    grid.Allocate(6, 5, 9);
    const int nodes[][3] = {{5, 4, 8}, {0, 0, 1}, {1, 0, 0}, {4, 0, 0}, {0, 4, 0}, {2, 3, 5}};
    for (const auto& n : nodes)
        grid.GetRef(n[0], n[1], n[2]) = n[0] * 100 + n[1] * 10 + n[2];
    std::vector<int> visited;
    // Each value spells its own coordinates, 548 for (5, 4, 8), so the visitor can check the
    // position it is handed without a lookup table.
    const auto visit = [&](int x, int y, int z, int value)
    {
        EXPECT_EQ(value, x * 100 + y * 10 + z);
        visited.push_back(value);
    };
    grid.ForEachSet(visit);
    // Block (0, 0, 0) holds (1, 0, 0) in cell 1 and (0, 0, 1) in cell 16; then blocks (1, 0, 0),
    // (0, 1, 0), (0, 0, 1) and (1, 1, 2).
    EXPECT_EQ(visited, (std::vector<int>{100, 1, 400, 40, 235, 548}));
    int asked = 0;
    visited.clear();
    // The question is put once per block, not per cell: two yes answers let through block (0, 0,
    // 0) with its two cells and block (1, 0, 0) with one, and the third answer ends the walk.
    EXPECT_FALSE(grid.ForEachSetWhile([&] { return ++asked < 3; }, visit));
    EXPECT_EQ(visited, (std::vector<int>{100, 1, 400}));
    EXPECT_EQ(asked, 3);
    visited.clear();
    EXPECT_TRUE(grid.ForEachSetWhile([] { return true; }, visit));
    EXPECT_EQ(visited.size(), 6u);
}

TEST(SparseGridHashTest, EmptyGridStreamsHeaderCountAndDefault)
{
    SparseGridHashWithDefault<float> grid(7.0f);
    grid.Allocate(3, 4, 5);
    const float lower[3] = {1, 2, 3}, upper[3] = {4, 5, 6};
    grid.SetCorners(lower, upper);
    const std::vector<unsigned char> bytes = Stream(grid, true);
    // With no blocks, the stream is the 40 header bytes (three sizes, six corner floats, the block
    // count) and 4 bytes for the float default.
    EXPECT_EQ(bytes.size(), 40u + 4u);
    auto file = ReadBack(bytes, true);
    SparseGridHashWithDefault<float> back;
    ASSERT_TRUE(back.Read(*file));
    EXPECT_EQ(back.GetSizeZ(), 5);
    EXPECT_EQ(back.GetUpper()[2], 6.0f);
    EXPECT_EQ(back.GetDefault(), 7.0f);
    EXPECT_EQ(back.GetPresentBlockCount(), 0);
}

// Writes a few cells of each type in both byte orders and reads them back.
template <typename T> class SparseGridRoundTrip : public ::testing::Test
{
};

// Declared without a body, so a type added to CellTypes needs its own specialization here or the
// test program will not link.
template <typename T> T Sample(int k);
template <> float Sample<float>(int k)
{
    return 0.5f * k;
}
template <> int Sample<int>(int k)
{
    return -k;
}
template <> unsigned Sample<unsigned>(int k)
{
    return 3u * k;
}
template <> bool Sample<bool>(int k)
{
    // Odd k gives true, so the default Sample(9) is true while the second and fourth cells are set
    // to false. A set false must therefore come back as false and not as the default.
    return k % 2 == 1;
}
template <> Toolbox::CVector<float> Sample<Toolbox::CVector<float>>(int k)
{
    return {1.0f * k, 2.0f, -1.0f * k};
}
template <> ads::FixedArray<3, float> Sample<ads::FixedArray<3, float>>(int k)
{
    return {{0.25f * k, 1, 2}};
}
template <> CByteColor Sample<CByteColor>(int k)
{
    return CByteColor{static_cast<std::uint8_t>(k), 7, static_cast<std::uint8_t>(255 - k)};
}
template <> CSymmetricCovarianceMatrix Sample<CSymmetricCovarianceMatrix>(int k)
{
    return CSymmetricCovarianceMatrix{1.0f * k, 2, 3, 4, 5, 6};
}

using CellTypes = ::testing::Types<float, int, unsigned, bool, Toolbox::CVector<float>,
                                   ads::FixedArray<3, float>, CByteColor, CSymmetricCovarianceMatrix>;
TYPED_TEST_SUITE(SparseGridRoundTrip, CellTypes);

TYPED_TEST(SparseGridRoundTrip, KeepsBlocksValuesAndFlagsInBothByteOrders)
{
    // For the covariance matrix only the blocks and flags survive the stream: its cells are
    // expected to read back as a value-initialized matrix, and its default is not compared.
    constexpr bool kValuesTravel = !std::is_same_v<TypeParam, CSymmetricCovarianceMatrix>;
    for (const bool littleEndian : {true, false})
    {
        CPTSparseGrid<TypeParam> grid(Sample<TypeParam>(9));
        grid.Allocate(9, 10, 11);
        const float lower[3] = {-1, -2, -3}, upper[3] = {1, 2, 3};
        grid.SetCorners(lower, upper);
        // One node in each of four different blocks, among them the first and the last node of the
        // lattice.
        const int cells[][3] = {{0, 0, 0}, {8, 9, 10}, {5, 6, 7}, {4, 0, 8}};
        for (int k = 0; k < 4; ++k)
            grid.GetRef(cells[k][0], cells[k][1], cells[k][2]) = Sample<TypeParam>(k + 1);
        auto file = ReadBack(Stream(grid, littleEndian), littleEndian);
        CPTSparseGrid<TypeParam> back;
        ASSERT_TRUE(back.Read(*file));
        EXPECT_EQ(back.GetPresentBlockCount(), 4);
        EXPECT_EQ(back.GetLower()[1], -2.0f);
        for (int k = 0; k < 4; ++k)
        {
            const auto& [x, y, z] = cells[k];
            EXPECT_TRUE(back.IsSet(x, y, z));
            const TypeParam expected = kValuesTravel ? Sample<TypeParam>(k + 1) : TypeParam{};
            EXPECT_TRUE(back.Get(x, y, z) == expected) << "cell " << k << (littleEndian ? " LE" : " BE");
        }
        // Node (1, 0, 0) shares a block with the set node (0, 0, 0), so this shows that flags are
        // restored cell by cell.
        EXPECT_FALSE(back.IsSet(1, 0, 0));
        if (kValuesTravel)
        {
            EXPECT_TRUE(back.GetDefault() == Sample<TypeParam>(9));
        }
    }
}

TYPED_TEST(SparseGridRoundTrip, EveryTruncationFailsAndLeavesTheGridAsItWas)
{
    SparseGridHash<TypeParam> grid;
    grid.Allocate(6, 5, 4);
    grid.GetRef(1, 2, 3) = Sample<TypeParam>(1);
    grid.GetRef(5, 4, 0) = Sample<TypeParam>(2);
    const std::vector<unsigned char> bytes = Stream(grid, false);
    // Each proper prefix of the stream is tried, from nothing up to all but the last byte. Read is
    // all or nothing: on failure the target keeps its own sizes and cells, so a half-read grid
    // must never show.
    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        SparseGridHash<TypeParam> target;
        target.Allocate(2, 2, 2);
        target.GetRef(1, 1, 1) = Sample<TypeParam>(3);
        Toolbox::CMemoryFile file;
        // The empty prefix is tested as a file that was never given any bytes.
        if (length > 0)
            file.Assign(bytes.data(), length);
        file.SetLittleEndian(false);
        EXPECT_FALSE(target.Read(file)) << "length " << length;
        EXPECT_EQ(target.GetSizeX(), 2);
        EXPECT_TRUE(target.IsSet(1, 1, 1));
    }
}

TEST(SparseGridHashTest, ReadsAHandBuiltBigEndianStream)
{
    // Appends the most significant byte first, the cast keeping the low 8 bits of each shift: 8
    // becomes 0, 0, 0, 8.
    const auto be32 = [](std::vector<unsigned char>& out, std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(v >> shift));
    };
    // Copies the bits of the float into an integer, as a cast would convert the number instead:
    // 2.5f goes out as 40 20 00 00 in hex.
    const auto bef = [&](std::vector<unsigned char>& out, float f)
    {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        be32(out, v);
    };
    std::vector<unsigned char> bytes;
    for (int n : {4, 4, 8})
        be32(bytes, n);
    for (float f : {0.0f, 0.0f, 0.0f, 3.0f, 3.0f, 7.0f})
        bef(bytes, f);
    be32(bytes, 1); // one block
    be32(bytes, 1); // block index 1: z 4..7
    // Cell 21 is (1, 1, 1) within the block. The block starts at z = 4, so the node is (1, 1, 5).
    for (int c = 0; c < 64; ++c)
        bef(bytes, c == 21 ? 2.5f : 0.0f);
    for (int c = 0; c < 64; ++c)
        bytes.push_back(c == 21 ? 5 : 0); // set, plus the extraction bit
    auto file = ReadBack(bytes, false);
    SparseGridHash<float> grid;
    ASSERT_TRUE(grid.Read(*file));
    EXPECT_EQ(grid.GetSizeZ(), 8);
    EXPECT_EQ(grid.Get(1, 1, 5), 2.5f); // cell 21 = 1 | 1 << 2 | 1 << 4
    // The flag byte is kept whole through reading, not reduced to its set bit: 5 comes back as 5.
    EXPECT_EQ(grid.GetFlags(1, 1, 5), 5);
    EXPECT_EQ(grid.GetUpper()[2], 7.0f);
}

TEST(SparseGridHashTest, RejectsBadIndexesCountsAndSizes)
{
    // Writes the same 40 bytes that a grid's own stream begins with, so that one field at a time
    // can be made wrong.
    const auto header = [](Toolbox::CMemoryFile& file, int nx, int ny, int nz, int count)
    {
        const int size[3] = {nx, ny, nz};
        const float corners[6] = {0, 0, 0, 1, 1, 1};
        file.WriteIntArray(size, 3);
        file.WriteFloatArray(corners, 6);
        file.WriteInt(&count);
    };
    struct Case
    {
        const char* name;
        int nx, ny, nz, count, index;
    };
    // A 4 by 4 by 4 grid has a single block, so index 1 is already out of range. Sizes over the
    // limit are refused when read, whereas Allocate clamps them.
    const Case cases[] = {{"index beyond the table", 4, 4, 4, 1, 1},
                          {"negative index", 4, 4, 4, 1, -1},
                          {"more blocks than the bytes", 4, 4, 4, 2, 0},
                          {"negative count", 4, 4, 4, -1, 0},
                          {"size above 2048", 4096, 4, 4, 1, 0},
                          {"2048 cubed with a count beyond the bytes", 2048, 2048, 2048, 1000000, 0}};
    // The body is the same for each case: one complete block of 4 + 256 + 64 bytes. A count of 2
    // would need 648 bytes where 324 are present.
    for (const Case& c : cases)
    {
        Toolbox::CMemoryFile file;
        header(file, c.nx, c.ny, c.nz, c.count);
        file.WriteInt(&c.index);
        std::vector<float> payload(64, 1.0f);
        file.WriteFloatArray(payload.data(), 64);
        std::vector<unsigned char> flags(64, 1);
        file.WriteUCharArray(flags.data(), 64);
        // The file was left in its initial byte order, which is passed on so that the grid is
        // refused for its contents and not for swapped bytes.
        auto in = ReadBack(Written(file), file.IsLittleEndian());
        SparseGridHash<float> grid;
        EXPECT_FALSE(grid.Read(*in)) << c.name;
        EXPECT_EQ(grid.GetSizeX(), 0) << c.name;
    }
}

TEST(SparseGridHashTest, RepeatedBlockIndexReplacesTheEarlierBlock)
{
    Toolbox::CMemoryFile file;
    // The count may exceed the number of blocks in the table, here 2 against 1, provided the bytes
    // for them are there. The later block wins and is not counted twice.
    const int size[3] = {4, 4, 4}, count = 2, index = 0;
    const float corners[6] = {0, 0, 0, 1, 1, 1};
    file.WriteIntArray(size, 3);
    file.WriteFloatArray(corners, 6);
    file.WriteInt(&count);
    for (float value : {1.0f, 2.0f})
    {
        file.WriteInt(&index);
        std::vector<float> values(64, value);
        file.WriteFloatArray(values.data(), 64);
        std::vector<unsigned char> flags(64, 1);
        file.WriteUCharArray(flags.data(), 64);
    }
    auto in = ReadBack(Written(file), file.IsLittleEndian());
    SparseGridHash<float> grid;
    ASSERT_TRUE(grid.Read(*in));
    EXPECT_EQ(grid.Get(3, 3, 3), 2.0f);
    EXPECT_EQ(grid.GetPresentBlockCount(), 1);
}

TEST(SparseGridHashTest, CopyResetAndInterpolate)
{
    SparseGridHashWithDefault<float> grid(10.0f);
    grid.Allocate(3, 3, 3);
    // Three nodes over 0..2 put the nodes one unit apart, so positions equal node coordinates in
    // the checks below. Only nodes 0 and 1 along each axis are set; those at 2 read the default.
    const float lower[3] = {0, 0, 0}, upper[3] = {2, 2, 2};
    grid.SetCorners(lower, upper);
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                grid.GetRef(x, y, z) = static_cast<float>(x + 2 * y + 4 * z);
    EXPECT_FLOAT_EQ(grid.Interpolate(1, 1, 0), 3.0f);          // a node
    EXPECT_FLOAT_EQ(grid.Interpolate(0.5f, 0.5f, 0.5f), 3.5f); // mean of the eight corners
    // Unset corners contribute the default; the upper face reads its own nodes only.
    EXPECT_FLOAT_EQ(grid.Interpolate(1.5f, 0, 0), 0.5f * 1.0f + 0.5f * 10.0f);
    EXPECT_FLOAT_EQ(grid.Interpolate(2, 0, 0), 10.0f);

    SparseGridHashWithDefault<float> copy;
    // Assignment takes the default and the corners along with the cells, and the copy is
    // independent: the Reset of the source further down leaves it at 7.
    copy = grid;
    EXPECT_EQ(copy.GetDefault(), 10.0f);
    EXPECT_EQ(copy.Get(1, 1, 1), 7.0f);
    EXPECT_EQ(copy.GetUpper()[0], 2.0f);
    // Reset drops the set cells and installs a new default but keeps the corners.
    grid.Reset(-1.0f);
    EXPECT_EQ(grid.Get(1, 1, 1), -1.0f);
    EXPECT_EQ(grid.GetUpper()[0], 2.0f);
    EXPECT_EQ(copy.Get(1, 1, 1), 7.0f);

    // Two nodes over the same corners lie 2 units apart, so x = 1 is halfway between (2, 4, 6) and
    // an unset node that reads zero.
    SparseGridHash<Toolbox::CVector<float>> vectors;
    vectors.Allocate(2, 2, 2);
    vectors.SetCorners(lower, upper);
    vectors.GetRef(1, 0, 0) = Toolbox::CVector<float>(2, 4, 6);
    const Toolbox::CVector<float> half = vectors.Interpolate(1, 0, 0);
    EXPECT_FLOAT_EQ(half.y, 2.0f);
}

// A grid of tens of thousands of blocks takes its later chunks from the system in huge pages: every block
// reads zero until written, keeps what was written, and copies, adopts and frees whole, also in a second
// round made after the first was freed (whose memory may come back to it).
TEST(SparseGridHashTest, GridsOfManyBlocksKeepTheirValuesAndNewBlocksReadZero)
{
    constexpr int kSize = 256; // 64^3 blocks
    for (int round = 0; round < 2; ++round)
    {
        SparseGridHash<Toolbox::CVector<float>> grid, half;
        grid.Allocate(kSize, kSize, kSize);
        half.Allocate(kSize, kSize, kSize);
        // One node in every block of the lower half along z (grid), and of the upper half (half).
        for (int z = 0; z < kSize; z += 4)
            for (int y = 0; y < kSize; y += 4)
                for (int x = 0; x < kSize; x += 4)
                    (z < kSize / 2 ? grid : half).GetRef(x + 1, y + 2, z + 3) =
                        Toolbox::CVector<float>(float(x), float(y), float(z + round));
        ASSERT_EQ(grid.GetPresentBlockCount(), 64 * 64 * 32);
        // The two grids hold disjoint blocks, 131072 each, so after adopting, the grid must have
        // all 262144. The copy is made afterwards to cover adopted blocks as well.
        grid.AdoptBlocks(half);
        const SparseGridHash<Toolbox::CVector<float>> copy(grid);
        const SparseGridHash<Toolbox::CVector<float>>* grids[] = {&grid, &copy};
        for (const auto* g : grids)
        {
            ASSERT_EQ(g->GetPresentBlockCount(), 64 * 64 * 64);
            long long set = 0;
            // Results are gathered in one flag and checked once after the walk, instead of making
            // an expectation for each of 262144 cells. The round is part of z, so values left over
            // from the first round would be noticed.
            bool right = true;
            g->ForEachSet(
                [&](int x, int y, int z, const Toolbox::CVector<float>& v)
                {
                    ++set;
                    right = right && v.x == float(x - 1) && v.y == float(y - 2) && v.z == float(z - 3 + round);
                });
            EXPECT_EQ(set, 64 * 64 * 64);
            EXPECT_TRUE(right);
            // The other cells of the blocks were never written: zero, not set.
            EXPECT_FALSE(g->IsSet(kSize - 1, kSize - 1, kSize - 1));
            EXPECT_EQ(g->Get(kSize - 1, kSize - 1, kSize - 1).x, 0.0f);
            // Node (0, 0, 0) is in a present block whose one written cell is (1, 2, 3), so its
            // zero comes from the block's own fresh memory.
            EXPECT_EQ(g->Get(0, 0, 0).z, 0.0f);
        }
        grid.Free();
        EXPECT_EQ(grid.GetPresentBlockCount(), 0);
    }
}

// Writing and copying a grid ask goOn before every block and stop at its first false answer, doing nothing
// more: the stream is cut short (and fails), the copy holds the blocks before. Given no goOn, or one that
// always goes on, they give the whole grid, the stream byte for byte as Write.
TEST(SparseGridHashTest, WritingAndCopyingStopAtTheFirstStopAnswer)
{
    SparseGridHashWithDefault<float> grid(2.5f);
    // The table has 4 by 2 by 2 = 16 blocks, of which the eight with z in 4..7 are present. The
    // eight questions counted below show that empty table entries are not asked about.
    grid.Allocate(16, 8, 8);
    for (int x = 0; x < 16; x += 4)
        for (int y = 0; y < 8; y += 4)
            grid.GetRef(x, y, 5) = static_cast<float>(x + y); // eight blocks
    ASSERT_EQ(8, grid.GetPresentBlockCount());
    const std::vector<unsigned char> whole = Stream(grid, true);
    for (const int stopAt : {1, 4, 9}) // the answer that says stop; 9: none does
    {
        SCOPED_TRACE(stopAt);
        int asked = 0;
        // The call numbered stopAt is the first to answer false, so stopAt - 1 blocks pass: none
        // for 1, three for 4, and all eight for 9.
        const std::function<bool()> goOn = [&] { return ++asked < stopAt; };
        Toolbox::CMemoryFile file;
        file.SetLittleEndian(true);
        EXPECT_EQ(stopAt > 8, grid.WriteWhile(file, &goOn));
        EXPECT_EQ(std::min(stopAt, 8), asked) << "nothing asked after the stop answer";
        if (stopAt > 8)
        {
            EXPECT_EQ(whole, Written(file));
        }
        else
        {
            EXPECT_LT(Written(file).size(), whole.size());
        }
        asked = 0;
        SparseGridHashWithDefault<float> copy;
        EXPECT_EQ(stopAt > 8, copy.CopyFromWhile(grid, goOn));
        EXPECT_EQ(std::min(stopAt, 8), asked);
        EXPECT_EQ(std::min(stopAt - 1, 8), copy.GetPresentBlockCount());
        // The sizes are taken over even when the very first answer is a stop, leaving an allocated
        // grid without blocks.
        EXPECT_EQ(grid.GetSizeX(), copy.GetSizeX());
        if (stopAt > 4)
        {
            EXPECT_EQ(4.0f, copy.Get(4, 0, 5));
        }
    }
}
